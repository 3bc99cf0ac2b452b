/* The least work any Windows program doing tavrel's job must do: step up
 * to the parent, list it with FindFirstFileW and FindNextFileW, counting
 * its directories, and put a cd command for one of them on the clipboard
 * as UTF-16 text. Exit codes: 1 no listing, 2 the clipboard refused the
 * text (a floor that skipped that work would flatter tavrel). */
#include <windows.h>

#include <string.h>
#include <wchar.h>

static int SetClipboardText(const wchar_t *text) {
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  if (!OpenClipboard(NULL)) {
    return 0;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void *units = block != NULL ? GlobalLock(block) : NULL;
  int placed = 0;
  if (units != NULL) {
    memcpy(units, text, bytes);
    GlobalUnlock(block);
    placed = SetClipboardData(CF_UNICODETEXT, block) != NULL;
  }
  if (!placed && block != NULL) {
    GlobalFree(block);
  }
  CloseClipboard();
  return placed;
}

int main(void) {
  if (!SetCurrentDirectoryW(L"..")) {
    return 1;
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(L"*.*", &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return 1;
  }
  long directories = 0;
  /* cd "..\NAME", the name of the last directory listed */
  wchar_t command[MAX_PATH + 8] = L"cd \"..\\";
  const size_t name_at = wcslen(command);
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ++directories;
      wcscpy(command + name_at, entry.cFileName);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  if (directories == 0) {
    return 1;
  }
  wcscat(command, L"\"");
  return SetClipboardText(command) ? 0 : 2;
}
