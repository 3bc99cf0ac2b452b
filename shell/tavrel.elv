# Tavrel shell integration for elvish.
#
# Add this line to ~/.config/elvish/rc.elv:
#   var tavrel~ = (eval (slurp < /usr/share/tavrel/tavrel.elv))
#
# A program cannot change the directory of the shell that started it, so
# this file puts out one function that does it for the command: it runs
# the installed tavrel with the arguments as typed, prints its output
# unchanged and, when the command has moved to a sibling directory, moves
# the shell into the same sibling. The name is read from the command's
# line; the clipboard is left alone. It fails as the command failed, or as
# the change of directory failed. On a terminal each control character of
# the name is shown as ?, so that a name cannot drive the terminal; to a
# file or a pipe the output goes unchanged.

use builtin
use re
use str

put {|@args|
  # The output is kept whether the command succeeds or fails.
  var failure = $nil
  var output = (try { e:tavrel $@args } catch e { set failure = $e } | slurp)

  # The whole output is the line: a name may hold line ends of its own.
  var prefix = $nil
  var name = ''
  for p ['Moving to next directory (' 'Looping back to start ('] {
    if (and (str:has-prefix $output $p) (str:has-suffix $output ")\r\n")) {
      set prefix = $p
      set name = (str:trim-suffix (str:trim-prefix $output $p) ")\r\n")
    }
  }
  var moved = (and (not-eq $prefix $nil) (not-eq $name ''))

  # Like the command itself, a failed write does not stop the move. On a
  # terminal the name's C0 controls, DEL and C1 controls are shown as ?,
  # one for each character.
  var terminal = $true
  try { e:test -t 1 } catch { set terminal = $false }
  try {
    if (and $moved $terminal) {
      print $prefix(re:replace '[\x00-\x1f\x7f-\x{9f}]' '?' $name)")\r\n"
    } else {
      print $output
    }
  } catch { }

  # elvish's cd goes straight to the system, which resolves ".."
  # physically: a folder entered through a symbolic link still reaches the
  # sibling the command chose. The builtin one, even where rc.elv defined a
  # function cd before loading this.
  if $moved {
    builtin:cd ../$name
  }
  if (not-eq $failure $nil) {
    fail $failure
  }
}
