// The record of the most recent failure, and the guarded way of making a
// system call: critical-error dialogs off, last-error code cleared before
// the call and read after it. A service makes a call through GuardedCall
// wherever it judges the call by the last-error code; a call whose result
// alone says whether it worked, or that cannot fail, is made directly.
#pragma once

#include <cstdint>
#include <utility>

#include "host/platform.h"

namespace tavrel {

// SEM_FAILCRITICALERRORS with SEM_NOOPENFILEERRORBOX.
inline constexpr std::uint32_t kGuardedErrorMode = 0x8001;

// Numbers at or above this end the process with exit code 255.
inline constexpr std::uint8_t kFirstFatalError = 241;

// The number of the most recent recorded failure; 0 until the first.
std::uint8_t ErrorState() noexcept;

// Stores the number; 241 and above end the process at once with 255.
void RecordError(std::uint8_t number) noexcept;

// The error number for a non-zero system last-error code; 0 for 0.
std::uint8_t ErrorNumberFor(std::uint32_t code) noexcept;

template <typename Result>
struct Guarded {
  Result result;
  std::uint32_t code;   // the last-error code after the call
  std::uint8_t number;  // 0 exactly when code is 0
  [[nodiscard]] bool Failed() const noexcept { return code != 0; }
};

// Takes the guard lock and switches the system's error mode; returns the
// kept mode.
std::uint32_t EnterGuard(Platform& system) noexcept;
// Restores the kept mode and releases the lock.
void LeaveGuard(Platform& system, std::uint32_t kept_mode) noexcept;

// Runs one system call under the guard. A non-zero last-error code after
// the call is a failure, whatever the call returned. Records nothing.
// Always inlined: the caller then reads the fields it needs from
// registers, where a returned structure would pass through the stack.
template <typename Call>
[[gnu::always_inline]] inline auto GuardedCall(Call&& call) noexcept -> Guarded<decltype(call())> {
  Platform& system = System();
  const std::uint32_t kept = EnterGuard(system);
  system.SetLastError(0);
  auto result = std::forward<Call>(call)();
  const std::uint32_t code = system.GetLastError();
  LeaveGuard(system, kept);
  return {result, code, ErrorNumberFor(code)};
}

}  // namespace tavrel
