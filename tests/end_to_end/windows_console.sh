#!/bin/bash
# tavrel.exe on a real console: Wine's cmd in a terminal (tmux), with the
# Western console code page 437. The outcome line must show the names
# right, which takes UTF-16 to the console: the bytes of the line would
# show in code page 437 instead. The console's code page stays 437.
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/../support/cmd_session.sh"
require wine

t=$work/names
mkdir -p "$t/Alpha" "$t/Äpfel" "$t/Жук"
cmd_start "$runner" "$t/Alpha"

exe=$(windows_path "$program")
cmd_step "\"$exe\""
cmd_step "cd ..\\Äpfel & \"$exe\""
cmd_step "cd ..\\Жук & \"$exe\""
cmd_step chcp

for line in "Moving to next directory (Äpfel)" "Moving to next directory (Жук)" \
  "Looping back to start (Alpha)" "Active code page: 437"; do
  [ "$(cmd_shown "$line")" = 1 ] || fail "the console does not show: $line"
done
[ "$failures" = 0 ] || echo "the screen: $(cmd_screen | grep -v '^$')" >&2

finish
