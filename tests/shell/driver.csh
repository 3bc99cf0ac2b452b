# Uses the alias as a user's tcsh would: defines it with the line from
# ~/.tcshrc, enters the start folder and calls tavrel TAVREL_TEST_STEPS
# times with the arguments in TAVREL_TEST_ARGUMENTS, recording after each call what it
# printed, its status and where the shell is. tcsh cannot send a builtin's
# errors apart from its output: they go where the shell's own go. With
# TAVREL_TEST_TERMINAL set the output goes to the terminal instead of a
# file, with TAVREL_TEST_PIPE through a pipe; with TAVREL_TEST_NAMES set
# the shell's variables and aliases are listed before the integration file
# and after the calls.
set results = $TAVREL_TEST_RESULTS:q
set step = 0
set code = 0
cd $TAVREL_TEST_START:q
# Users alias cd to show where they are; the alias must not stand in the way.
alias cd 'echo "an alias named cd ran" > /dev/stderr; ( exit 97 )'
if ( $?TAVREL_TEST_NAMES ) then
  ( set; echo; alias ) | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]].*/\1/p' | sort -u > $results:q/names.before
endif
alias tavrel 'source $TAVREL_TEST_INTEGRATION:q tavrel \!*'
while ( $step < $TAVREL_TEST_STEPS )
  @ step++
  # The arguments come quoted for tcsh in TAVREL_TEST_ARGUMENTS, as tcsh
  # drops empty words from $argv:q. The status is taken in each branch:
  # else and endif reset it.
  if ( $?TAVREL_TEST_TERMINAL ) then
    eval "tavrel $TAVREL_TEST_ARGUMENTS"
    set code = $status
  else if ( $?TAVREL_TEST_PIPE ) then
    eval "tavrel $TAVREL_TEST_ARGUMENTS | cat > $results/$step.out"
    set code = $status
  else
    eval "tavrel $TAVREL_TEST_ARGUMENTS > $results/$step.out"
    set code = $status
  endif
  echo $code > $results:q/$step.status
  printf '%s\n' $cwd:q > $results:q/$step.pwd
  /bin/pwd -P > $results:q/$step.physical
end
if ( $?TAVREL_TEST_NAMES ) then
  ( set; echo; alias ) | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]].*/\1/p' | sort -u > $results:q/names.after
endif
