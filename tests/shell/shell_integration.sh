#!/bin/bash
# The shell function against a real command on real trees:
#   shell_integration.sh SHELL PROGRAM SHELL_FILES [GROUP...]
# SHELL is bash, zsh, dash, fish, elvish, xonsh or tcsh; PROGRAM the
# tavrel to run; SHELL_FILES the folder that holds the shell's integration
# file (tavrel.sh, .fish, .elv, .xsh or .csh). GROUPs pick the cases (walk,
# symlink, names, usage, error, status, strict, leaks, clipboard,
# terminal); all by default.
# shellcheck disable=SC1003,SC2016 # names and arguments are literal text
set -u
shell=$1
program=$2
shell_files=$(cd "$3" && pwd -P)
shift 3
groups=${*:-walk symlink names usage error status strict leaks clipboard terminal}
here=$(cd "$(dirname "$0")" && pwd -P)
failures=0
passes=0

fail() {
  echo "FAIL [$shell]: $*" >&2
  failures=$((failures + 1))
}

if ! command -v "$shell" >/dev/null 2>&1; then
  echo "FAIL: $shell is not installed" >&2
  exit 1
fi
if [ ! -x "$program" ]; then
  echo "FAIL: $program is not an executable" >&2
  exit 1
fi

work=$(mktemp -d)
x_server=
trap '[ -z "$x_server" ] || kill "$x_server" 2>/dev/null; rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)

# The function finds the command as "tavrel" on PATH, like an installed one.
mkdir "$work/bin" "$work/stand-in-bin" "$work/home"
ln -s "$(cd "$(dirname "$program")" && pwd -P)/$(basename "$program")" "$work/bin/tavrel"
install -m 755 "$here/stand_in_tavrel.sh" "$work/stand-in-bin/tavrel"

case $shell in
  fish) integration=$shell_files/tavrel.fish ;;
  elvish) integration=$shell_files/tavrel.elv ;;
  xonsh) integration=$shell_files/tavrel.xsh ;;
  tcsh) integration=$shell_files/tavrel.csh ;;
  *) integration=$shell_files/tavrel.sh ;;
esac

# The options a strict script or a user's zsh set; the function must work
# under them.
case $shell in
  bash) strict_options='set -eu -o pipefail; shopt -s inherit_errexit nullglob failglob' ;;
  zsh) strict_options='set -eu; setopt glob_subst sh_word_split ksh_arrays extended_glob rc_quotes' ;;
  *) strict_options='set -eu' ;;
esac

CR=$'\r'
NL=$'\n'
mode=plain
output=file
bin=$work/bin
names_wanted=
declare -a extra_env=()

