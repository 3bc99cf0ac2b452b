#!/bin/bash
# The Windows command prompt, typed at in a terminal (Wine's cmd):
#   cmd_prompt.sh RUNNER CMAKE BUILD_DIR [GROUP...]
# RUNNER runs a Windows program (Wine's wrapper with its prefix); BUILD_DIR
# is the Windows build tree, which holds tavrel.exe and the probes and
# whose install gives the zip's folder. GROUPs pick the cases (paste,
# names, usage, error, status, code-page, arguments, delayed); all by
# default.
# - paste: the clipboard text that tavrel.exe leaves, typed at the prompt
#   in the folder it started in, lands in the sibling it chose;
# - the rest: with the zip's folder on PATH, typing tavrel runs tavrel.cmd,
#   which shows the command's output, moves the prompt into that sibling
#   (or leaves it after the usage screen and the error line), passes the
#   arguments on unchanged and keeps the exit status.
# shellcheck disable=SC2016 # cmd's own syntax is literal text here
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/cmd_session.sh"
runner=$1
cmake=$2
build=$3
shift 3
groups=${*:-paste names usage error status code-page arguments delayed}
program=$build/tavrel.exe
probe=$build/clipboard_probe.exe
stand_in=$build/stand_in.exe
require wine

# cmd as on a Windows that runs tavrel.exe in UTF-8 (10 version 1903 and
# later; Wine honours the program's manifest whatever version it reports),
# and the prefix left as it was afterwards.
cmd_version_key='HKCU\Software\Wine\AppDefaults\cmd.exe'
tavrel_version_key='HKCU\Software\Wine\AppDefaults\tavrel.exe'
# shellcheck disable=SC2086 # the runner is a command with arguments
cleanup() {
  cmd_stop
  $runner reg delete "$cmd_version_key" /f </dev/null >/dev/null 2>&1
  $runner reg delete "$tavrel_version_key" /f </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
# Runs a Windows program that prepares a case (reg, attrib), not one under
# test: once more when it fails, since Wine now and then fails to start a
# process; its error output is kept for the message.
# shellcheck disable=SC2086
prepare() {
  $runner "$@" </dev/null >/dev/null 2>"$work/prepare.err" ||
    $runner "$@" </dev/null >/dev/null 2>"$work/prepare.err"
}
cmd_reports() {
  prepare reg add "$cmd_version_key" /v Version /d "$1" /f ||
    fail "could not make cmd report $1: $(cat "$work/prepare.err")"
}
cmd_reports win10

# The zip's folder, as the install lays it out.
zip=$work/zip
"$cmake" --install "$build" --prefix "$zip" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  echo "FAIL: the Windows build does not install" >&2
  exit 1
}

# Names with each of cmd's special characters, with spaces, beyond the
# ANSI code page and beyond the BMP.
names=('a b' 'a&b' 'a^b' '(x)' 'x)' 'a!b' '!x!' 'x;y' '; lead' 'x,y' 'x=y' "it's" '[br]'
  'a&b ^c (d)! e' 'Äpfel' 'Жук' '東京' '🙂 smile')
# Names with a %: the prompt takes a % pair of a variable that is not set
# literally. tavrel.cmd reads them right on Windows, but Wine's cmd expands
# a % again inside the value of an expanded variable, so under Wine only
# the pasted text is tried with them.
percent_names=('50% off' '%unset_variable%' 'a&b ^c (d)! e%f')

# tree NAME : a folder holding the start folder 0 and NAME, its only
# sibling, which the command chooses from 0 whichever way they sort; sets
# $start and $sibling.
trees=0
tree() {
  trees=$((trees + 1))
  start=$work/trees/$trees/0
  sibling=$work/trees/$trees/$1
  mkdir -p "$start" "$sibling"
}

# go DIR : moves the prompt to DIR.
go() {
  cmd_step "cd /d \"$(windows_path "$1")\""
  [ "$step_where" = "$(windows_path "$1")" ] || fail "cd /d to $1 ended in $step_where"
}

