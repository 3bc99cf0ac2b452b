// The navigation run: from the current directory to its next sibling.
#pragma once

namespace tavrel {

// Reads where the process stands, steps up, lists and sorts the siblings,
// then prints the outcome line, puts the change-directory command on the
// clipboard and moves into the chosen sibling.
void RunNavigation() noexcept;

}  // namespace tavrel
