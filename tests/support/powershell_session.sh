# PowerShell sessions for the tests of the PowerShell function, sourced
# after checks.sh. Each session is a new pwsh that runs driver.ps1: it
# dot-sources the integration file, enters a start folder and calls tavrel
# a number of times, recording each call under $ps_results.
#   ps_session_setup PWSH INTEGRATION BIN : the pwsh to run, the file it
#     dot-sources and the folder on PATH that holds the tavrel to run
#     ($ps_bin, which a test may point elsewhere). $ps_encoding, when set,
#     is the code page of [Console]::OutputEncoding; $ps_names lists the
#     session's names; $ps_env holds more NAME=VALUE pairs.
ps_driver=$(cd "$(dirname "${BASH_SOURCE[0]}")/../shell" && pwd -P)/driver.ps1
ps_encoding=
ps_names=
ps_env=()

ps_session_setup() {
  ps_pwsh=$1
  ps_integration=$2
  ps_bin=$3
}

# ps_command START STEPS [ARGUMENT...] : fills ps_run with the session's
# command line and makes a fresh $ps_results.
ps_command() {
  local start=$1 steps=$2
  shift 2
  ps_results=$work/results
  rm -rf "$ps_results"
  mkdir "$ps_results"
  local arguments=
  if [ "$#" -gt 0 ]; then
    arguments=$work/arguments.nul
    printf '%s\0' "$@" >"$arguments"
  fi
  ps_run=(env -i "PATH=$ps_bin:/usr/bin:/bin" "HOME=$work" LANG=C.UTF-8 TERM=xterm
    POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off
    "TAVREL_TEST_RESULTS=$ps_results" "TAVREL_TEST_START=$start" "TAVREL_TEST_STEPS=$steps"
    "TAVREL_TEST_INTEGRATION=$ps_integration" ${arguments:+"TAVREL_TEST_ARGUMENTS=$arguments"}
    ${ps_encoding:+"TAVREL_TEST_ENCODING=$ps_encoding"} ${ps_names:+TAVREL_TEST_NAMES=1}
    "${ps_env[@]}" "$ps_pwsh" -NoProfile -NonInteractive -File "$ps_driver")
}

# ps_session START STEPS [ARGUMENT...] : a session whose output is a file.
ps_session() {
  ps_command "$@"
  "${ps_run[@]}" </dev/null >"$ps_results/stdout" 2>&1
  ps_code=$?
}

# ps_session_terminal START STEPS : a session on a pseudo-terminal, which
# shows the function's output; what reached the terminal is
# $ps_results/screen.
ps_session_terminal() {
  ps_command "$@"
  local command
  # The driver learns of the terminal through its environment.
  command=$(printf '%q ' "${ps_run[@]:0:2}" TAVREL_TEST_SCREEN=1 "${ps_run[@]:2}")
  script -qec "$command" "$ps_results/screen" </dev/null >/dev/null 2>&1
  ps_code=$?
}

ps_show() { od -An -c | tr -s ' \n' ' ' | head -c 400; }

# ps_check_where WHAT N DIRECTORY : after call N the location is DIRECTORY.
ps_check_where() {
  local what=$1 n=$2 directory=$3
  if [ ! -f "$ps_results/$n.where" ]; then
    fail "$what: call $n did not return (pwsh exit code $ps_code): $(head -c 2000 "$ps_results/stdout" "$ps_results/screen" 2>/dev/null)"
    return 1
  fi
  printf '%s\n' "$directory" >"$work/where.expected"
  cmp -s "$ps_results/$n.where" "$work/where.expected" ||
    fail "$what: after call $n the location is $(ps_show <"$ps_results/$n.where"), wanted $(ps_show <"$work/where.expected"); $(cat "$ps_results/$n.err" 2>/dev/null)"
}

# ps_check WHAT N OUTPUT_FILE DIRECTORY STATUS : call N showed exactly the
# text of OUTPUT_FILE, left $LASTEXITCODE at STATUS and the location in
# DIRECTORY.
ps_check() {
  local what=$1 n=$2 expected_output=$3 directory=$4 status=$5
  ps_check_where "$what" "$n" "$directory" || return
  cmp -s "$ps_results/$n.out" "$expected_output" ||
    fail "$what: call $n showed $(ps_show <"$ps_results/$n.out"), wanted $(ps_show <"$expected_output")"
  [ "$(cat "$ps_results/$n.status")" = "$status" ] ||
    fail "$what: call $n left \$LASTEXITCODE at $(cat "$ps_results/$n.status"), wanted $status"
}
