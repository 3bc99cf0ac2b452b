// Starts a program with a command line that no shell can produce, and
// waits for it:
//   raw_launch empty PROGRAM        an empty command line
//   raw_launch unclosed PROGRAM     "PROGRAM x : a quotation mark left open
//   raw_launch no-handles PROGRAM   "PROGRAM" with no standard handles at all
//   raw_launch in-folder PROGRAM FOLDER
//                                   "PROGRAM" with FOLDER as its current
//                                   directory, exactly as written
//   raw_launch in-short-folder PROGRAM FOLDER
//                                   the same with FOLDER in its short form,
//                                   which must differ from FOLDER
// The program inherits the launcher's standard handles otherwise. Exit
// code: the program's, or 99 when it could not be started or waited for.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The short form of a path; empty when it has none of its own.
std::wstring ShortForm(const std::wstring& path) {
  const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::wstring short_path(size, L'\0');
  const DWORD length = GetShortPathNameW(path.c_str(), short_path.data(), size);
  if (length == 0 || length >= size) {
    return {};
  }
  short_path.resize(length);
  return short_path == path ? std::wstring() : short_path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    return 99;
  }
  const std::wstring mode = argv[1];
  const std::wstring program = argv[2];
  const bool in_folder = mode == L"in-folder" || mode == L"in-short-folder";
  if (in_folder != (argc == 4)) {
    return 99;
  }
  std::wstring folder = in_folder ? argv[3] : L"";
  if (mode == L"in-short-folder") {
    folder = ShortForm(folder);
    if (folder.empty()) {
      return 99;
    }
  }
  std::wstring line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (mode == L"empty") {
    line = L"";
  } else if (mode == L"unclosed") {
    line = L"\"" + program + L" x";
  } else if (mode == L"no-handles") {
    line = L"\"" + program + L"\"";
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
  } else if (in_folder) {
    line = L"\"" + program + L"\"";
  } else {
    return 99;
  }
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     in_folder ? folder.c_str() : nullptr, &startup, &process) == FALSE) {
    return 99;
  }
  DWORD code = 99;
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(process.hProcess, &code) == FALSE) {
    code = 99;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
