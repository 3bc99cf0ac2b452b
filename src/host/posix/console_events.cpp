/*
 * Routes SIGINT, SIGQUIT and SIGHUP to one stored routine as events 0, 1 and 2; when no routine is
 * set or it returns false, the signal's default action is restored and the signal raised again.
 */
#include "host/posix/console_events.h"

#include <csignal>

#include "host/posix/last_error.h"

namespace tavrel::posix {

namespace {

ConsoleHandlerRoutine console_routine = nullptr;

void ForwardSignal(int signal_number) {
  // Any signal other than SIGINT and SIGQUIT, here only SIGHUP, is event 2.
  std::uint32_t event = 2;
  if (signal_number == SIGINT) {
    event = 0;
  } else if (signal_number == SIGQUIT) {
    event = 1;
  }
  if (console_routine == nullptr || !console_routine(event)) {
    // Restoring SIG_DFL before raising makes the repeated signal take its default action instead
    // of coming back here.
    static_cast<void>(std::signal(signal_number, SIG_DFL));
    static_cast<void>(std::raise(signal_number));
  }
}

}  // namespace

bool InstallControlHandler(ConsoleHandlerRoutine routine) noexcept {
  console_routine = routine;
  struct sigaction action{};
  action.sa_handler = ForwardSignal;
  sigemptyset(&action.sa_mask);
  // The && stops at the first failing sigaction, so errno is that call's; handlers installed
  // before it stay installed.
  const bool installed = sigaction(SIGINT, &action, nullptr) == 0 &&
                         sigaction(SIGQUIT, &action, nullptr) == 0 &&
                         sigaction(SIGHUP, &action, nullptr) == 0;
  if (!installed) {
    SetLastErrorFromErrno();
  }
  return installed;
}

}  // namespace tavrel::posix
