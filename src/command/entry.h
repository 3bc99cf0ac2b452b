// The process entry: the start-up steps, the choice between the usage
// screen and the navigation run, and shutdown.
#pragma once

#include <cstdint>

namespace tavrel {

// Any argument text shows the usage screen; none starts the navigation
// run. Returns the exit code, always 0.
std::int32_t CommandEntry() noexcept;

void ShowUsage() noexcept;

// The process's steps in order: platform check, console set-up, start-up
// handles, argument text, CommandEntry, closing a listing still open.
// Returns the exit code: 255 when the platform is refused.
std::uint32_t RunProcessSteps() noexcept;

// RunProcessSteps, then the end of the process with its exit code.
void RunProcess() noexcept;

}  // namespace tavrel