# expect WHAT DIR STATUS : the step left the prompt in DIR with STATUS.
expect() {
  local what=$1 dir=$2 status=$3
  [ "$step_where" = "$(windows_path "$dir")" ] ||
    fail "$what: the prompt is in ${step_where:-nowhere}, not in $(windows_path "$dir")"
  [ "$step_status" = "$status" ] || fail "$what: exit status ${step_status:-none}, not $status"
}

# A text beyond the BMP shows as replacement characters in Wine's terminal.
in_bmp() {
  [ "$(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | wc -c)" -eq $((2 * ${#1})) ]
}

group_paste() {
  local name text
  cmd_start "$runner" "$work"
  for name in "${names[@]}" "${percent_names[@]}"; do
    tree "$name"
    # shellcheck disable=SC2086
    (cd "$start" && $runner "$program" </dev/null >/dev/null 2>&1) ||
      fail "paste [$name]: tavrel.exe failed"
    # shellcheck disable=SC2086
    $runner "$probe" read-text </dev/null >"$work/clip" 2>/dev/null
    { printf 'cd "..\\%s"' "$name" | iconv -f UTF-8 -t UTF-16LE; printf '\0\0'; } >"$work/clip.expected"
    cmp -s "$work/clip" "$work/clip.expected" ||
      fail "paste [$name]: the clipboard holds $(od -An -tx1 "$work/clip" | tr -s ' \n' ' ')"
    text=$(head -c -2 "$work/clip" | iconv -f UTF-16LE -t UTF-8)
    go "$start"
    cmd_type "$text"
    cmd_records
    expect "paste [$name]" "$sibling" 0
  done
  cmd_stop
}

# The zip's folder on PATH, ahead of everything else.
start_with_zip() {
  cmd_start "$runner" "$work"
  cmd_step "set \"PATH=$(windows_path "$zip");%PATH%\""
}

group_names() {
  local name
  start_with_zip
  for name in "${names[@]}"; do
    tree "$name"
    go "$start"
    cmd_step tavrel
    expect "tavrel.cmd [$name]" "$sibling" 0
    if in_bmp "$name"; then
      [ $(($(cmd_shown "Moving to next directory ($name)") +
        $(cmd_shown "Looping back to start ($name)"))) -eq 1 ] ||
        fail "tavrel.cmd [$name]: the screen does not show the line once"
    fi
  done
  cmd_stop
}

# Any argument text shows the usage screen and leaves the prompt.
group_usage() {
  local arguments before
  start_with_zip
  tree Usage
  go "$start"
  for arguments in x /? '"a b"' '""' '"x & y"'; do
    before=$(cmd_shown "Usage: Just type 'tavrel'")
    cmd_step "tavrel $arguments"
    expect "tavrel.cmd [$arguments]" "$start" 0
    [ "$(cmd_shown "Usage: Just type 'tavrel'")" -eq $((before + 1)) ] ||
      fail "tavrel.cmd [$arguments]: no usage screen"
  done
  cmd_stop
}

# The error line leaves the prompt where it was.
group_error() {
  start_with_zip
  tree Visible
  mkdir "$work/trees/$trees/Hidden"
  prepare attrib +h "$(windows_path "$work/trees/$trees/Hidden")" ||
    fail "attrib +h: $(cat "$work/prepare.err")"
  go "$work/trees/$trees/Hidden"
  cmd_step tavrel
  expect "tavrel.cmd in a hidden folder" "$work/trees/$trees/Hidden" 0
  [ "$(cmd_shown "Error parsing directory list. Oops")" -eq 1 ] || fail "no error line on the screen"
  cmd_stop
}

# The command's own exit status comes through: 255 when it refuses to
# start, with nothing printed and the prompt left; 0 when no file can be
# written for its output, which leaves the prompt too.
group_status() {
  start_with_zip
  tree Refused
  go "$start"
  prepare reg add "$tavrel_version_key" /v Version /d win98 /f ||
    fail "could not set tavrel.exe's Windows version: $(cat "$work/prepare.err")"
  cmd_step tavrel
  expect "tavrel.cmd, refused" "$start" 255
  # shellcheck disable=SC2086
  $runner reg delete "$tavrel_version_key" /f </dev/null >/dev/null 2>&1
  cmd_step tavrel
  expect "tavrel.cmd after the refusal" "$sibling" 0

  # Where no file can be written in %TEMP%, it says so, shows the
  # command's line and leaves the prompt.
  go "$start"
  cmd_step "set \"TEMP=$(windows_path "$work/no such folder")\""
  cmd_step tavrel
  expect "tavrel.cmd without a TEMP folder" "$start" 0
  [ "$(cmd_shown "this prompt stays where it is.")" -eq 1 ] ||
    fail "tavrel.cmd without a TEMP folder: no message"
  # cmd's own report of the redirection it could not open is silenced.
  [ "$(cmd_shown "Path not found.")" -eq 0 ] && [ "$(cmd_shown "find the path specified.")" -eq 0 ] ||
    fail "tavrel.cmd without a TEMP folder: cmd's report of the missing folder is shown"
  [ "$(cmd_shown "Moving to next directory (Refused)")" -eq 2 ] ||
    fail "tavrel.cmd without a TEMP folder: the line is not shown"
  cmd_stop
}

# tavrel.cmd reads the line in the code page that the program really wrote
# it in, whatever Windows version cmd reports (fixed when cmd starts):
# UTF-8 where the program's manifest is honoured, which Wine does while it
# reports Windows 7 by default; and, with the manifest stripped as Windows
# before 10 version 1903 runs the program, the ANSI code page (1252 here,
# which carries Äpfel), also while cmd reports Windows 10. Each case: the
# prompt lands, the screen shows the line right and the console keeps its
# code page.
group_code_page() {
  local ansi=$work/zip-ansi version when program name case shown
  require x86_64-w64-mingw32-objcopy
  cp -r "$zip" "$ansi"
  x86_64-w64-mingw32-objcopy --remove-section .rsrc "$zip/bin/tavrel.exe" "$ansi/bin/tavrel.exe" ||
    fail "could not take the manifest out"
  local -A folder=([utf8]=$zip [ansi]=$ansi)
  for version in win7 win10; do
    cmd_reports "$version"
    cmd_start "$runner" "$work"
    cmd_step 'set "tavrel_test_path=%PATH%"'
    cmd_step "ver >\"$(windows_path "$work/ver")\""
    case $version in
      win7) grep -q 'Windows 6\.1\.' "$work/ver" ;;
      win10) grep -q 'Windows 10\.' "$work/ver" ;;
    esac || fail "cmd does not report $version: $(tr -d '\r\n' <"$work/ver")"
    while IFS="|" read -r -u 3 when program name; do
      [ "$when" = "$version" ] || continue
      case="tavrel.cmd, cmd as $version, the $program program [$name]"
      cmd_step "set \"PATH=$(windows_path "${folder[$program]}");%tavrel_test_path%\""
      tree "$name"
      go "$start"
      shown=$(cmd_shown "Moving to next directory ($name)")
      cmd_step tavrel
      expect "$case" "$sibling" 0
      if in_bmp "$name"; then
        [ "$(cmd_shown "Moving to next directory ($name)")" -eq $((shown + 1)) ] ||
          fail "$case: the screen does not show the line"
      fi
      cmd_step "chcp >\"$(windows_path "$work/chcp")\""
      grep -q 'Active code page: 437' "$work/chcp" ||
        fail "$case: the console's code page is now $(cat "$work/chcp")"
    done 3<<'CASES'
win7|utf8|Äpfel
win7|utf8|Жук
win7|utf8|東京
win7|utf8|🙂 smile
win7|utf8|Code page
win7|ansi|Äpfel
win7|ansi|Code page
win10|ansi|Äpfel
win10|ansi|Code page
win10|utf8|Code page
CASES
    cmd_stop
  done
  cmd_reports win10
}

# A stand-in program behind a copy of tavrel.cmd: the argument text as
# typed, and statuses and lines that the real command never gives.
group_arguments() {
  local s=$work/stand-in arguments output
  mkdir -p "$s/bin" "$s/tree/Alpha" "$s/tree/Beta"
  cp "$zip/tavrel.cmd" "$s/"
  cp "$stand_in" "$s/bin/tavrel.exe"
  : >"$work/no-output"
  printf 'Moving to next directory (Beta)\r\n' >"$work/to-beta"
  printf 'Moving to next directory (Gone)\r\n' >"$work/to-gone"
  printf 'Moving to next directory (B?ta)\r\n' >"$work/to-wildcard"
  cmd_start "$runner" "$work"
  cmd_step "set \"PATH=$(windows_path "$s");%PATH%\""
  cmd_step "set \"TAVREL_STAND_IN_ARGUMENTS=$(windows_path "$work/arguments")\""
  cmd_step "set \"TAVREL_STAND_IN_OUTPUT=$(windows_path "$work/no-output")\""
  go "$s/tree/Alpha"
  # Not tried: a % (Wine's cmd expands it again inside %*).
  for arguments in x /? --help '"a b"' 'a  b' '"x & y"' '""' "'q'" Жук '"🙂 smile"'; do
    rm -f "$work/arguments"
    cmd_type "tavrel $arguments"
    cmd_records
    [ "$(cat "$work/arguments" 2>/dev/null)" = "$arguments" ] ||
      fail "tavrel.cmd [$arguments]: the program got [$(cat "$work/arguments" 2>/dev/null)]"
    expect "tavrel.cmd [$arguments], stand-in" "$s/tree/Alpha" 0
  done

  cmd_step 'set "TAVREL_STAND_IN_ARGUMENTS="'
  cmd_step 'set "TAVREL_STAND_IN_STATUS=5"'
  cmd_step tavrel
  expect "status 5, no output" "$s/tree/Alpha" 5
  cmd_step "set \"TAVREL_STAND_IN_OUTPUT=$(windows_path "$work/to-beta")\""
  cmd_step 'set "TAVREL_STAND_IN_STATUS=3"'
  cmd_step tavrel
  expect "status 3 after a line" "$s/tree/Beta" 3
  # A line whose name is a folder in neither code page, and one holding the
  # "?" that stands for a character the program's code page lacks, which
  # as a wildcard would match Beta: the prompt stays, with a message.
  go "$s/tree/Alpha"
  cmd_step 'set "TAVREL_STAND_IN_STATUS=0"'
  for output in to-gone to-wildcard; do
    cmd_step "set \"TAVREL_STAND_IN_OUTPUT=$(windows_path "$work/$output")\""
    cmd_step tavrel
    expect "$output: a line naming a folder that is not there" "$s/tree/Alpha" 1
  done
  [ "$(cmd_shown 'there is no folder "..\Gone" here; this prompt stays where it is.')" -eq 1 ] ||
    fail "no message for a folder that is not there"
  [ "$(cmd_shown 'there is no folder "..\B?ta" here; this prompt stays where it is.')" -eq 1 ] ||
    fail "no message for a name holding a ?"
  cmd_stop
}

# With delayed expansion on for the whole prompt, names still land. Not
# tried: names with a ! (tavrel.cmd escapes ! and ^ for the cd then, and
# Wine's cmd knows no escape for a !).
group_delayed() {
  local name
  cmd_start "$runner" "$work" /v:on
  cmd_step "set \"PATH=$(windows_path "$zip");%PATH%\""
  for name in 'a^b' '(x)' 'a&b ^c' 'Жук'; do
    tree "$name"
    go "$start"
    cmd_step tavrel
    expect "tavrel.cmd under /v:on [$name]" "$sibling" 0
  done
  cmd_stop
}

# A group that failed while Wine gave trouble in it runs once more: Wine
# now and then fails to start a process, and cmd then says "Can't
# recognize" whatever the program, or a step's records never come. A
# fault of the command, a hang included, fails the second run too.
for group in $groups; do
  failed_before=$failures
  cmd_wine_trouble=
  "group_${group//-/_}"
  if [ "$failures" -gt "$failed_before" ] && [ -n "$cmd_wine_trouble" ]; then
    echo "note: Wine gave trouble in group $group, which runs again" >&2
    failures=$failed_before
    "group_${group//-/_}"
  fi
done

finish