# session START STEPS [ARGUMENT...] : runs a new shell in START that calls
# tavrel STEPS times; the records of call N are $results/N.*, and the
# shell's own exit code is $session_code. With output=terminal the calls
# print to a pseudo-terminal, whose raw bytes are $results/terminal; with
# output=pipe, through a pipe into $results/N.out.
session() {
  local start=$1 steps=$2 strict=
  shift 2
  [ "$mode" = strict ] && strict=1
  results=$work/results
  rm -rf "$results"
  mkdir "$results"
  local -a environment=(env -i "PATH=$bin:/usr/bin:/bin" "HOME=$work/home" LC_ALL=C.UTF-8
    "TAVREL_TEST_RESULTS=$results" "TAVREL_TEST_START=$start" "TAVREL_TEST_STEPS=$steps"
    "TAVREL_TEST_INTEGRATION=$integration" ${names_wanted:+TAVREL_TEST_NAMES=1}
    ${strict:+TAVREL_TEST_CD_FUNCTION=1}
    "${extra_env[@]}")
  local -a command
  case $shell in
    fish) command=(fish --no-config "$here/driver.fish" "$@") ;;
    elvish) command=(elvish -norc "$here/driver.elv" "$@") ;;
    # xonsh's and tcsh's drivers leave errors where the shell's own go.
    xonsh) command=(sh -c 'exec xonsh --no-rc "$@" 2>"$TAVREL_TEST_RESULTS/1.err"' xonsh
      "$here/driver.xsh" "$@") ;;
    # tcsh's errors, those of cd among them, go where its own go. The
    # arguments come in single quotes, each ' as '\'', for its eval.
    tcsh)
      local argument quoted=
      for argument in "$@"; do
        quoted+="'${argument//\'/\'\\\'\'}' "
      done
      environment+=("TAVREL_TEST_ARGUMENTS=$quoted")
      command=(sh -c 'exec tcsh -f "$@" 2>"$TAVREL_TEST_RESULTS/1.err"' tcsh "$here/driver.csh")
      ;;
    *)
      local options=
      [ -n "$strict" ] && options=$strict_options
      command=("$shell" -c "$options"'
        . "$TAVREL_TEST_DRIVER"' tavrel-test "$@")
      ;;
  esac
  case $output in
    terminal)
      # No output processing: the bytes written are the bytes recorded.
      printf '#!/bin/bash\nstty -opost\nexec %s\n' "$(printf '%q ' "${command[@]}")" \
        >"$work/on-terminal"
      chmod +x "$work/on-terminal"
      "${environment[@]}" TAVREL_TEST_TERMINAL=1 script -qfec "$work/on-terminal" /dev/null \
        </dev/null >"$results/terminal"
      ;;
    pipe) "${environment[@]}" TAVREL_TEST_PIPE=1 "${command[@]}" </dev/null ;;
    *) "${environment[@]}" "${command[@]}" </dev/null ;;
  esac
  session_code=$?
}
# The driver's path reaches the shell through its environment as well.
export TAVREL_TEST_DRIVER=$here/driver.sh
extra_env+=("TAVREL_TEST_DRIVER=$TAVREL_TEST_DRIVER")

show() { od -An -c | tr -s ' \n' ' ' | head -c 400; }

# check_step WHAT N OUTPUT_FILE DIRECTORY STATUS : call N printed exactly
# the bytes of OUTPUT_FILE (not looked at on a terminal), returned STATUS
# and left the shell in DIRECTORY (a physical path, which $PWD must show as
# well). STATUS "nonzero" stands for any failure.
check_step() {
  local what=$1 n=$2 expected_output=$3 directory=$4 status=$5
  local before=$failures
  if [ ! -f "$results/$n.status" ]; then
    # A strict shell ends with the status of a failing call; tcsh ends a
    # script at a failed cd, as it does at its own.
    if { [ "$mode" = strict ] || [ "$shell" = tcsh ]; } && [ "$status" != 0 ] && [ "$session_code" -ne 0 ] &&
      { [ "$status" = nonzero ] || [ "$session_code" -eq "$status" ]; }; then
      cmp -s "$results/$n.out" "$expected_output" 2>/dev/null || fail "$what: printed $(show <"$results/$n.out")"
      [ "$failures" -eq "$before" ] && passes=$((passes + 1))
      return
    fi
    fail "$what: call $n did not return (shell exit code $session_code): $(cat "$results/"*.err 2>/dev/null)"
    return
  fi
  [ "$output" = terminal ] || cmp -s "$results/$n.out" "$expected_output" ||
    fail "$what: call $n printed $(show <"$results/$n.out"), wanted $(show <"$expected_output")"
  local returned
  returned=$(cat "$results/$n.status")
  [ "$returned" = "$status" ] || { [ "$status" = nonzero ] && [ "$returned" -ne 0 ]; } ||
    fail "$what: call $n returned $returned, wanted $status; $(cat "$results/$n.err")"
  printf '%s\n' "$directory" >"$work/directory"
  cmp -s "$results/$n.physical" "$work/directory" ||
    fail "$what: after call $n the shell is in $(show <"$results/$n.physical"), wanted $(show <"$work/directory")"
  cmp -s "$results/$n.pwd" "$work/directory" ||
    fail "$what: after call $n \$PWD is $(show <"$results/$n.pwd"), wanted $(show <"$work/directory")"
  [ "$failures" -eq "$before" ] && passes=$((passes + 1))
}

