#!/bin/bash
# The clipboard on Wayland against a real compositor: sway, headless, run
# by a throwaway user (it refuses root) in its own runtime folder; tavrel
# runs with WAYLAND_DISPLAY set and wl-paste reads back the text it left,
# and a run that moves nowhere leaves the text there before. Sway, any
# clipboard process and the user are removed at the end:
#   wayland_clipboard.sh PROGRAM
. "$(dirname "$0")/../support/checks.sh"
program=$1
require sway wl-copy wl-paste useradd userdel runuser pgrep
if [ "$(id -u)" != 0 ]; then
  echo "FAIL: this test creates a throwaway user and needs root" >&2
  exit 1
fi

user=tavrel-wl-$$
runtime=$work/runtime
sway_pid=
cleanup() {
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
  # What else the user still runs (a clipboard tool serving its text)
  # ends with the compositor; what does not is ended by its id.
  local pids tries=0
  while pids=$(pgrep -u "$user") && [ "$tries" -lt 20 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  for pid in $pids; do kill -9 "$pid" 2>/dev/null; done
  userdel "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
  { echo "FAIL: useradd could not create $user" >&2; exit 1; }
chmod 755 "$work"
mkdir -m 700 "$runtime"
chown "$user" "$runtime"
install -m 755 "$program" "$work/tavrel"

# as_user COMMAND...: runs it as the user in the session's environment.
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY=wayland-1 "$@"
}

runuser -u "$user" -- env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 sh -c 'echo $$ >"$XDG_RUNTIME_DIR/sway.pid"; exec sway -c /dev/null' \
  >"$work/sway.log" 2>&1 &
for _ in $(seq 100); do
  [ -S "$runtime/wayland-1" ] && [ -s "$runtime/sway.pid" ] && break
  sleep 0.1
done
sway_pid=$(cat "$runtime/sway.pid" 2>/dev/null)
if [ ! -S "$runtime/wayland-1" ]; then
  echo "FAIL: sway did not start: $(tail -n 5 "$work/sway.log")" >&2
  exit 1
fi

# Siblings, among them names that need quoting and UTF-8; a name sorts by
# its bytes, so "Ça va" comes last.
tree=$work/tree
mkdir -p "$tree/Alpha" "$tree/Beta" "$tree/Ça va" "$tree/it's" "$tree/.hidden"
chmod -R 755 "$tree"

# from | wanted clipboard text (.hidden moves nowhere: the text stays).
cases=0
while IFS='|' read -r from wanted; do
  cases=$((cases + 1))
  # wl-copy hands its text to a process of its own: wait until that holds
  # the selection, or it could take it after tavrel's.
  as_user wl-copy "before" >/dev/null 2>&1
  for _ in $(seq 50); do
    [ "$(as_user wl-paste --no-newline 2>/dev/null)" = before ] && break
    sleep 0.1
  done
  (cd "$tree/$from" && as_user "$work/tavrel" >"$work/out" 2>&1) ||
    fail "[$from] tavrel failed: $(cat "$work/out")"
  got=$(as_user timeout 5 wl-paste --no-newline 2>&1)
  [ "$got" = "$wanted" ] ||
    fail "[$from] the clipboard holds [$got], wanted [$wanted] (output: $(cat "$work/out"))"
done <<'CASES'
Alpha|cd -P '../Beta'
Beta|cd -P '../it'\''s'
it's|cd -P '../Ça va'
Ça va|cd -P '../Alpha'
.hidden|before
CASES
[ "$cases" -eq 5 ] || fail "ran $cases cases, wanted 5"

finish
