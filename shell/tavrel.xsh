# Tavrel shell integration for xonsh.
#
# Source this file from ~/.xonshrc:
#   source /usr/share/tavrel/tavrel.xsh
#
# A program cannot change the directory of the shell that started it, so
# this defines one alias, tavrel, that does it for the command: it runs
# the installed tavrel with the arguments as typed, prints its output
# unchanged and, when the command has moved to a sibling directory, moves
# the shell into the same sibling. The name is read from the command's
# line; the clipboard is left alone. Its status is the command's, or that
# of the change of directory when that fails. On a terminal each control
# character of the name is shown as ?, so that a name cannot drive the
# terminal; to a file or a pipe the output goes unchanged.


def _tavrel_define():
    import os
    import re
    import shutil
    import subprocess
    import sys

    from xonsh.dirstack import cd

    # The whole output is the line: a name may hold line ends of its own.
    line = re.compile(
        rb"\A((?:Moving to next directory|Looping back to start) \()(.+)\)\r\n\Z", re.S
    )
    # C0 controls and DEL, and the C1 controls in UTF-8 (C2 80 to C2 9F).
    control = re.compile(rb"[\x00-\x1f\x7f]|\xc2[\x80-\x9f]")

    def to_terminal(spec):
        # xonsh hands the alias a pipe of its own and copies from it, and
        # its sys.stdout stands for that pipe in the alias's thread, so
        # where the output lands is read from the command's redirection:
        # none (the shell's own standard output, descriptor 1), or a file
        # the user named, at the end of the pipeline and not captured.
        if spec is None:
            return False
        if not spec.last_in_pipeline or spec.captured not in ("hiddenobject", False):
            return False
        target = spec.stdout
        if target is not None and isinstance(getattr(target, "name", None), str):
            return target.isatty()
        return os.isatty(1)

    def tavrel(args, stdin=None, stdout=None, stderr=None, spec=None):
        stdout = stdout or sys.stdout
        stderr = stderr or sys.stderr
        environment = __xonsh__.env.detype()
        # The installed program, never this alias.
        program = shutil.which("tavrel", path=environment.get("PATH", os.defpath))
        if program is None:
            print("tavrel: command not found", file=stderr)
            return 127
        finished = subprocess.run(
            [program, *args],
            stdin=stdin,
            stdout=subprocess.PIPE,
            stderr=stderr,
            env=environment,
            check=False,
        )
        output = finished.stdout
        status = finished.returncode
        found = line.match(output)
        shown = output
        if found and to_terminal(spec):
            shown = found.group(1) + control.sub(b"?", found.group(2)) + b")\r\n"
        # Like the command itself, a failed write does not stop the move.
        try:
            stdout.buffer.write(shown)
            stdout.flush()
        except (OSError, ValueError):
            pass
        if not found:
            return status
        # The command went up from its physical directory, so ".." is
        # resolved physically here too (-P): a folder entered through a
        # symbolic link still reaches the sibling it chose. xonsh's own cd,
        # never an alias the user put in its place.
        _, error, code = cd(["-P", "../" + os.fsdecode(found.group(2))])
        if code != 0:
            print(error, end="", file=stderr)
            return code
        return status

    __xonsh__.aliases["tavrel"] = tavrel


_tavrel_define()
del _tavrel_define