. "$here/../support/expected_lines.sh"

# Three siblings among a file and a hidden folder: the walk goes through
# all three in one shell and wraps round to the first.
group_walk() {
  local t=$work/three
  mkdir -p "$t/Alpha" "$t/Beta" "$t/Gamma" "$t/.hidden"
  touch "$t/Aardvark.txt" "$t/Beta2"
  session "$t/Alpha" 3
  check_step "walk to Beta" 1 "$(moving Beta)" "$t/Beta" 0
  check_step "walk to Gamma" 2 "$(moving Gamma)" "$t/Gamma" 0
  check_step "wrap to Alpha" 3 "$(looping Alpha)" "$t/Alpha" 0
  # The only sibling: back into itself.
  mkdir -p "$work/solo/Only"
  session "$work/solo/Only" 1
  check_step "only sibling" 1 "$(looping Only)" "$work/solo/Only" 0
}

# Entered through a symbolic link, the shell reaches the sibling of the
# real folder, not a folder of the same name beside the link.
group_symlink() {
  local s=$work/symlink
  mkdir -p "$s/real/Alpha" "$s/real/Beta" "$s/real/Gamma" "$s/view/Gamma"
  ln -s ../real/Beta "$s/view/entry"
  session "$s/view/entry" 2
  check_step "through a link" 1 "$(moving Gamma)" "$s/real/Gamma" 0
  check_step "on from there" 2 "$(looping Alpha)" "$s/real/Alpha" 0
}

# Names that break quoting, word splitting, globbing, option parsing,
# printf formats or line handling, each walked into and out of beside a
# plain sibling.
hostile_names=(
  'My Folder' ' lead' 'trail ' $'tab\there' "it's" '"quoted"' "'''"
  '$HOME' '$(touch pwned)' '`touch pwned`' '${x?}' '-' '--' '-P' '-rf'
  '*' '?' '[ab]' '~' '~root' '!' 'a;b&c|d' '<in>' '\' 'back\slash' '\n'
  '%s%n%%' 'x)' '(' ')' ')(' 'a b)' 'Äpfel' '日本' $'\xf0\x9f\x93\x81'
  $'\xff\xfe' $'caf\xe9' $'\xef\x9b\xbf' $'line\nbreak' $'tail\n' $'\nhead'
  $'car\rriage' $'cr\r' $')\r\n' $'x)\r\nMoving to next directory (y'
  $'\x01' $'\x1b[31mred' $'b\e]0;PWNED\a\e[31mred' $'c1 \xc2\x9b2J' $'del\x7f' '-x'
  '!bang' '$HOME x'
)
group_names() {
  local i=0 name parent base
  for name in "${hostile_names[@]}"; do
    i=$((i + 1))
    parent=$work/names/$i
    base=Base
    mkdir -p "$parent/$base" "$parent/$name"
    local into out
    walk_lines "$base" "$name"
    session "$parent/$base" 2
    check_step "into name $i $(printf %q "$name")" 1 "$into" "$parent/$name" 0
    check_step "out of name $i $(printf %q "$name")" 2 "$out" "$parent/$base" 0
  done
  [ -z "$(find "$work" -name pwned)" ] || fail "a name was run as a command"
}

# Any argument text shows the usage screen, which passes through unchanged
# and leaves the shell where it was; an empty argument is argument text.
group_usage() {
  local u=$work/usage argument
  mkdir -p "$u/Alpha" "$u/Beta"
  for argument in x --help '/?' '' ' ' 'a b' '-P' '$HOME'; do
    (cd "$u/Alpha" && "$program" "$argument" >"$work/usage.expected" </dev/null)
    if ! grep -q '^Tavrel / ' "$work/usage.expected"; then
      fail "usage [$argument]: the command itself printed $(show <"$work/usage.expected")"
      continue
    fi
    session "$u/Alpha" 1 "$argument"
    check_step "usage [$argument]" 1 "$work/usage.expected" "$u/Alpha" 0
  done
  (cd "$u/Alpha" && "$program" one two >"$work/usage.expected" </dev/null)
  session "$u/Alpha" 1 one two
  check_step "usage [one two]" 1 "$work/usage.expected" "$u/Alpha" 0
}

