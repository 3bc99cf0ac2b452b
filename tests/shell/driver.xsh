# Uses the alias as a user's xonsh would: sources the integration file,
# enters the start folder and calls tavrel TAVREL_TEST_STEPS times with the
# driver's arguments, recording after each call what it printed, its
# status and where the shell is. Errors go where the shell's own go: xonsh
# 0.13 can fail on a callable alias whose stderr goes to a file of its
# own. With TAVREL_TEST_TERMINAL set the output goes to the terminal
# instead of a file, with TAVREL_TEST_PIPE through a pipe; with
# TAVREL_TEST_NAMES set the shell's names are listed before the
# integration file and after the calls.
import os as _os
import subprocess as _subprocess

_results = $TAVREL_TEST_RESULTS
_arguments = $ARGS[1:]


def _names():
    listed = ["variable " + n for n in globals() if not n.startswith("_")]
    listed += ["alias " + n for n in aliases]
    return "".join(n + "\n" for n in sorted(listed))


cd $TAVREL_TEST_START
if "TAVREL_TEST_NAMES" in ${...}:
    with open(_results + "/names.before", "w") as _file:
        _file.write(_names())
source $TAVREL_TEST_INTEGRATION
for _step in range(1, int($TAVREL_TEST_STEPS) + 1):
    _record = f"{_results}/{_step}"
    if "TAVREL_TEST_TERMINAL" in ${...}:
        _call = ![tavrel @(_arguments)]
    elif "TAVREL_TEST_PIPE" in ${...}:
        _call = ![tavrel @(_arguments) | cat >@(_record + ".out")]
    else:
        _call = ![tavrel @(_arguments) >@(_record + ".out")]
    with open(_record + ".status", "w") as _file:
        _file.write(f"{_call.returncode}\n")
    with open(_record + ".pwd", "wb") as _file:
        _file.write(_os.fsencode($PWD) + b"\n")
    with open(_record + ".physical", "wb") as _file:
        _file.write(_subprocess.run(["/bin/pwd", "-P"], stdout=_subprocess.PIPE).stdout)
if "TAVREL_TEST_NAMES" in ${...}:
    with open(_results + "/names.after", "w") as _file:
        _file.write(_names())
