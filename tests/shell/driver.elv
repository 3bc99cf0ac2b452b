# Uses the function as a user's elvish would: loads it with the line from
# rc.elv, enters the start folder and calls tavrel TAVREL_TEST_STEPS times
# with the driver's arguments, recording after each call what it printed,
# its status and where the shell is. With TAVREL_TEST_TERMINAL set the
# output goes to the terminal instead of a file, with TAVREL_TEST_PIPE
# through a pipe.
var results = $E:TAVREL_TEST_RESULTS
cd $E:TAVREL_TEST_START
# A function named cd, defined before the line, must not stand in the way.
fn cd {|@a| fail 'a function named cd ran' }
var tavrel~ = (eval (slurp < $E:TAVREL_TEST_INTEGRATION))
for step [(range 1 (+ $E:TAVREL_TEST_STEPS 1))] {
  var record = $results/$step
  var code = 0
  try {
    if (has-env TAVREL_TEST_TERMINAL) {
      tavrel $@args 2>$record.err
    } elif (has-env TAVREL_TEST_PIPE) {
      tavrel $@args 2>$record.err | e:cat >$record.out
    } else {
      tavrel $@args >$record.out 2>$record.err
    }
  } catch e {
    # A command's exit carries its status; any other failure counts as 1.
    set code = 1
    try { set code = $e[reason][exit-status] } catch { }
    echo $e >>$record.err
  }
  echo $code >$record.status
  echo $pwd >$record.pwd
  e:/bin/pwd -P >$record.physical
}