# The error line passes through and the shell stays where it was, not in
# the parent where the command ended.
group_error() {
  local e=$work/error
  mkdir -p "$e/Alpha" "$e/.hidden"
  printf 'Error parsing directory list. Oops\r\n' >"$work/error.expected"
  session "$e/.hidden" 1
  check_step "hidden folder" 1 "$work/error.expected" "$e/.hidden" 0
  session / 1
  check_step "the root" 1 "$work/error.expected" / 0
}

# with_stand_in OUTPUT STATUS : the next sessions run the test double,
# which prints the bytes of OUTPUT and exits with STATUS.
with_stand_in() {
  printf '%s' "$1" >"$work/stand-in.output"
  bin=$work/stand-in-bin
  extra_env=("TAVREL_TEST_DRIVER=$TAVREL_TEST_DRIVER"
    "TAVREL_STAND_IN_OUTPUT=$work/stand-in.output" "TAVREL_STAND_IN_STATUS=$2")
}
reset_session() {
  bin=$work/bin
  extra_env=("TAVREL_TEST_DRIVER=$TAVREL_TEST_DRIVER")
}

# The function's status is the command's, or that of a failed cd.
group_status() {
  local s=$work/status
  mkdir -p "$s/Alpha" "$s/Beta"
  : >"$work/empty"
  with_stand_in "" 3
  session "$s/Alpha" 1
  check_step "command status 3, no output" 1 "$work/empty" "$s/Alpha" 3
  with_stand_in "Moving to next directory (Beta)$CR$NL" 5
  session "$s/Alpha" 1
  check_step "command status 5 after a line" 1 "$work/stand-in.output" "$s/Beta" 5
  # A line naming a folder that is not there: cd fails and says so.
  with_stand_in "Moving to next directory (Missing)$CR$NL" 0
  session "$s/Alpha" 1
  check_step "sibling missing" 1 "$work/stand-in.output" "$s/Alpha" nonzero
  if [ -f "$results/1.err" ] && ! grep -q Missing "$results/1.err"; then
    fail "sibling missing: cd said nothing about it"
  fi
  # Only a whole line counts: text after it, or no line end, moves nothing.
  local output
  for output in "Moving to next directory (Beta)$CR${NL}more$CR$NL" \
    "Moving to next directory (Beta)" "Moving to next directory (Beta)$NL" \
    "Moving to next directory ()$CR$NL" "Moving to next directory Beta$CR$NL"; do
    with_stand_in "$output" 0
    session "$s/Alpha" 1
    check_step "not the line: $(printf %q "$output")" 1 "$work/stand-in.output" "$s/Alpha" 0
  done
  reset_session
}

# The same cases in a shell run with set -e and set -u, and where a
# function named cd has been defined.
group_strict() {
  case $shell in fish | elvish | xonsh | tcsh) return ;; esac
  mode=strict
  group_walk
  group_symlink
  group_names
  group_usage
  group_error
  group_status
  mode=plain
}

