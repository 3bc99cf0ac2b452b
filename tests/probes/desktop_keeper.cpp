// Keeps the Wine desktop of a test run open until it is killed:
//   desktop_keeper READY_FILE
// Wine starts its desktop process (explorer.exe) for the first program
// that needs a window or the clipboard, and ends it a while after its last
// user has gone. Started again by a test program, it would inherit that
// program's standard handles, and a harness reading them would wait for it
// to end. A window of its own makes this program a user of the desktop for
// as long as it runs; it creates READY_FILE once the window is there.
// Exit codes: 1 no window, 2 READY_FILE could not be created, 3 a usage
// error.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return 3;
  }
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    return 1;
  }
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    return 2;
  }
  CloseHandle(ready);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  return 0;
}
