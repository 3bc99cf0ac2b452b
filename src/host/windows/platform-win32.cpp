// The platform layer of the Windows build: every member forwards to the
// real Win32 operation of the same name.
#include <windows.h>

#include <cstddef>

#include "host/platform.h"

namespace tavrel {

// FindData reinterprets a DirEntryInfo as a WIN32_FIND_DATAW, so the sizes and the offsets of both
// name fields must match.
static_assert(sizeof(WIN32_FIND_DATAW) == sizeof(DirEntryInfo));
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == offsetof(DirEntryInfo, cFileName));
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) ==
              offsetof(DirEntryInfo, cAlternateFileName));
// Lets char16_t text reach the wide Win32 calls by a pointer cast alone, with no conversion.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

// A Handle carries the bits of a system HANDLE unchanged, in both directions.
HANDLE ToSystem(Handle handle) noexcept { return reinterpret_cast<HANDLE>(handle); }
Handle FromSystem(HANDLE handle) noexcept { return reinterpret_cast<Handle>(handle); }
LPWSTR Wide(char16_t* units) noexcept { return reinterpret_cast<LPWSTR>(units); }
LPCWSTR Wide(const char16_t* units) noexcept { return reinterpret_cast<LPCWSTR>(units); }
WIN32_FIND_DATAW* FindData(DirEntryInfo* data) noexcept {
  return reinterpret_cast<WIN32_FIND_DATAW*>(data);
}

// Null until SetConsoleCtrlHandler is called; ForwardConsoleEvent reads it on each event.
ConsoleHandlerRoutine console_routine = nullptr;

// How text converts: through UTF-8 where the process code page is UTF-8
// (the manifest, from Windows 10 version 1903), through the ANSI code page
// otherwise. Under UTF-8 a text with no exact form, such as a name holding
// an unpaired surrogate, fails to convert instead of coming out as another
// name; under the ANSI code page a missing character takes its best fit.
struct Conversion {
  // CP_UTF8 or CP_ACP, passed to both conversion calls.
  UINT code_page;
  DWORD to_wide_flags;
  DWORD from_wide_flags;
};

Conversion ProcessConversion() noexcept {
  // Decided on the first conversion and kept for the run, so later conversions skip GetACP.
  static const Conversion conversion =
      ::GetACP() == CP_UTF8 ? Conversion{CP_UTF8, MB_ERR_INVALID_CHARS, WC_ERR_INVALID_CHARS}
                            : Conversion{CP_ACP, MB_PRECOMPOSED, 0};
  return conversion;
}

// An event counts as handled only when a routine is set and returns true; FALSE lets the next
// registered handler, and finally the system's default, act on it.
BOOL WINAPI ForwardConsoleEvent(DWORD event) {
  return console_routine != nullptr && console_routine(event) ? TRUE : FALSE;
}

