#!/bin/bash
# The Windows zip: built from the build tree with CPack and unpacked; one
# folder for PATH with tavrel.cmd, tavrel.ps1, README.txt and LICENSE, the program in
# its bin folder. Run under Wine, the tavrel.exe in it passes the
# navigation runs, and typing tavrel with the folder on PATH reaches the
# batch file, which moves the prompt:
#   zip_package.sh CPACK BUILD_DIR RUNNER
# RUNNER is the command that runs a Windows program (Wine's wrapper with
# its prefix).
. "$(dirname "$0")/../support/checks.sh"
require iconv
cpack=$1
build=$2
runner=$3

build_package "$cpack" "$build" ZIP zip

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$package") || fail "the zip does not unpack"
top=$work/unpacked/$(basename "$package" .zip)
(cd "$work/unpacked" && find . -type f | LC_ALL=C sort) >"$work/files"
printf '%s\n' "./$(basename "$top")/"{LICENSE,README.txt,bin/tavrel.exe,tavrel.cmd,tavrel.ps1} >"$work/wanted"
cmp -s "$work/files" "$work/wanted" || fail "the zip holds $(tr '\n' ' ' <"$work/files")"

# The texts for Windows end every line with CR LF.
for text in README.txt tavrel.cmd; do
  [ -s "$top/$text" ] || continue
  lines=$(wc -l <"$top/$text")
  crlf=$(grep -c $'\r$' "$top/$text")
  [ "$lines" -eq "$crlf" ] || fail "$text: $((lines - crlf)) of its $lines lines do not end in CR LF"
done
# Windows PowerShell 5.1 reads a script without a byte-order mark in the
# ANSI code page: the PowerShell function is ASCII.
LC_ALL=C grep -q '[^[:print:][:space:]]' "$top/tavrel.ps1" && fail "tavrel.ps1 holds bytes outside ASCII"

# The packaged program, run from where it was unpacked, passes the same
# navigation runs as the built one, the three-sibling walk first.
if [ -f "$top/bin/tavrel.exe" ]; then
  bash "$(dirname "$0")/../end_to_end/navigation.sh" windows "$runner" "$top/bin/tavrel.exe" ||
    fail "the zip's tavrel.exe fails the navigation runs"
fi

# With the unpacked folder on PATH (Wine puts WINEPATH in front of it),
# tavrel is the batch file: the cmd that runs it ends in the sibling. (The
# work folder's path holds no space.)
mkdir -p "$work/tree/Alpha" "$work/tree/Beta"
where='Z:'${work//\//\\}'\where'
# shellcheck disable=SC2086 # the runner is a command with arguments
(cd "$work/tree/Alpha" &&
  WINEPATH='Z:'${top//\//\\} $runner cmd /c "tavrel >nul & cmd /u /c cd >$where" </dev/null \
    >/dev/null 2>&1)
got=$(iconv -f UTF-16LE -t UTF-8 "$work/where" 2>/dev/null | tr -d '\r\n')
[ "$got" = 'Z:'"${work//\//\\}"'\tree\Beta' ] ||
  fail "tavrel with the zip's folder on PATH left cmd in ${got:-nowhere}, not in Beta"

finish
