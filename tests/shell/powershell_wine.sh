#!/bin/bash
# The PowerShell function against tavrel.exe under Wine, with
# [Console]::OutputEncoding set to code page 437, as a Western Windows
# console has it: the function decodes the program's bytes itself, so a
# sibling whose name lies outside ASCII (outside code page 437, too) is
# still shown and entered exactly:
#   powershell_wine.sh PWSH RUNNER PROGRAM SHELL_FILES
# RUNNER runs a Windows program (Wine's wrapper with its prefix); PROGRAM
# is tavrel.exe; SHELL_FILES the folder that holds tavrel.ps1. The
# function finds a stand-in tavrel on PATH that runs PROGRAM through
# RUNNER.
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/powershell_session.sh"
pwsh=$1
runner=$2
program=$(cd "$(dirname "$3")" && pwd -P)/$(basename "$3")
shell_files=$(cd "$4" && pwd -P)
require wine
[ -x "$pwsh" ] || { echo "FAIL: $pwsh is not an executable" >&2; exit 1; }
[ -f "$program" ] || { echo "FAIL: $program is not there" >&2; exit 1; }
work=$(cd "$work" && pwd -P)

mkdir "$work/bin"
{
  echo '#!/bin/sh'
  # shellcheck disable=SC2086 # the runner is a command with arguments
  printf 'exec %s %q "$@"\n' "$runner" "$program"
} >"$work/bin/tavrel"
chmod +x "$work/bin/tavrel"
ps_session_setup "$pwsh" "$shell_files/tavrel.ps1" "$work/bin"
ps_env=("USER=${USER:-root}")
ps_encoding=437

line() {
  local file
  file=$(mktemp "$work/line.XXXXXX")
  printf '%s%s)\r\n' "$1" "$2" >"$file"
  echo "$file"
}

# Each name beside a start folder 0, which sorts before it: a walk there
# and back.
i=0
for name in 'Жук' 'Äpfel' '東京 x' '🙂 smile' 'a $x [br]'; do
  i=$((i + 1))
  parent=$work/trees/$i
  mkdir -p "$parent/0" "$parent/$name"
  ps_session "$parent/0" 2
  ps_check "into $name" 1 "$(line "Moving to next directory (" "$name")" "$parent/$name" 0
  ps_check "back from $name" 2 "$(line "Looping back to start (" 0)" "$parent/0" 0
done
finish