# Sourcing the file and using the function adds the function and nothing
# else: no variable, alias or helper function.
group_leaks() {
  # elvish's line assigns its one variable itself; the file's own names
  # stay in the namespace of its eval.
  [ "$shell" = elvish ] && return
  local l=$work/leaks
  mkdir -p "$l/Alpha" "$l/Beta"
  names_wanted=1
  session "$l/Alpha" 2
  names_wanted=
  check_step "leaks: there" 1 "$(moving Beta)" "$l/Beta" 0
  check_step "leaks: back" 2 "$(looping Alpha)" "$l/Alpha" 0
  # dash has no way to list its functions: only its variables are compared.
  # tcsh lists its variables and aliases by name alone.
  local added wanted="function tavrel "
  case $shell in
    dash) wanted= ;;
    xonsh) wanted="alias tavrel " ;;
    tcsh) wanted="tavrel " ;;
  esac
  added=$(LC_ALL=C comm -13 "$results/names.before" "$results/names.after" | tr '\n' ' ')
  [ "$added" = "$wanted" ] || fail "leaks: added [$added], wanted [$wanted]"
  [ -s "$results/names.before" ] || fail "leaks: no names listed"
}

# With a desktop session the command hands its text to a clipboard tool,
# which stays in the background to serve it: the function must still
# return at once and move, and leave the clipboard to the command.
group_clipboard() {
  local tool
  for tool in Xvfb xclip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      fail "clipboard: $tool is not installed"
      return
    fi
  done
  local c=$work/clipboard
  mkdir -p "$c/Alpha" "$c/Beta"
  Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  x_server=$!
  local tries=0
  while [ ! -s "$work/display" ] && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ ! -s "$work/display" ]; then
    fail "clipboard: Xvfb did not start"
    return
  fi
  local display
  display=:$(head -n 1 "$work/display")
  extra_env+=("DISPLAY=$display")
  session "$c/Alpha" 1
  check_step "with a clipboard tool" 1 "$(moving Beta)" "$c/Beta" 0
  local pasted
  pasted=$(DISPLAY=$display timeout 10 xclip -selection clipboard -o 2>&1)
  [ "$pasted" = "cd -P '../Beta'" ] || fail "clipboard: holds [$pasted]"
  reset_session
  kill "$x_server"
  wait "$x_server" 2>/dev/null
  x_server=
}

