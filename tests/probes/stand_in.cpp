// Test double for tavrel.exe behind the command prompt's batch file, for
// what the real command never does (a status other than 0 and 255, a line
// that names a folder that is not there) and to show the argument text
// that reaches it:
//   - copies the file that TAVREL_STAND_IN_OUTPUT names to standard output;
//   - writes its argument text (what follows the program name, quoted or
//     not, and the spaces after it) as UTF-8 to the file that
//     TAVREL_STAND_IN_ARGUMENTS names;
//   - exits with the number in TAVREL_STAND_IN_STATUS (0 without it).
// A variable that is not set skips its step.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

bool CopyToOutput(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  char buffer[4096];
  DWORD got = 0;
  DWORD written = 0;
  bool ok = true;
  while (ok && ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE && got != 0) {
    ok = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer, got, &written, nullptr) != FALSE;
  }
  CloseHandle(file);
  return ok;
}

const wchar_t* ArgumentText(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') {
      ++line;
    }
    if (*line == L'"') {
      ++line;
    }
  } else {
    while (*line > L' ') {
      ++line;
    }
  }
  while (*line == L' ') {
    ++line;
  }
  return line;
}

bool WriteArguments(const std::wstring& path) {
  const wchar_t* text = ArgumentText(GetCommandLineW());
  const int units = static_cast<int>(std::wcslen(text));
  std::string bytes(static_cast<size_t>(units) * 3, '\0');
  const int length = units == 0
                         ? 0
                         : WideCharToMultiByte(CP_UTF8, 0, text, units, bytes.data(),
                                               static_cast<int>(bytes.size()), nullptr, nullptr);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool ok = length == 0 || WriteFile(file, bytes.data(), static_cast<DWORD>(length), &written,
                                           nullptr) != FALSE;
  CloseHandle(file);
  return ok;
}

}  // namespace

int main() {
  const std::wstring output = Variable(L"TAVREL_STAND_IN_OUTPUT");
  const std::wstring arguments = Variable(L"TAVREL_STAND_IN_ARGUMENTS");
  if ((!output.empty() && !CopyToOutput(output)) ||
      (!arguments.empty() && !WriteArguments(arguments))) {
    return 99;
  }
  const std::wstring status = Variable(L"TAVREL_STAND_IN_STATUS");
  return status.empty() ? 0 : static_cast<int>(std::wcstol(status.c_str(), nullptr, 10));
}
