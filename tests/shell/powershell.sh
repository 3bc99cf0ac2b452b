#!/bin/bash
# The PowerShell function against a real command on real trees:
#   powershell.sh PWSH PROGRAM SHELL_FILES [GROUP...]
# PWSH is PowerShell 7; PROGRAM the tavrel to run; SHELL_FILES the folder
# that holds tavrel.ps1. GROUPs pick the cases (walk, names, limits,
# usage, error, status, arguments, symlink, leaks, terminal); all by
# default.
# shellcheck disable=SC2016 # names and arguments are literal text
. "$(dirname "$0")/../support/checks.sh"
. "$(dirname "$0")/../support/powershell_session.sh"
pwsh=$1
program=$(cd "$(dirname "$2")" && pwd -P)/$(basename "$2")
shell_files=$(cd "$3" && pwd -P)
shift 3
groups=${*:-walk names limits usage error status arguments symlink leaks terminal}
require script
[ -x "$pwsh" ] || { echo "FAIL: $pwsh is not an executable" >&2; exit 1; }
[ -x "$program" ] || { echo "FAIL: $program is not an executable" >&2; exit 1; }
work=$(cd "$work" && pwd -P)

mkdir "$work/bin" "$work/stand-in-bin"
ln -s "$program" "$work/bin/tavrel"
ps_session_setup "$pwsh" "$shell_files/tavrel.ps1" "$work/bin"

CR=$'\r'
NL=$'\n'

. "$(dirname "$0")/../support/expected_lines.sh"

group_walk() {
  local t=$work/three
  mkdir -p "$t/Alpha" "$t/Beta" "$t/Gamma" "$t/.hidden"
  touch "$t/Aardvark.txt" "$t/Beta2"
  ps_session "$t/Alpha" 3
  ps_check "walk to Beta" 1 "$(moving Beta)" "$t/Beta" 0
  ps_check "walk to Gamma" 2 "$(moving Gamma)" "$t/Gamma" 0
  ps_check "wrap to Alpha" 3 "$(looping Alpha)" "$t/Alpha" 0
}

# Names that PowerShell would expand, glob, split or parse, each walked
# into and out of beside a plain sibling.
hostile_names=(
  'a $x' '$HOME' '$(New-Item pwned)' '`(New-Item pwned)' 'tick`s' '`' '[br]' '[ab]' '{x}' '?'
  "it's" "'''" '"quoted"' 'My Folder' ' lead' 'trail ' $'tab\there' '-x' '--' '-LiteralPath'
  '~' '@(1)' '%s' 'a;b&c|d' 'x)' ')(' 'Жук' 'Äpfel' '🙂 smile' $'line\nbreak' $'tail\n'
  $'cr\r' $')\r\n' $'x)\r\nMoving to next directory (y'
)
group_names() {
  local i=0 name parent into out
  for name in "${hostile_names[@]}"; do
    i=$((i + 1))
    parent=$work/names/$i
    mkdir -p "$parent/Base" "$parent/$name"
    walk_lines Base "$name"
    ps_session "$parent/Base" 2
    ps_check "into name $i $(printf %q "$name")" 1 "$into" "$parent/$name" 0
    ps_check "out of name $i $(printf %q "$name")" 2 "$out" "$parent/Base" 0
  done
  [ -z "$(find "$work" -name pwned)" ] || fail "a name was run as a command"
}

# PowerShell off Windows reads a backslash in a path as a separator, and
# matches * and ? in a name against the other names beside it even in a
# literal path. Beside each such sibling stands a folder that PowerShell
# could take for it: the function lands in the sibling or stays and says
# why, and never lands elsewhere.
group_limits() {
  limit "$work/limits/1" back 'back\slash' back/slash
  grep -q backslash "$ps_results/1.err" || fail "backslash: the function did not say why it stayed"
  limit "$work/limits/2" Base '*'
  limit "$work/limits/3" 0 'a?c' abc
  limit "$work/limits/4" 0 'a*' ab
}

