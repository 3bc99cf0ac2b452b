// A platform that records what the command prints, to a file or to a
// console, and places on the clipboard instead of showing it, hands out a
// command line of the test's choosing, and can fail writes, cut them short
// or refuse storage. Every other operation goes to the native layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/forwarding_platform.h"

namespace tavrel::testing {

class RecordingPlatform : public ForwardingPlatform {
public:
  explicit RecordingPlatform(const char16_t* command_line = u"tavrel") noexcept
      : command_line_(command_line) {}

  const char16_t* GetCommandLineW() noexcept override { return command_line_; }

  // Each write's handle and bytes. A write fails with write_error when it
  // is set, and falls short_by bytes short otherwise.
  bool WriteFile(Handle file, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) noexcept override {
    write_handles.push_back(file);
    writes.emplace_back(static_cast<const char*>(bytes), count);
    return WriteOutcome(count, written);
  }

  // Each console write's handle and UTF-16 text; fails or falls short as
  // a write of bytes does.
  bool WriteConsoleW(Handle console, const char16_t* units, std::uint32_t count,
                     std::uint32_t* written) noexcept override {
    console_handles.push_back(console);
    console_writes.emplace_back(units, count);
    return WriteOutcome(count, written);
  }

  // Everything written to a file, in order.
  [[nodiscard]] std::string Output() const {
    std::string output;
    for (const std::string& write : writes) {
      output += write;
    }
    return output;
  }

  // The clipboard takes the block: its text is recorded and the block
  // freed, as the system would once it has taken it.
  Handle SetClipboardData(std::uint32_t format, Handle block) noexcept override {
    const auto* units = static_cast<const char16_t*>(target_.GlobalLock(block));
    clipboard = units;
    clipboard_format = format;
    target_.GlobalUnlock(block);
    target_.GlobalFree(block);
    return block;
  }

  void* Allocate(std::size_t bytes) noexcept override {
    return refuse_storage ? nullptr : target_.Allocate(bytes);
  }
  void* AllocateZeroed(std::size_t bytes) noexcept override {
    return refuse_storage || refuse_zeroed_storage ? nullptr : target_.AllocateZeroed(bytes);
  }

  std::vector<Handle> write_handles;
  std::vector<std::string> writes;
  std::vector<Handle> console_handles;
  std::vector<std::u16string> console_writes;
  std::uint32_t write_error = 0;
  std::uint32_t short_by = 0;
  std::u16string clipboard;
  std::uint32_t clipboard_format = 0;
  bool refuse_storage = false;         // every request
  bool refuse_zeroed_storage = false;  // only the zero-filled ones

private:
  bool WriteOutcome(std::uint32_t count, std::uint32_t* written) noexcept {
    if (write_error != 0) {
      *written = 0;
      SetLastError(write_error);
      return false;
    }
    *written = count < short_by ? 0 : count - short_by;
    return true;
  }

  const char16_t* command_line_;
};

// A recording platform whose storage is exhausted from the start.
class ExhaustedPlatform : public RecordingPlatform {
public:
  ExhaustedPlatform() noexcept { refuse_storage = true; }
};

}  // namespace tavrel::testing
