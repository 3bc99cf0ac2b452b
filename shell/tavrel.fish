# Tavrel shell integration for fish (3.5 or later).
#
# Installed as share/fish/vendor_functions.d/tavrel.fish, where fish loads
# it by itself when tavrel is first typed. From a folder fish does not
# search, source it from ~/.config/fish/config.fish:
#   source /usr/local/share/fish/vendor_functions.d/tavrel.fish
#
# A program cannot change the directory of the shell that started it, so
# this defines one function, tavrel, that does it for the command: it runs
# the installed tavrel with the arguments as typed, prints its output
# unchanged and, when the command has moved to a sibling directory, moves
# the shell into the same sibling. The name is read from the command's
# line; the clipboard is left alone. Its status is the command's, or that
# of the change of directory when that fails. On a terminal each control
# character of the name is shown as ?, so that a name cannot drive the
# terminal; to a file or a pipe the output goes unchanged.

function tavrel --description 'Move to the next sibling directory'
    set -l output (command tavrel $argv | string collect --no-trim-newlines)
    set -l command_status $pipestatus[1]

    # The whole output is the line: a name may hold line ends of its own.
    # The capture groups set the local variables of the same names.
    set -l prefix
    set -l name
    if not string match --quiet --regex -- \
            '(?s)\A(?<prefix>(?:Moving to next directory|Looping back to start) \()(?<name>.+)\)\r\n\z' \
            "$output"
        printf '%s' $output
        return $command_status
    end

    # On a terminal the name's C0 controls, DEL and C1 controls are shown
    # as ?, one for each character.
    if isatty stdout
        printf '%s%s)\r\n' $prefix (string replace --all --regex -- '[\x00-\x1f\x7f-\x9f]' '?' $name | string collect)
    else
        printf '%s' $output
    end

    # The command went up from its physical directory, so the sibling is
    # found from the physical parent: a folder entered through a symbolic
    # link still reaches the sibling it chose. fish's own cd resolves ".."
    # against the logical path, hence the physical path is worked out first;
    # NUL-separated, as the name may end in a line end.
    set -l target (path resolve --null-out -- ../$name | string split0)
    cd $target
    or return
    return $command_status
end
