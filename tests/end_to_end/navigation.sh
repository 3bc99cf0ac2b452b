#!/bin/bash
# The navigation run on real trees: the exact outcome line and exit code 0.
. "$(dirname "$0")/common.sh"

# expect DIR LINE : runs tavrel in DIR and wants exactly LINE, CR LF ended.
expect() {
  local dir=$1 line=$2
  (cd "$dir" && run)
  status=$?
  printf '%s\r\n' "$line" >"$work/expected"
  if ! cmp -s "$work/out" "$work/expected"; then
    fail "in ${dir#"$work"/}: got $(od -An -c "$work/out" | tr -s ' ' | head -c 300)"
  fi
}

# run writes into $work/out from a subshell, so take the status from there.
run() {
  # shellcheck disable=SC2086
  $runner "$program" >"$work/out" </dev/null
  local code=$?
  [ "$code" -eq 0 ] || echo "FAIL: exit code $code in $PWD" >&2
  [ "$code" -eq 0 ]
}

# Three siblings, with a file, a hidden folder and a link among them.
t=$work/three
mkdir -p "$t/Alpha" "$t/Beta" "$t/Gamma" "$t/.hidden"
touch "$t/Aardvark.txt" "$t/Beta2"
expect "$t/Alpha" "Moving to next directory (Beta)"
expect "$t/Beta" "Moving to next directory (Gamma)"
expect "$t/Gamma" "Looping back to start (Alpha)"
expect "$t/.hidden" "Error parsing directory list. Oops"

# Folders with the hidden or the system attribute are never siblings.
if [ "$host" = windows ]; then
  mkdir "$t/Hid" "$t/Sys"
  windows_t="Z:${t//\//\\}"
  $runner attrib +h "$windows_t\\Hid" </dev/null >/dev/null || fail "attrib +h"
  $runner attrib +s "$windows_t\\Sys" </dev/null >/dev/null || fail "attrib +s"
  expect "$t/Hid" "Error parsing directory list. Oops"
  expect "$t/Sys" "Error parsing directory list. Oops"
  expect "$t/Gamma" "Looping back to start (Alpha)"
fi

# A symbolic link to a directory is a sibling like any other.
ln -s Alpha "$t/Delta"
expect "$t/Beta" "Moving to next directory (Delta)"
# Standing in the link: Windows keeps the link's name in the current
# directory, a POSIX process sees the physical folder it leads to.
if [ "$host" = windows ]; then after_delta=Gamma; else after_delta=Beta; fi
expect "$t/Delta" "Moving to next directory ($after_delta)"

# The only sibling: back into itself.
mkdir -p "$work/solo/Only"
expect "$work/solo/Only" "Looping back to start (Only)"

# Case differences collate together; the listing's own case is printed.
c=$work/case
mkdir -p "$c/apple" "$c/Banana" "$c/cherry"
expect "$c/apple" "Moving to next directory (Banana)"
expect "$c/Banana" "Moving to next directory (cherry)"

# Spaces and letters outside ASCII, printed as UTF-8 by both builds.
n=$work/names
mkdir -p "$n/My Folder" "$n/Zulu" "$n/Äpfel"
expect "$n/My Folder" "Moving to next directory (Zulu)"
expect "$n/Zulu" "Moving to next directory (Äpfel)"
expect "$n/Äpfel" "Looping back to start (My Folder)"

# The root: nothing matches its empty leaf.
expect / "Error parsing directory list. Oops"

# A name with control characters (C0, DEL, C1 in UTF-8 and as a lone
# byte) reaches a pseudo-terminal with each shown as "?", and a pipe
# exactly.
if [ "$host" = posix ]; then
  require script od
  hostile=$'b\e]0;PWNED\a\e[31mred\x7f\xc2\x9b1m\x9b\t'
  shown='b?]0;PWNED??[31mred??1m??'
  mkdir -p "$work/controls/a" "$work/controls/$hostile"
  # script gives the run a pseudo-terminal and copies what reached it; the
  # terminal turns the line's LF into CR LF.
  (cd "$work/controls/a" && script -qec "$program" /dev/null </dev/null >"$work/screen")
  printf 'Moving to next directory (%s)\r\r\n' "$shown" >"$work/expected"
  cmp -s "$work/screen" "$work/expected" ||
    fail "on a terminal: got $(od -An -c "$work/screen" | tr -s ' \n' ' ')"
  (cd "$work/controls/a" && "$program" </dev/null | cat >"$work/piped")
  printf 'Moving to next directory (%s)\r\n' "$hostile" >"$work/expected"
  cmp -s "$work/piped" "$work/expected" ||
    fail "through a pipe: got $(od -An -c "$work/piped" | tr -s ' \n' ' ')"
fi

finish
