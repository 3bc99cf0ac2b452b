// The platform layer of the POSIX build: the Windows operations that the
// host services call, with the same observable results, over POSIX calls.
// Each failing operation sets the last-error code to the Windows code that
// stands for its errno (last_error.cpp). The listing, the movable blocks,
// the clipboard and the control events each have a file of their own; this
// one forwards to them and holds the simple calls.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/ascii_case.h"
#include "host/platform.h"
#include "host/posix/ansi_code_page.h"
#include "host/posix/argument_line.h"
#include "host/posix/clipboard_session.h"
#include "host/posix/console_events.h"
#include "host/posix/directory_search.h"
#include "host/posix/last_error.h"
#include "host/posix/movable_block.h"
#include "host/posix/output_write.h"
#include "host/posix/path_bytes.h"

namespace tavrel {

namespace {

// Changed only by the guarded calls, each under the guard's lock, so a
// plain word will do.
std::uint32_t error_mode = 0;

// The command line, built from the arguments of main.
const char16_t* command_line = u"";

int DescriptorOf(Handle handle) noexcept { return static_cast<int>(handle); }

// A write to a pipe whose reader has gone fails with an error code, as on
// Windows, instead of ending the process: set up once, before main.
const bool pipe_writes_fail = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

class PosixPlatform final : public Platform {
public:
  bool IsNtFamily() noexcept override { return true; }

  // Never reached, since the platform check always passes here.
  void MessageBoxA(const char* /*text*/) noexcept override {}

  [[noreturn]] void ExitProcess(std::uint32_t code) noexcept override {
    _exit(static_cast<int>(code));
  }

  void* Allocate(std::size_t bytes) noexcept override { return std::malloc(bytes); }
  void* AllocateZeroed(std::size_t bytes) noexcept override { return std::calloc(1, bytes); }
  bool Free(void* block) noexcept override {
    std::free(block);
    return true;
  }

  std::uint32_t SetErrorMode(std::uint32_t mode) noexcept override {
    const std::uint32_t previous = error_mode;
    error_mode = mode;
    return previous;
  }
  void SetLastError(std::uint32_t code) noexcept override { posix::SetLastError(code); }
  std::uint32_t GetLastError() noexcept override { return posix::LastError(); }

  std::uint32_t MultiByteToWideChar(const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                                    std::uint32_t capacity) noexcept override {
    return posix::BytesToUtf16(bytes, count, out, capacity);
  }

  std::uint32_t WideCharToMultiByte(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                                    std::uint32_t capacity) noexcept override {
    return posix::Utf16ToBytes(units, count, out, capacity);
  }

  // A fixed mapping, whatever the locale: A to Z and the Latin-1 capitals
  // U+00C0 to U+00DE (but U+00D7, the multiplication sign) to their small
  // letters, 0x20 above each.
  void CharLowerBuffW(char16_t* units, std::uint32_t count) noexcept override {
    for (std::uint32_t i = 0; i < count; ++i) {
      const char16_t unit = units[i];
      const bool latin1_capital = unit >= 0xC0 && unit <= 0xDE && unit != 0xD7;
      units[i] = latin1_capital ? static_cast<char16_t>(unit + 0x20) : AsciiLower(unit);
    }
  }

  Handle GetStdHandle(StandardStream stream) noexcept override {
    switch (stream) {
      case StandardStream::Input: return STDIN_FILENO;
      case StandardStream::Output: return STDOUT_FILENO;
      case StandardStream::Error: return STDERR_FILENO;
    }
    return INVALID_HANDLE_VALUE;
  }

  StartupHandles GetStartupInfoA() noexcept override { return {false, 0, 0, 0}; }

  bool GetConsoleMode(Handle console) noexcept override {
    if (isatty(DescriptorOf(console)) == 1) {
      return true;
    }
    posix::SetLastError(posix::ERROR_INVALID_HANDLE);
    return false;
  }

  // The terminal's settings belong to the user: a console is accepted and
  // left as it is.
  bool SetConsoleMode(Handle console, std::uint32_t /*mode*/) noexcept override {
    return GetConsoleMode(console);
  }

  bool SetConsoleCtrlHandler(ConsoleHandlerRoutine routine) noexcept override {
    return posix::InstallControlHandler(routine);
  }

  bool WriteFile(Handle file, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) noexcept override {
    return posix::WriteBytes(DescriptorOf(file), bytes, count, written);
  }

  // A terminal shows UTF-16 text as the bytes of the code page.
  bool WriteConsoleW(Handle console, const char16_t* units, std::uint32_t count,
                     std::uint32_t* written) noexcept override {
    return posix::WriteUnits(DescriptorOf(console), units, count, written);
  }

  const char16_t* GetCommandLineW() noexcept override { return command_line; }

  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
    // A null buffer asks getcwd for one of the path's own size (glibc, BSD, macOS).
    char* path = getcwd(nullptr, 0);  // NOLINT(clang-analyzer-unix.StdCLibraryFunctions)
    if (path == nullptr) {
      posix::SetLastErrorFromErrno();
      return 0;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(path);
    const auto length = static_cast<std::uint32_t>(std::strlen(path));
    const std::uint32_t units = posix::BytesToUtf16(bytes, length, nullptr, 0);
    std::uint32_t result = units + 1;  // too small: the size needed
    if (units < size) {
      posix::BytesToUtf16(bytes, length, buffer, units);
      buffer[units] = 0;
      result = units;
    }
    std::free(path);
    return result;
  }

  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    char* bytes = posix::PathBytes(path);
    if (bytes == nullptr) {
      return false;
    }
    const bool changed = chdir(bytes) == 0;
    if (!changed) {
      posix::SetLastErrorFromErrno();
    }
    std::free(bytes);
    return changed;
  }

  Handle FindFirstFileW(const char16_t* pattern, DirEntryInfo* data) noexcept override {
    return posix::StartSearch(pattern, data);
  }
  bool FindNextFileW(Handle search, DirEntryInfo* data) noexcept override {
    return posix::ContinueSearch(search, data);
  }
  bool FindClose(Handle search) noexcept override { return posix::EndSearch(search); }

  bool OpenClipboard() noexcept override { return posix::OpenClipboard(); }
  bool CloseClipboard() noexcept override { return posix::CloseClipboard(); }
  Handle SetClipboardData(std::uint32_t format, Handle block) noexcept override {
    return posix::SetClipboardData(format, block);
  }

  Handle GlobalAlloc(std::uint32_t /*flags*/, std::size_t bytes) noexcept override {
    return posix::AllocateBlock(bytes);
  }
  void* GlobalLock(Handle block) noexcept override { return posix::LockBlock(block); }
  bool GlobalUnlock(Handle block) noexcept override { return posix::UnlockBlock(block); }
  Handle GlobalFree(Handle block) noexcept override { return posix::FreeBlock(block); }

  // The whole time, even when a signal cuts a wait short.
  void Sleep(std::uint32_t milliseconds) noexcept override {
    constexpr std::uint32_t kPerSecond = 1000;
    constexpr long kNanosecondsPerMillisecond = 1000000;
    timespec left{static_cast<time_t>(milliseconds / kPerSecond),
                  static_cast<long>(milliseconds % kPerSecond) * kNanosecondsPerMillisecond};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

namespace {
// Made before any code runs, so that reaching it needs no check.
constinit PosixPlatform native_platform;
}  // namespace

Platform& NativePlatform() noexcept { return native_platform; }

void TakeProcessArguments(int argc, char** argv) noexcept {
  command_line = posix::BuildCommandLine(argc, argv);
}

}  // namespace tavrel
