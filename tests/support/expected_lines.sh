# The lines the command prints, for the shell tests to compare with; the
# script that sources it has a work folder in $work.

# line PREFIX NAME : writes the command's line for NAME into a new file
# and echoes that file's name.
line() {
  local file
  file=$(mktemp "$work/line.XXXXXX")
  printf '%s%s)\r\n' "$1" "$2" >"$file"
  echo "$file"
}
moving() { line "Moving to next directory (" "$1"; }
looping() { line "Looping back to start (" "$1"; }

# True when name A comes before name B in the command's order: bytes,
# with a to z folded onto A to Z, a prefix before the longer name.
sorts_before() {
  local LC_ALL=C
  local a=${1^^} b=${2^^}
  [[ $a < $b ]]
}

# walk_lines FROM TO : sets into to the line that names TO, the only other
# sibling, when run in FROM, and out to the line that names FROM from TO.
walk_lines() {
  if sorts_before "$1" "$2"; then
    into=$(moving "$2") out=$(looping "$1")
  else
    into=$(looping "$2") out=$(moving "$1")
  fi
}
