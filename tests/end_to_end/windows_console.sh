#!/bin/bash
# tavrel.exe on a real console: Wine's cmd in a terminal (tmux), with the
# Western console code page 437. The outcome line must show the names
# right, which takes UTF-16 to the console: the bytes of the line would
# show in code page 437 instead. The console's code page stays 437.
. "$(dirname "$0")/common.sh"
require tmux wine

socket=tavrel-console-$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
screen() { tmux -L "$socket" capture-pane -p -t cmd -S - -E -; }

# step N TEXT : types TEXT and an echo of a marker at the prompt, and waits
# until the marker shows on a line of its own.
step() {
  local marker="step $1 done" tries=0
  tmux -L "$socket" send-keys -t cmd -l -- "$2 & echo $marker" &&
    tmux -L "$socket" send-keys -t cmd Enter
  until screen | grep -qxF -- "$marker"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      fail "step $1 got no answer within a minute: $(screen | grep -v '^$' | tail -n 5)"
      return 1
    fi
    sleep 0.1
  done
}

t=$work/names
mkdir -p "$t/Alpha" "$t/Äpfel" "$t/Жук"
# shellcheck disable=SC2086 # the runner is a command with arguments
tmux -L "$socket" -f /dev/null new-session -d -s cmd -x 200 -y 50 \
  "cd '$t/Alpha' && exec $runner cmd" || {
  echo "FAIL: tmux cannot start a terminal" >&2
  exit 1
}
# Typed before the console has taken the terminal, Enter would arrive as a
# line feed: wait for the prompt first.
tries=0
until screen | grep -qF 'Alpha>'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "FAIL: cmd shows no prompt in the terminal within a minute" >&2
    exit 1
  fi
  sleep 0.1
done
step 0 'chcp 437 >nul' || exit 1

exe=$(windows_path "$program")
step 1 "\"$exe\""
step 2 "cd ..\\Äpfel & \"$exe\""
step 3 "cd ..\\Жук & \"$exe\""
step 4 chcp

# Once tavrel.exe has set the console's input mode, the prompt no longer
# echoes what is typed, and a line follows the prompt on the screen.
shown() {
  screen | awk -v text="$1" 'length($0) >= length(text) &&
    substr($0, length($0) - length(text) + 1) == text' | wc -l
}
for line in "Moving to next directory (Äpfel)" "Moving to next directory (Жук)" \
  "Looping back to start (Alpha)" "Active code page: 437"; do
  [ "$(shown "$line")" = 1 ] || fail "the console does not show: $line"
done
[ "$failures" = 0 ] || echo "the screen: $(screen | grep -v '^$')" >&2

finish
