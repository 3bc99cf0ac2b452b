# Tavrel shell integration for tcsh.
#
# tcsh has no functions: an alias sources this file. Add this line to
# ~/.tcshrc:
#   alias tavrel 'source /usr/share/tavrel/tavrel.csh tavrel \!*'
# The word tavrel before the arguments keeps the shell's own argv out when
# there are none.
#
# A program cannot change the directory of the shell that started it, so
# this does it for the command: it runs the installed tavrel with the
# arguments as typed, prints its output unchanged and, when the command
# has moved to a sibling directory, moves the shell into the same sibling.
# The name is read from the command's line; the clipboard is left alone.
# The status is the command's, or that of the change of directory when
# that fails. On a terminal each control character of the name is shown
# as ?, so that a name cannot drive the terminal; to a file or a pipe the
# output goes unchanged.
#
# tcsh's back-quotes split a command's output and drop its line ends, and a
# name may hold any byte but / and NUL, so sh reads the output from a file
# and writes the sibling's path back as a tcsh assignment: in single
# quotes, each ' and ! outside them after a backslash, each line end inside
# them after a backslash. Commands that a user may have aliased are
# quoted.

set tavrel_status = 1
set tavrel_work = "`\mktemp -d`"
if ( $status == 0 ) then
  # tcsh drops empty words from a list it expands, so the arguments go to
  # the program one by one, as NUL-ended strings through xargs, which runs
  # it from PATH, never this alias.
  set tavrel_index = 2
  : > "$tavrel_work/arguments"
  while ( $tavrel_index <= $#argv )
    \printf "%s\0" "$argv[$tavrel_index]" >> "$tavrel_work/arguments"
    @ tavrel_index++
  end
  \xargs -0 /bin/sh -c '"$@" >"$0/output"; echo $? >"$0/status"' "$tavrel_work" tavrel \
    < "$tavrel_work/arguments"
  if ( -e "$tavrel_work/status" ) set tavrel_status = "`\cat "$tavrel_work/status"`"
  /bin/sh -c '\
    export LC_ALL=C\
    work=$1\
    output=$(cat "$work/output"; printf x)\
    output=${output%x}\
    cr=$(printf "\r")\
    nl=$(printf "\nx")\
    nl=${nl%x}\
    end=")$cr$nl"\
    case $output in\
      "Moving to next directory ("?*"$end") prefix="Moving to next directory (" ;;\
      "Looping back to start ("?*"$end") prefix="Looping back to start (" ;;\
      *) printf "%s" "$output"; exit 0 ;;\
    esac\
    name=${output#"$prefix"}\
    name=${name%"$end"}\
    # On a terminal the C0 controls, DEL and C1 controls (C2 80 to C2 9F)\
    # of the name are shown as ?, one for each character.\
    if [ -t 1 ]; then\
      shown=$(printf "%s" "$name" | tr "\000-\037\177" "?" |\
        sed "s/$(printf "\302")[$(printf "\200")-$(printf "\237")]/?/g")\
      printf "%s%s%s" "$prefix" "$shown" "$end"\
    else\
      printf "%s" "$output"\
    fi\
    # The command went up from its physical directory: the sibling is found\
    # from the physical parent.\
    parent=$(cd -P .. && pwd -P) || exit 0\
    rest=${parent%/}/$name\
    quote=$(printf "\047")\
    bang=$(printf "\041")\
    slash=$(printf "\134")\
    quoted=$quote\
    while [ -n "$rest" ]; do\
      char=${rest%"${rest#?}"}\
      rest=${rest#?}\
      case $char in\
        "$quote") quoted=$quoted$quote$slash$quote$quote ;;\
        "$bang") quoted=$quoted$quote$slash$bang$quote ;;\
        "$nl") quoted=$quoted$slash$nl ;;\
        *) quoted=$quoted$char ;;\
      esac\
    done\
    printf "set tavrel_target = %s%s\n" "$quoted" "$quote" >"$work/target.csh"\
  ' tavrel "$tavrel_work"
  if ( -e "$tavrel_work/target.csh" ) source "$tavrel_work/target.csh"
  /bin/rm -rf "$tavrel_work"
endif
# argv is the sourced file's own and comes back as it was, even when cd
# fails and stops this file: it carries the path and the status past the
# unset, so that no variable is left behind. The last command's status is
# the one the alias leaves, so the file ends on it, outside any block.
if ( $?tavrel_target ) then
  set argv = ( $tavrel_status $tavrel_target:q )
else
  set argv = ( $tavrel_status )
endif
unset tavrel_work tavrel_status tavrel_target tavrel_index
# A one-line if would expand $argv[2] even when there is none. chdir is
# cd under the name that users do not alias (a quoted \cd is no builtin).
if ( $#argv == 2 ) then
  chdir $argv[2]:q
endif
( exit $argv[1] )
