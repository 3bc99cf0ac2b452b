#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// While a death test starts its child, the test program's standard error
// goes to a temporary file, which the child inherits. A program that ends
// abnormally in that window (a failed check aborts it, or it crashes) would
// end without a word. The standard error of the start is kept; on either
// end a line saying what ended the program and in which test goes there,
// followed by whatever the redirected descriptor holds.
int start_error = -1;

void WriteTo(int descriptor, const char* text, unsigned length) {
  static_cast<void>(_write(descriptor, text, length));
}

bool Identify(int descriptor, BY_HANDLE_FILE_INFORMATION& file) {
  return GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &file) !=
         FALSE;
}

bool SameFile(int first, int second) {
  BY_HANDLE_FILE_INFORMATION a = {};
  BY_HANDLE_FILE_INFORMATION b = {};
  return Identify(first, a) && Identify(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Copies what the redirected standard error holds. In a death test's child
// both descriptors are the same file, which would be copied into itself.
void CopyRedirectedError() {
  if (SameFile(2, start_error)) {
    return;
  }
  char path[MAX_PATH + 1] = {};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(2));
  const DWORD length = GetFinalPathNameByHandleA(handle, path, MAX_PATH, 0);
  const int redirected = length > 0 && length < MAX_PATH ? _open(path, _O_RDONLY | _O_BINARY) : -1;
  if (redirected < 0) {
    return;
  }
  constexpr char kHeader[] = "its standard error said:\n";
  WriteTo(start_error, kHeader, sizeof kHeader - 1);
  char chunk[512];
  int got = 0;
  while ((got = _read(redirected, chunk, sizeof chunk)) > 0) {
    WriteTo(start_error, chunk, static_cast<unsigned>(got));
  }
  _close(redirected);
}

void ReportEnd(const char* what) {
  const DWORD last_error = GetLastError();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  char line[512];
  const int written =
      std::snprintf(line, sizeof line, "\ntest program %s in %s.%s (last error %lu)\n", what,
                    test != nullptr ? test->test_suite_name() : "(no test)",
                    test != nullptr ? test->name() : "", last_error);
  if (written > 0) {
    WriteTo(start_error, line, std::min(static_cast<unsigned>(written), unsigned{sizeof line - 1}));
  }
  CopyRedirectedError();
}

void ReportAbort(int /*signal*/) { ReportEnd("aborted"); }

// Ends the program with the exception's code, as Windows would, but
// without starting a debugger that waits or writes elsewhere.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception) {
  char what[64];
  std::snprintf(what, sizeof what, "crashed with exception 0x%08lX",
                exception->ExceptionRecord->ExceptionCode);
  ReportEnd(what);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  start_error = _dup(2);
  static_cast<void>(std::signal(SIGABRT, ReportAbort));
  SetUnhandledExceptionFilter(ReportCrash);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
