# shellcheck shell=bash
# Sourced by the test scripts that type at Wine's command prompt, after
# checks.sh: one cmd running in a terminal of its own, driven by tmux,
# which delivers typed text to it as Unicode, as a paste does. What a step
# did is read back from files that the step itself writes, never from the
# screen alone: Wine's terminal shows a character outside the BMP as two
# replacement characters, and after tavrel.exe has set the console's input
# mode the prompt no longer echoes what is typed.
#   cmd_start RUNNER DIR [OPTION...] : starts cmd with the OPTIONs through
#                          RUNNER (Wine's wrapper with its prefix) in DIR,
#                          with a Western console
#   cmd_type TEXT        : types TEXT and Enter at the prompt
#   cmd_step TEXT        : types TEXT and, on the same line, the records of
#                          the step; waits for them and sets $step_status
#                          (the exit status cmd saw) and $step_where (its
#                          current directory, a Windows path)
#   cmd_records          : the same records for what was typed before
#   cmd_screen           : what the terminal showed, all of it
#   cmd_shown TEXT       : how many of its lines end in TEXT (once
#                          tavrel.exe has set the console's input mode, the
#                          prompt no longer echoes what is typed, and
#                          output follows the last prompt on its row)
#   cmd_stop             : ends the terminal and what runs in it
# $cmd_wine_trouble is set when cmd said that it could not start a program
# or a step's records never came: Wine's doing, or a step that hangs.
# The terminal ends with the script.
require tmux iconv

# Each terminal has a tmux server of its own: a new one on the socket of
# one just ended may meet it still exiting.
cmd_sessions=0
cmd_socket=
cmd_steps=0
mkdir "$work/cmd"
trap 'cmd_stop; rm -rf "$work"' EXIT

# windows_path PATH : the Windows form of an absolute POSIX path, on
# Wine's drive Z:.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

cmd_start() {
  local runner=$1 dir=$2
  shift 2
  cmd_sessions=$((cmd_sessions + 1))
  cmd_socket=tavrel-test-$$-$cmd_sessions
  tmux -L "$cmd_socket" -f /dev/null new-session -d -s cmd -x 200 -y 50 \
    "cd '$dir' && exec $runner cmd $*" || {
    echo "FAIL: tmux cannot start a terminal" >&2
    exit 1
  }
  # Typed before cmd reads the terminal, a line end would stay a mere
  # character: wait for the first prompt.
  local tries=0
  until cmd_screen | grep -q '>$'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
      echo "FAIL: no prompt from cmd in the terminal" >&2
      exit 1
    fi
    sleep 0.2
  done
  cmd_step 'chcp 437 >nul'
  [ "$step_status" = 0 ] || {
    echo "FAIL: cmd does not answer in the terminal" >&2
    exit 1
  }
}

cmd_type() {
  tmux -L "$cmd_socket" send-keys -t cmd -l -- "$1" && tmux -L "$cmd_socket" send-keys -t cmd Enter
}

# The records: the status as cmd's own echo writes it, the directory as
# UTF-16 from a cmd started with /u, so that no code page stands between.
# Sets $cmd_record (the files' stem) and $cmd_record_line (what to type).
# (A second start of that cmd after a failed first one rewrote the file
# while it was being read; a group in which a start failed runs again.)
cmd_next_record() {
  cmd_steps=$((cmd_steps + 1))
  cmd_record=$work/cmd/$cmd_steps
  local record
  record=$(windows_path "$cmd_record")
  cmd_record_line="call echo %^errorlevel% >\"$record.status\" & cmd /u /c cd >\"$record.where\""
}

cmd_step() {
  cmd_next_record
  cmd_type "$1 & $cmd_record_line"
  cmd_wait
}

cmd_records() {
  cmd_next_record
  cmd_type "$cmd_record_line"
  cmd_wait
}

cmd_wait() {
  local tries=0
  step_status=
  step_where=
  # cmd /u writes the file while it runs: wait for its line end.
  until [ -s "$cmd_record.where" ] &&
    iconv -f UTF-16LE -t UTF-8 "$cmd_record.where" 2>/dev/null | grep -q $'\r$'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
      cmd_wine_trouble=yes
      fail "no answer from cmd within a minute; the screen: $(cmd_screen | grep -v '^$' | tail -n 5)"
      return 1
    fi
    sleep 0.1
  done
  step_status=$(tr -d ' \r\n' <"$cmd_record.status")
  step_where=$(iconv -f UTF-16LE -t UTF-8 "$cmd_record.where" | tr -d '\r\n')
}

cmd_screen() {
  tmux -L "$cmd_socket" capture-pane -p -t cmd -S - -E -
}

cmd_shown() {
  cmd_screen | awk -v text="$1" \
    'length($0) >= length(text) && substr($0, length($0) - length(text) + 1) == text' | wc -l
}

cmd_stop() {
  [ -z "$cmd_socket" ] || {
    cmd_screen | grep -q "Can't recognize" && cmd_wine_trouble=yes
    tmux -L "$cmd_socket" kill-server >/dev/null 2>&1
  }
  cmd_socket=
}