# limit PARENT START NAME [DECOY] : from PARENT/START the command names
# the sibling NAME; DECOY is another folder there.
limit() {
  local parent=$1 start=$1/$2 name=$3 what="limit $(printf %q "$3")"
  mkdir -p "$start" "$parent/$name"
  [ -z "${4-}" ] || mkdir -p "$parent/$4"
  ps_session "$start" 1
  grep -qF -- "($name)" "$ps_results/1.out" || fail "$what: the command named another sibling"
  if [ ! -f "$ps_results/1.where" ]; then
    fail "$what: the call did not return: $(cat "$ps_results/stdout")"
  elif cmp -s "$ps_results/1.where" <(printf '%s\n' "$start"); then
    [ -s "$ps_results/1.err" ] || fail "$what: the location stayed without a word"
  elif ! cmp -s "$ps_results/1.where" <(printf '%s\n' "$parent/$name"); then
    fail "$what: the location went to $(cat "$ps_results/1.where")"
  fi
}

# Any argument text shows the usage screen, which passes through unchanged
# and leaves the location; an empty argument is argument text.
group_usage() {
  local u=$work/usage argument
  mkdir -p "$u/Alpha" "$u/Beta"
  for argument in x --help '/?' '' ' ' 'a b' '-x' '$HOME'; do
    (cd "$u/Alpha" && "$program" "$argument" >"$work/usage.expected" </dev/null)
    grep -q '^Tavrel / ' "$work/usage.expected" ||
      fail "usage [$argument]: the command itself printed $(ps_show <"$work/usage.expected")"
    ps_session "$u/Alpha" 1 "$argument"
    ps_check "usage [$argument]" 1 "$work/usage.expected" "$u/Alpha" 0
  done
}

# The error line passes through and the location stays, not in the parent
# where the command ended.
group_error() {
  local e=$work/error
  mkdir -p "$e/Alpha" "$e/.hidden"
  printf 'Error parsing directory list. Oops\r\n' >"$work/error.expected"
  ps_session "$e/.hidden" 1
  ps_check "hidden folder" 1 "$work/error.expected" "$e/.hidden" 0
  ps_session / 1
  ps_check "the root" 1 "$work/error.expected" / 0
}

# with_stand_in OUTPUT STATUS : the next sessions run a test double that
# prints the bytes of OUTPUT, exits with STATUS and writes its arguments,
# each ended by a NUL, to $work/argv.
with_stand_in() {
  printf '%s' "$1" >"$work/stand-in.output"
  cat >"$work/stand-in-bin/tavrel" <<EOF
#!/bin/sh
for argument; do printf '%s\\0' "\$argument"; done >'$work/argv'
cat '$work/stand-in.output'
exit $2
EOF
  chmod +x "$work/stand-in-bin/tavrel"
  ps_bin=$work/stand-in-bin
}

# $LASTEXITCODE is the command's, whatever it printed; a line naming a
# folder that is not there moves nothing and says so; only a whole line
# counts.
group_status() {
  local s=$work/status output
  mkdir -p "$s/Alpha" "$s/Beta"
  : >"$work/empty"
  with_stand_in "" 3
  ps_session "$s/Alpha" 1
  ps_check "status 3, no output" 1 "$work/empty" "$s/Alpha" 3
  with_stand_in "Moving to next directory (Beta)$CR$NL" 5
  ps_session "$s/Alpha" 1
  ps_check "status 5 after a line" 1 "$work/stand-in.output" "$s/Beta" 5
  with_stand_in "Moving to next directory (Missing)$CR$NL" 0
  ps_session "$s/Alpha" 1
  ps_check "sibling missing" 1 "$work/stand-in.output" "$s/Alpha" 0
  grep -q Missing "$ps_results/1.err" || fail "sibling missing: no error names it"
  for output in "Moving to next directory (Beta)$CR${NL}more$CR$NL" \
    "Moving to next directory (Beta)" "Moving to next directory (Beta)$NL" \
    "Moving to next directory ()$CR$NL" "Moving to next directory Beta$CR$NL" \
    "moving to next directory (Beta)$CR$NL"; do
    with_stand_in "$output" 0
    ps_session "$s/Alpha" 1
    ps_check "not the line: $(printf %q "$output")" 1 "$work/stand-in.output" "$s/Alpha" 0
  done
  ps_bin=$work/bin
}

