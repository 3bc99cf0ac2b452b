// Console control events on POSIX: the signals that stand for Ctrl+C,
// Ctrl+Break and the console closing, passed to a handler routine as
// SetConsoleCtrlHandler passes them.
#pragma once

#include "host/platform.h"

namespace tavrel::posix {

// Interrupt (Ctrl+C) is event 0, quit (Ctrl+\, the nearest to Ctrl+Break)
// is 1, hang-up (the terminal closing) is 2. An event the routine does not
// handle takes the signal's default action. False with the errno's code
// when a signal could not be caught.
bool InstallControlHandler(ConsoleHandlerRoutine routine) noexcept;

}  // namespace tavrel::posix
