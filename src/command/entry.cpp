/*
 * RunProcess runs the start-up steps in order and hands over to CommandEntry. CommandEntry chooses
 * the navigation run when the argument text is empty and the usage screen otherwise. Afterwards
 * any open listing is closed and the process ends with the returned code.
 */
#include "command/entry.h"

#include "command/navigation.h"
#include "host/command_line.h"
#include "host/console.h"
#include "host/directory.h"
#include "host/platform.h"
#include "host/text.h"

namespace tavrel {

std::int32_t CommandEntry() noexcept {
  const std::int32_t exit_code = 0;
  // The comparison is made as wide text against the empty literal. Any non-empty argument text
  // shows the usage screen.
  if (CompareWide(CommandTail(), ToWide(Literal(""))) == Ordering::Equal) {
    RunNavigation();
  } else {
    ShowUsage();
  }
  return exit_code;
}

void ShowUsage() noexcept {
  PrintText(
      Literal("Tavrel / The Tavrel Authors / tavrel.example.org / "
              "authors@tavrel.example.org / Free Software"));
  PrintLineEnd();
  PrintLineEnd();
  PrintText(Literal("Usage: Just type 'tavrel'"));
  PrintLineEnd();
  PrintText(
      Literal("Effect: This moves you to the next alphabetical directory. It's the equivalent"));
  PrintLineEnd();
  PrintText(
      Literal("    of typing 'cd ..' and then moving into the next directory alphabetically"));
  PrintLineEnd();
  PrintText(Literal("    from where you just started."));
  PrintLineEnd();
  PrintLineEnd();
}

std::uint32_t RunProcessSteps() noexcept {
  Platform& system = System();
  // A platform outside the NT family gets a message box and exit code 255, before any console
  // set-up.
  if (!system.IsNtFamily()) {
    system.MessageBoxA("Win98 No Support");
    return 255;
  }
  PrepareConsole();
  ApplyStartupHandles();
  // FixTailStart runs before CommandEntry reads CommandTail, the same order the command-line fuzz
  // target uses.
  FixTailStart();
  const std::int32_t exit_code = CommandEntry();
  CloseOpenListing();
  return static_cast<std::uint32_t>(exit_code);
}

void RunProcess() noexcept { System().ExitProcess(RunProcessSteps()); }

}  // namespace tavrel