# The arguments reach the command as they were given, one by one: the
# quoting that carries them must survive spaces, quotes and backslashes.
group_arguments() {
  local a=$work/arguments
  mkdir -p "$a/Alpha"
  local -a cases=('' ' ' 'a b' 'a"b' '"' 'a\' 'a\\' 'a\"b' 'a\\"b' '\"' 'a b\' $'tab\t' \
    "it's" '$x' '-x' '--%' 'Жук' '*')
  with_stand_in "" 0
  local argument
  for argument in "${cases[@]}"; do
    ps_session "$a/Alpha" 1 "$argument"
    printf '%s\0' "$argument" >"$work/argv.expected"
    cmp -s "$work/argv" "$work/argv.expected" ||
      fail "argument [$argument] arrived as $(ps_show <"$work/argv")"
  done
  # Several at once, none dropped or merged.
  ps_session "$a/Alpha" 1 'a b' '' 'c"d\' 'e'
  printf '%s\0' 'a b' '' 'c"d\' 'e' >"$work/argv.expected"
  cmp -s "$work/argv" "$work/argv.expected" ||
    fail "four arguments arrived as $(ps_show <"$work/argv")"
  # None at all: none arrive.
  ps_session "$a/Alpha" 1
  [ -f "$work/argv" ] && [ ! -s "$work/argv" ] ||
    fail "no arguments arrived as $(ps_show <"$work/argv")"
  ps_bin=$work/bin
}

# Entered through a symbolic link, the location reaches the sibling of
# the real folder, which the command chose, not a folder of the same name
# beside the link.
group_symlink() {
  local s=$work/symlink
  mkdir -p "$s/real/Alpha" "$s/real/Beta" "$s/real/Gamma" "$s/view/Gamma"
  ln -s ../real/Beta "$s/view/entry"
  ps_session "$s/view/entry" 1
  ps_check "through a link" 1 "$(moving Gamma)" "$s/real/Gamma" 0
}

# Dot-sourcing the file and using the function adds the function and
# nothing else.
group_leaks() {
  local l=$work/leaks
  mkdir -p "$l/Alpha" "$l/Beta"
  ps_names=1
  ps_session "$l/Alpha" 2
  ps_names=
  ps_check "leaks: there" 1 "$(moving Beta)" "$l/Beta" 0
  ps_check "leaks: back" 2 "$(looping Alpha)" "$l/Alpha" 0
  local added
  added=$(LC_ALL=C comm -13 <(LC_ALL=C sort "$ps_results/names.before") \
    <(LC_ALL=C sort "$ps_results/names.after") | tr '\n' ' ')
  [ "$added" = "Function tavrel " ] || fail "leaks: added [$added]"
}

# On a terminal the function shows control characters of the name as ?,
# and no control byte of the name reaches the screen; it still moves into
# the exact folder. Through a pipe the same name comes out exact (names).
group_terminal() {
  local t=$work/terminal name
  # ESC ] 0 ; title BEL, ESC [ 31m, a C1 CSI (U+009B), DEL and a tab.
  name=$'b\e]0;PWNED\a\e[31mred\xc2\x9b2J\x7fx\ty'
  mkdir -p "$t/Alpha" "$t/$name"
  ps_session_terminal "$t/Alpha" 1
  ps_check_where "on a terminal" 1 "$t/$name"
  local screen=$ps_results/screen
  grep -qaF 'Moving to next directory (b?]0;PWNED??[31mred?2J?x?y)' "$screen" ||
    fail "on a terminal: the line is not shown with ? for each control character: $(ps_show <"$screen")"
  local raw
  for raw in $'\a' $'\e]0;PWNED' $'\e[31m' $'\xc2\x9b' $'\x7f' $'\ty'; do
    grep -qaF -- "$raw" "$screen" && fail "on a terminal: $(printf %q "$raw") reached the screen"
  done
  # The same name through a pipe: exact.
  ps_session "$t/Alpha" 1
  ps_check "through a pipe" 1 "$(moving "$name")" "$t/$name" 0
}

for group in $groups; do
  "group_$group"
done
finish
