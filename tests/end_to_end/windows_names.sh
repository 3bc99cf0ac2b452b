#!/bin/bash
# Names beyond the ANSI code page on Windows: tavrel.exe runs with UTF-8 as
# its process code page, so each name goes through the listing, the sort,
# the leaf match, the line, the clipboard and the move exactly. The line
# reaches a file or a pipe as UTF-8 bytes; the clipboard is read back by
# the probe; Wine's relay trace of SetCurrentDirectoryW shows the move.
. "$(dirname "$0")/common.sh"
require iconv od

probe=$(dirname "$program")/clipboard_probe.exe

# Trace only the change of directory and the opening of the clipboard, and
# leave the prefix as it was.
relay_key='HKCU\Software\Wine\Debug'
# shellcheck disable=SC2086
$runner reg add "$relay_key" /v RelayInclude /t REG_SZ /d 'KERNEL32.SetCurrentDirectoryW;USER32.OpenClipboard' /f \
  </dev/null >/dev/null 2>&1 || fail "could not narrow the relay trace"
# shellcheck disable=SC2086
trap '$runner reg delete "$relay_key" /v RelayInclude /f </dev/null >/dev/null 2>&1; rm -rf "$work"' EXIT

# A name as Wine's trace writes a UTF-16 text: printable ASCII as it is,
# any other unit as a backslash and four hexadecimal digits.
traced() {
  local unit
  for unit in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -v -tx2 --endian=big); do
    if [ $((16#$unit)) -ge 32 ] && [ $((16#$unit)) -lt 127 ]; then
      printf '%b' "\\x${unit:2:2}"
    else
      printf '\\%s' "$unit"
    fi
  done
}

# check_clipboard WHAT NEXT : the clipboard holds the cd command for NEXT
# as UTF-16 text.
check_clipboard() {
  { printf 'cd "..\\%s"' "$2" | iconv -f UTF-8 -t UTF-16LE; printf '\0\0'; } >"$work/clip_expected"
  # shellcheck disable=SC2086
  $runner "$probe" read-text </dev/null >"$work/clip" 2>/dev/null
  cmp -s "$work/clip" "$work/clip_expected" ||
    fail "$1, clipboard: got $(od -An -tx1 "$work/clip" | tr -s ' \n' ' ')"
}

# check FROM NEXT LINE_START [LINE_BYTES] : runs $tavrel in FROM, its
# output once to a file and once to a pipe; wants LINE_START (NEXT) as
# UTF-8 (or LINE_BYTES exactly, CR LF after them), the clipboard text
# cd "..\NEXT" and a successful move into NEXT.
tavrel=$program
check() {
  local from=$1 next=$2 start=$3
  if [ $# -gt 3 ]; then
    printf '%s\r\n' "$4" >"$work/expected"
  else
    printf '%s (%s)\r\n' "$start" "$next" >"$work/expected"
  fi
  # shellcheck disable=SC2086
  (cd "$dir/$from" && WINEDEBUG=+relay $runner "$tavrel" >"$work/out" 2>"$work/trace" </dev/null)
  status=$?
  [ "$status" -eq 0 ] || fail "from $from: exit code $status"
  cmp -s "$work/out" "$work/expected" ||
    fail "from $from, to a file: got $(od -An -tx1 "$work/out" | tr -s ' \n' ' ')"

  # shellcheck disable=SC2086
  (cd "$dir/$from" && $runner "$tavrel" </dev/null 2>/dev/null | cat >"$work/piped")
  cmp -s "$work/piped" "$work/expected" ||
    fail "from $from, to a pipe: got $(od -An -tx1 "$work/piped" | tr -s ' \n' ' ')"

  check_clipboard "from $from" "$next"

  local call
  call=$(grep -a -A1 "SetCurrentDirectoryW([0-9a-f]* L\"$(traced "$next" | sed 's/\\/\\\\/g')\")" \
    "$work/trace" | tail -n 1)
  [[ "$call" == *"Ret  KERNEL32.SetCurrentDirectoryW() retval=00000001"* ]] ||
    fail "from $from: no successful move into $next in the trace: ${call:-none}"
}

# Names of four scripts, one outside the BMP, and an ASCII one; sorted
# by their UTF-8 bytes.
dir=$work/names
names=(Alpha Äpfel Жук 東京 '🙂 smile')
for name in "${names[@]}"; do
  mkdir -p "$dir/$name"
done
for i in 0 1 2 3; do
  check "${names[$i]}" "${names[$((i + 1))]}" "Moving to next directory"
done
check '🙂 smile' Alpha "Looping back to start"

# A program that starts tavrel.exe in a folder as the user typed it, in
# another case or in its short form (Wine's own cmd corrects the case
# first), hands that path over unchanged: the folder is still found among
# its siblings, by the name the file system stores.
# from_typed MODE TYPED NEXT LINE_START : runs tavrel.exe through the
# launcher in MODE (in-folder, in-short-folder) with TYPED as its folder.
launcher=$(dirname "$program")/raw_launch.exe
windows_program="Z:${program//\//\\}"
from_typed() {
  local mode=$1 typed=$2 next=$3 start=$4
  printf '%s (%s)\r\n' "$start" "$next" >"$work/expected"
  # shellcheck disable=SC2086
  $runner "$launcher" "$mode" "$windows_program" "Z:${dir//\//\\}\\$typed" \
    >"$work/out" 2>/dev/null </dev/null
  status=$?
  [ "$status" -eq 0 ] || fail "$mode $typed: exit code $status"
  cmp -s "$work/out" "$work/expected" ||
    fail "$mode $typed: got $(od -An -tx1 "$work/out" | tr -s ' \n' ' ')"
  check_clipboard "$mode $typed" "$next"
}
from_typed in-folder äpfel Жук "Moving to next directory"
from_typed in-folder ÄPFEL Жук "Moving to next directory"
from_typed in-folder жук 東京 "Moving to next directory"
from_typed in-folder ЖУК 東京 "Moving to next directory"
from_typed in-folder alpha Äpfel "Moving to next directory"
from_typed in-short-folder Äpfel Жук "Moving to next directory"
from_typed in-short-folder '🙂 smile' Alpha "Looping back to start"

# While another program holds the clipboard open for 400 ms, the run
# tries again until it is free: the trace shows refused opens before the
# one that worked, and the clipboard ends with the new text. A run that
# starts only after the hold has ended proves nothing: it is tried again,
# a few times, on a busy machine.
mkfifo "$work/held"
# held_run : one run from Alpha while the probe holds the clipboard; sets
# $opens to the opens' results in order, 0 refused and 1 granted.
held_run() {
  # shellcheck disable=SC2086
  $runner "$probe" hold-briefly </dev/null >"$work/held" 2>/dev/null &
  local holder=$! told
  read -r told <"$work/held"
  [ "$told" = $'held\r' ] || fail "the probe did not hold the clipboard: ${told:-nothing}"
  # shellcheck disable=SC2086
  (cd "$dir/Alpha" && WINEDEBUG=+relay $runner "$tavrel" >"$work/out" 2>"$work/trace" </dev/null)
  wait "$holder" || fail "the probe failed while holding the clipboard"
  opens=$(grep -a -o -i 'Ret  user32.OpenClipboard() retval=0000000[01]' "$work/trace" |
    sed 's/.*retval=0000000//' | tr -d '\n')
}
for attempt in 1 2 3 4 5; do
  held_run
  [ "$opens" = 1 ] || break
done
[[ "$opens" =~ ^0+1$ ]] ||
  fail "held clipboard, run $attempt: opens refused (0) and granted (1): ${opens:-none}"
{ printf 'cd "..\\%s"' "Äpfel" | iconv -f UTF-8 -t UTF-16LE; printf '\0\0'; } >"$work/clip_expected"
# shellcheck disable=SC2086
$runner "$probe" read-text </dev/null >"$work/clip" 2>/dev/null
cmp -s "$work/clip" "$work/clip_expected" ||
  fail "held clipboard: got $(od -An -tx1 "$work/clip" | tr -s ' \n' ' ')"

# Without its manifest, as Windows before 10 version 1903 runs it, the
# command works in the ANSI code page (1252 here), which carries Äpfel.
require x86_64-w64-mingw32-objcopy
mkdir "$work/ansi"
tavrel=$work/ansi/tavrel.exe
x86_64-w64-mingw32-objcopy --remove-section .rsrc "$program" "$tavrel" ||
  fail "could not take the manifest out"
check Alpha Äpfel "" $'Moving to next directory (\xC4pfel)'

finish
