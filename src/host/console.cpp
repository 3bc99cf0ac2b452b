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

// One write of the text: UTF-16 to a console, the bytes to anything else.
void Write(const std::uint8_t* bytes, std::uint32_t count) noexcept {
  if (count == 0) {
    return;
  }
  if (std_out_is_console) {
    const WideString units = ToWide(ByteString::Borrow(bytes, count));
    if (!units.empty()) {
      WriteToConsole(units);
      return;
    }
    // Without storage for the conversion the bytes go out as they stand:
    // ASCII text still shows right.
  }
  WriteToFile(bytes, count);
}

}  // namespace

void PrintText(ByteString text) noexcept { Write(text.data(), text.size()); }

void PrintLineEnd() noexcept {
  static constexpr std::uint8_t kLineEnd[2] = {13, 10};
  Write(kLineEnd, sizeof kLineEnd);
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
