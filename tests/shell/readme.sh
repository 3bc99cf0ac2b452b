#!/bin/bash
# The README: it opens with the line that installs make, as root, then
# make run and make test; its first screen (up
# to the first section) covers what the command does, install, uninstall,
# the shell functions' lines and Windows, and promises no set-up without
# root; every make target it, the developers' guide or the manual page
# names exists:
#   readme.sh SOURCE_DIR
. "$(dirname "$0")/../support/checks.sh"
source_dir=$1
readme=$source_dir/README.md

# The first code block, the first thing after the title.
awk 'NR > 1 && /^```/ { if (open) exit; open = 1; next } open' "$readme" >"$work/first"
head -n 1 "$work/first" | grep -qE '^apt-get install make .*as root' ||
  fail "the README does not open with installing make as root: $(cat "$work/first")"
[ "$(tail -n +2 "$work/first" | cut -d' ' -f1-2)" = "make run
make test" ] || fail "the README does not go on with make run and make test: $(cat "$work/first")"

sed -n '1,/^## /p' "$readme" >"$work/screen"
for text in "Moving to next directory" "make install" "make uninstall" ". /usr/share/tavrel/tavrel.sh" \
  ". /usr/share/tavrel/tavrel.ps1" "apt-get install" Windows fish PowerShell; do
  grep -qF -- "$text" "$work/screen" || fail "the README's first screen does not mention $text"
done
grep -qi 'no root' "$readme" && fail "the README promises that no root is needed"

# In the README and the developers' guide as code, in the page in bold.
targets=$({
  grep -oE '`make [a-z0-9-]+' "$readme" "$source_dir/HACKING.md"
  grep -oE '^\.BR? "?make [a-z]+' "$source_dir/man/tavrel.1"
} | sed 's/.*make //' | sort -u)
[ -n "$targets" ] || fail "found no make target in the docs"
for target in $targets; do
  grep -qE "^([a-z -]+ )?$target:" "$source_dir/Makefile" || fail "the docs name make $target, which the Makefile lacks"
done

finish
