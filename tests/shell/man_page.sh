#!/bin/bash
# The manual page formats without a single warning and documents what the
# command prints:
#   man_page.sh PAGE
. "$(dirname "$0")/../support/checks.sh"
page=$1
require groff man

# All of groff's warnings, then man's own run of the page.
groff -ww -man -z "$page" 2>"$work/groff.err" || fail "groff exited with $?"
[ -s "$work/groff.err" ] && fail "groff warns: $(cat "$work/groff.err")"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/man.err" ||
  fail "man exited with $?"
[ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"

for section in NAME SYNOPSIS DESCRIPTION CLIPBOARD "EXIT STATUS" "SHELL INTEGRATION" FILES \
  EXAMPLES "SEE ALSO"; do
  grep -qx "$section" "$work/page" || fail "no section $section"
done
# The lines exactly as the command prints them, and both clipboard texts.
for text in "Moving to next directory (NAME)" "Looping back to start (NAME)" \
  "Error parsing directory list. Oops" "cd \"..\\NAME\"" "cd -P '../NAME'"; do
  grep -qF -- "$text" "$work/page" || fail "the page does not show: $text"
done
# SEE ALSO leads to cd and to the shell functions' files; the line that
# loads the function for bash, zsh and dash is shown.
sed -n '/^SEE ALSO$/,$p' "$work/page" | tr -s ' \n' ' ' >"$work/see-also"
for reference in "cd(1p)" /usr/share/tavrel/tavrel.sh /usr/share/fish/vendor_functions.d/tavrel.fish \
  /usr/share/tavrel/tavrel.ps1; do
  grep -qF -- "$reference" "$work/see-also" || fail "SEE ALSO does not name $reference"
done
grep -qxE ' +\. /usr/share/tavrel/tavrel\.sh' "$work/page" ||
  fail "the page does not show the line that loads the shell function"
grep -qxE ' +\. /usr/share/tavrel/tavrel\.ps1' "$work/page" ||
  fail "the page does not show the line that loads the PowerShell function"
# Widths in characters, not bytes: groff breaks a word with U+2010, three
# bytes in UTF-8, where older versions used an ASCII hyphen.
long=$(LC_ALL=C.UTF-8 grep -E '^.{81}' "$work/page" || true)
[ -z "$long" ] || fail "lines wider than 80 columns: $long"

finish