class Win32Platform final : public Platform {
public:
  // GetVersionExA fills the structure only when its size field is set; a failing call counts as
  // not NT.
  bool IsNtFamily() noexcept override {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExA(&version) != FALSE && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  // No owner window and a null caption, so the system's default title; task-modal and brought to
  // the foreground.
  void MessageBoxA(const char* text) noexcept override {
    ::MessageBoxA(nullptr, text, nullptr, MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
  }

  [[noreturn]] void ExitProcess(std::uint32_t code) noexcept override { ::ExitProcess(code); }

  // Allocate, AllocateZeroed and Free all use the process heap, so a block from either allocation
  // member goes back through Free.
  void* Allocate(std::size_t bytes) noexcept override {
    return ::HeapAlloc(::GetProcessHeap(), 0, bytes);
  }

  void* AllocateZeroed(std::size_t bytes) noexcept override {
    return ::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
  }

  bool Free(void* block) noexcept override {
    return ::HeapFree(::GetProcessHeap(), 0, block) != FALSE;
  }

  std::uint32_t SetErrorMode(std::uint32_t mode) noexcept override { return ::SetErrorMode(mode); }
  void SetLastError(std::uint32_t code) noexcept override { ::SetLastError(code); }
  std::uint32_t GetLastError() noexcept override { return ::GetLastError(); }

  std::uint32_t MultiByteToWideChar(const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                                    std::uint32_t capacity) noexcept override {
    const Conversion conversion = ProcessConversion();
    const int units = ::MultiByteToWideChar(conversion.code_page, conversion.to_wide_flags,
                                            reinterpret_cast<LPCCH>(bytes), static_cast<int>(count),
                                            Wide(out), static_cast<int>(capacity));
    // Any result that is not positive becomes 0, the failure value that the text conversions test
    // for.
    return units > 0 ? static_cast<std::uint32_t>(units) : 0;
  }

  std::uint32_t WideCharToMultiByte(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                                    std::uint32_t capacity) noexcept override {
    const Conversion conversion = ProcessConversion();
    const int bytes = ::WideCharToMultiByte(
        conversion.code_page, conversion.from_wide_flags, Wide(units), static_cast<int>(count),
        reinterpret_cast<LPSTR>(out), static_cast<int>(capacity), nullptr, nullptr);
    return bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0;
  }

  void CharLowerBuffW(char16_t* units, std::uint32_t count) noexcept override {
    ::CharLowerBuffW(Wide(units), count);
  }

  Handle GetStdHandle(StandardStream stream) noexcept override {
    // Starts as the error stream, so any stream other than Input and Output maps there.
    DWORD which = STD_ERROR_HANDLE;
    if (stream == StandardStream::Input) {
      which = STD_INPUT_HANDLE;
    } else if (stream == StandardStream::Output) {
      which = STD_OUTPUT_HANDLE;
    }
    return FromSystem(::GetStdHandle(which));
  }

  StartupHandles GetStartupInfoA() noexcept override {
    STARTUPINFOA info{};
    // GetStartupInfoA needs the size field set before it fills the structure.
    info.cb = sizeof info;
    ::GetStartupInfoA(&info);
    // The three handles mean something only when the first member, taken from
    // STARTF_USESTDHANDLES, is true.
    return {(info.dwFlags & STARTF_USESTDHANDLES) != 0, FromSystem(info.hStdInput),
            FromSystem(info.hStdOutput), FromSystem(info.hStdError)};
  }

  bool GetConsoleMode(Handle console) noexcept override {
    // The mode itself is dropped: success only tells that the handle is a console.
    DWORD mode = 0;
    return ::GetConsoleMode(ToSystem(console), &mode) != FALSE;
  }

  bool SetConsoleMode(Handle console, std::uint32_t mode) noexcept override {
    return ::SetConsoleMode(ToSystem(console), mode) != FALSE;
  }

  bool SetConsoleCtrlHandler(ConsoleHandlerRoutine routine) noexcept override {
    // Stored before the forwarder is registered, so it sees the routine from the first event on.
    console_routine = routine;
    return ::SetConsoleCtrlHandler(ForwardConsoleEvent, TRUE) != FALSE;
  }

  bool WriteFile(Handle file, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) noexcept override {
    DWORD done = 0;
    // The count goes out even when the write fails, so the caller learns how much was written.
    const BOOL ok = ::WriteFile(ToSystem(file), bytes, count, &done, nullptr);
    *written = done;
    return ok != FALSE;
  }

  bool WriteConsoleW(Handle console, const char16_t* units, std::uint32_t count,
                     std::uint32_t* written) noexcept override {
    DWORD done = 0;
    const BOOL ok = ::WriteConsoleW(ToSystem(console), units, count, &done, nullptr);
    *written = done;
    return ok != FALSE;
  }

  const char16_t* GetCommandLineW() noexcept override {
    // The process's own command line, returned as is; the assertion above guarantees wchar_t and
    // char16_t share their size.
    return reinterpret_cast<const char16_t*>(::GetCommandLineW());
  }

  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
    // The Win32 contract, which the POSIX layer follows: the length without the NUL when it fits,
    // otherwise the size needed including the NUL, and 0 on failure.
    return ::GetCurrentDirectoryW(size, Wide(buffer));
  }

  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    return ::SetCurrentDirectoryW(Wide(path)) != FALSE;
  }

  Handle FindFirstFileW(const char16_t* pattern, DirEntryInfo* data) noexcept override {
    return FromSystem(::FindFirstFileW(Wide(pattern), FindData(data)));
  }

  bool FindNextFileW(Handle search, DirEntryInfo* data) noexcept override {
    return ::FindNextFileW(ToSystem(search), FindData(data)) != FALSE;
  }

  bool FindClose(Handle search) noexcept override { return ::FindClose(ToSystem(search)) != FALSE; }

  // A null owner ties the clipboard to no window.
  bool OpenClipboard() noexcept override { return ::OpenClipboard(nullptr) != FALSE; }
  bool CloseClipboard() noexcept override { return ::CloseClipboard() != FALSE; }

  Handle SetClipboardData(std::uint32_t format, Handle block) noexcept override {
    return FromSystem(::SetClipboardData(format, ToSystem(block)));
  }

  // The flags pass through unchanged here.
  Handle GlobalAlloc(std::uint32_t flags, std::size_t bytes) noexcept override {
    return FromSystem(::GlobalAlloc(flags, bytes));
  }

  void* GlobalLock(Handle block) noexcept override { return ::GlobalLock(ToSystem(block)); }

  bool GlobalUnlock(Handle block) noexcept override {
    return ::GlobalUnlock(ToSystem(block)) != FALSE;
  }

  Handle GlobalFree(Handle block) noexcept override {
    return FromSystem(::GlobalFree(ToSystem(block)));
  }

  void Sleep(std::uint32_t milliseconds) noexcept override { ::Sleep(milliseconds); }
};

}  // namespace

Platform& NativePlatform() noexcept {
  // A function-local static, built on the first call and returned from then on.
  static Win32Platform platform;
  return platform;
}

// Windows supplies the command line itself through GetCommandLineW, so the arguments of main go
// unused.
void TakeProcessArguments(int /*argc*/, char** /*argv*/) noexcept {}

}  // namespace tavrel