# Each name beside Base, with what a terminal must show of it: every
# control character (C0, DEL, C1 in UTF-8) as ?, all else as it is.
terminal_names=(
  $'b\e]0;PWNED\a\e[31mred' 'b?]0;PWNED??[31mred'
  $'c1 \xc2\x9b2J' 'c1 ?2J'
  $'del\x7f' 'del?'
  $'line\nbreak\rcr\r\n' 'line?break?cr??'
  $'\x01\x1f x' '?? x'
  $'nb\xc2\xa0sp\xc2\x9f \xff' $'nb\xc2\xa0sp? \xff'
)
# On a terminal the function shows the name that way and still enters the
# exact folder; through a pipe every byte of the name comes out as it is
# (where the shell moves then is not looked at: sh runs a function in a
# pipeline in a subshell).
group_terminal() {
  if ! command -v script >/dev/null 2>&1; then
    fail "terminal: script is not installed"
    return
  fi
  local i name shown parent into out
  for ((i = 0; i < ${#terminal_names[@]}; i += 2)); do
    name=${terminal_names[i]} shown=${terminal_names[i + 1]}
    parent=$work/terminal/$i
    mkdir -p "$parent/Base" "$parent/$name"
    if sorts_before Base "$name"; then
      into=$(moving "$name") out=$(looping Base)
      printf 'Moving to next directory (%s)\r\nLooping back to start (Base)\r\n' "$shown" \
        >"$work/screen"
    else
      into=$(looping "$name") out=$(moving Base)
      printf 'Looping back to start (%s)\r\nMoving to next directory (Base)\r\n' "$shown" \
        >"$work/screen"
    fi
    output=pipe
    session "$parent/Base" 1
    cmp -s "$results/1.out" "$into" ||
      fail "pipe $(printf %q "$name"): printed $(show <"$results/1.out"), wanted $(show <"$into")"
    output=terminal
    session "$parent/Base" 2
    check_step "terminal: into $(printf %q "$name")" 1 "$into" "$parent/$name" 0
    check_step "terminal: out of $(printf %q "$name")" 2 "$out" "$parent/Base" 0
    output=file
    cmp -s "$results/terminal" "$work/screen" ||
      fail "terminal $(printf %q "$name"): showed $(show <"$results/terminal"), wanted $(show <"$work/screen")"
    # Whatever the screen shows, no control byte but the line ends' CR LF.
    if LC_ALL=C sed 's/\r$//' "$results/terminal" | LC_ALL=C grep -q '[[:cntrl:]]' ||
      LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$results/terminal"; then
      fail "terminal $(printf %q "$name"): a control byte reached the terminal"
    fi
  done
  prompt_session
}

# Typed at the shell's prompt, where xonsh gives the alias's thread a
# stand-in for sys.stdout and tcsh substitutes history, tavrel still shows
# the name safely and enters it. A shell may drop what is typed ahead
# while it sets up the terminal, so each line is typed once its prompt
# (READY>, set by the first line, which is typed again until it shows) is
# there.
prompt_session() {
  local p=$work/prompt name=$'!b\e]0;PWNED\a\e[31mred $HOME' shown='!b?]0;PWNED??[31mred $HOME'
  local start setup
  case $shell in
    xonsh)
      start="xonsh --no-rc -i --shell-type=readline"
      setup="\$TITLE = ''; \$PROMPT = 'RE' 'ADY> '; source '$integration'" ;;
    tcsh)
      start="tcsh -f -i"
      setup="set prompt = 'RE''ADY> '; alias tavrel 'source $integration tavrel \\!*'" ;;
    elvish)
      start="elvish -norc"
      setup="set edit:prompt = { put RE'ADY> ' }; set edit:rprompt = { }; var tavrel~ = (eval (slurp < '$integration'))" ;;
    *) return ;;
  esac
  mkdir -p "$p/Base" "$p/$name"
  rm -f "$work/prompt.where" "$work/prompt.in"
  mkfifo "$work/prompt.in"
  (cd "$p/Base" && exec env -i "PATH=$bin:/usr/bin:/bin" "HOME=$work/home" LC_ALL=C.UTF-8 TERM=dumb \
    timeout 120 script -qfec "stty -opost; exec $start" /dev/null) \
    <"$work/prompt.in" >"$work/prompt.out" 2>&1 &
  local typing
  exec {typing}>"$work/prompt.in"
  # A shell that ends early leaves the pipe without a reader: typing into
  # it then fails, and the checks below show what the terminal got.
  trap '' PIPE
  prompts() { LC_ALL=C grep -aoF 'READY> ' "$work/prompt.out" | wc -l; }
  # type_line LINE [AGAIN] : types LINE, again each second with AGAIN,
  # until one more prompt shows; at most a minute.
  type_line() {
    local seen tries=0
    seen=$(prompts)
    printf '%s\n' "$1" >&"$typing" 2>/dev/null
    while [ "$(prompts)" -le "$seen" ] && [ "$tries" -lt 600 ]; do
      sleep 0.1
      tries=$((tries + 1))
      [ -n "${2-}" ] && [ $((tries % 10)) -eq 0 ] && printf '%s\n' "$1" >&"$typing" 2>/dev/null
    done
  }
  type_line "$setup" again
  type_line tavrel
  type_line "/bin/pwd -P >'$work/prompt.where'"
  printf 'exit\n' >&"$typing" 2>/dev/null
  exec {typing}>&-
  wait
  trap - PIPE
  grep -aqF "Looping back to start ($shown)" "$work/prompt.out" ||
    fail "at the prompt: the line is not on the terminal: $(show <"$work/prompt.out")"
  LC_ALL=C grep -aqF $'PWNED\a' "$work/prompt.out" && fail "at the prompt: the name reached the terminal as it is"
  printf '%s\n' "$p/$name" >"$work/directory"
  cmp -s "$work/prompt.where" "$work/directory" ||
    fail "at the prompt: the shell is in $(show <"$work/prompt.where" 2>&1)"
}

for group in $groups; do
  "group_$group"
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
