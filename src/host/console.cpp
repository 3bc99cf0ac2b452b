#include "host/console.h"

#include "host/failure.h"

namespace tavrel {

namespace {

Handle std_out = INVALID_HANDLE_VALUE;
// Whether std_out is a console, which takes UTF-16 text: bytes of the
// process code page would show in the console's own code page instead.
bool std_out_is_console = false;

constexpr std::uint32_t kOutputMode = 3;  // processed output, wrap at end of line
constexpr std::uint32_t kInputMode = 0;

// A handle is a console when GetConsoleMode accepts it.
bool IsConsole(Handle handle) noexcept {
  return !GuardedCall([handle] { return System().GetConsoleMode(handle); }).Failed();
}

// Records a failed or short write of count units.
template <typename Result>
void RecordWrite(const Guarded<Result>& write, std::uint32_t written,
                 std::uint32_t count) noexcept {
  if (write.Failed()) {
    RecordError(write.number);
  } else if (written < count) {
    RecordError(61);
  }
}

void WriteToFile(const std::uint8_t* bytes, std::uint32_t count) noexcept {
  std::uint32_t written = 0;
  const auto write =
      GuardedCall([&] { return System().WriteFile(std_out, bytes, count, &written); });
  RecordWrite(write, written, count);
}

void WriteToConsole(const WideString& units) noexcept {
  std::uint32_t written = 0;
  const auto write = GuardedCall(
      [&] { return System().WriteConsoleW(std_out, units.data(), units.size(), &written); });
  RecordWrite(write, written, units.size());
}

// Whether a console write shows the text's control characters as "?".
enum class Controls : std::uint8_t { Kept, Shown };

// A control character that a terminal would act on: C0, DEL and C1. A
// byte 0x80 to 0x9F outside UTF-8, which the POSIX code page carries as
// U+DC80 to U+DC9F, is one to a terminal that reads single bytes.
bool IsControl(char16_t unit) noexcept {
  constexpr char16_t kSpace = 0x20;
  constexpr char16_t kDelete = 0x7F;
  constexpr char16_t kLastC1 = 0x9F;
  constexpr char16_t kByteC1 = 0xDC80;
  constexpr char16_t kLastByteC1 = 0xDC9F;
  return unit < kSpace || (unit >= kDelete && unit <= kLastC1) ||
         (unit >= kByteC1 && unit <= kLastByteC1);
}

// One write of the text: UTF-16 to a console, the bytes to anything else.
// With Controls::Shown a console gets each control character as "?": a
// name could otherwise recolour the terminal, retitle its window, set the
// clipboard or have a reply typed into the shell. Files and pipes always
// get the bytes exactly.
void Write(ByteString& text, Controls controls) noexcept {
  const std::uint32_t count = text.size();
  if (count == 0) {
    return;
  }
  if (std_out_is_console) {
    WideString units = ToWide(text);
    if (!units.empty()) {
      if (controls == Controls::Shown) {
        char16_t* unit = units.block();
        for (std::uint32_t i = 0; i < units.size(); ++i) {
          if (IsControl(unit[i])) {
            unit[i] = u'?';
          }
        }
      }
      WriteToConsole(units);
      return;
    }
    // Without storage for the conversion the bytes go out as they stand:
    // ASCII text still shows right. Any other byte of an owned text
    // becomes "?" as well; a borrowed one is a literal of the program's
    // own, which holds no control character.
    std::uint8_t* bytes = text.block();
    if (controls == Controls::Shown && bytes != nullptr) {
      constexpr std::uint8_t kDelete = 0x7F;
      for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes[i] < ' ' || bytes[i] >= kDelete) {
          bytes[i] = '?';
        }
      }
    }
  }
  WriteToFile(text.data(), count);
}

}  // namespace

void PrintText(ByteString text) noexcept { Write(text, Controls::Shown); }

void PrintLineEnd() noexcept {
  static constexpr std::uint8_t kLineEnd[2] = {13, 10};
  ByteString line_end = ByteString::Borrow(kLineEnd, sizeof kLineEnd);
  Write(line_end, Controls::Kept);
}

void PrepareConsole() noexcept {
  Platform& system = System();
  const Handle error = system.GetStdHandle(StandardStream::Error);
  const Handle input = system.GetStdHandle(StandardStream::Input);
  const Handle output = system.GetStdHandle(StandardStream::Output);
  std_out = output;
  // Each failure here is ignored: standard output may be a file or a pipe,
  // and standard input may be absent.
  std_out_is_console = IsConsole(output);
  const Handle console_output = std_out_is_console ? output : error;
  GuardedCall([&] { return system.SetConsoleMode(console_output, kOutputMode); });
  GuardedCall([&] { return system.SetConsoleMode(input, kInputMode); });
  GuardedCall([&] { return system.SetConsoleCtrlHandler(ConsoleEventHandler); });
}

void ApplyStartupHandles() noexcept {
  const StartupHandles startup = System().GetStartupInfoA();
  if (startup.present) {
    std_out = startup.output;
    std_out_is_console = IsConsole(std_out);
  }
}

bool ConsoleEventHandler(std::uint32_t event) noexcept { return event <= 2; }

}  // namespace tavrel
