#!/bin/bash
# The benchmark: makes sibling trees under a temporary folder, times the
# installed build of tavrel, the floor, ls -f and a shell function over
# each, and prints one table; then how tavrel compares with ls -f, and the
# start-up comparison. BUILD is the bench preset's build folder. Given
# WINDOWS_BUILD, the bench-windows preset's, the table gets the Windows
# columns: tavrel.exe and the Win32 floor, each started through wine in
# one prefix whose server and desktop are kept running. ROUNDS and WARMUP
# set the runs per command; PIN=no leaves the runs unpinned.
#   run.sh BUILD [WINDOWS_BUILD]
set -euo pipefail

build=$(cd "${1:?usage: run.sh BUILD [WINDOWS_BUILD]}" && pwd)
windows=""
if [[ -n ${2-} ]]; then
  windows=$(cd "$2" && pwd)
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-51}
warmup=${WARMUP:-3}
seed=20261211
root=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench.XXXXXX")

# The harness and every command it starts share one processor, the last
# that this shell may use. Unpinned, a run that the system moves to
# another processor mid-way, or wakes on one that is asleep, pays for it
# at random: on a small virtual machine that moved the medians by
# milliseconds from one run of the benchmark to the next. Without taskset
# (not Linux) nothing is pinned.
pin=()
pinned="Not pinned (PIN=no)."
if [[ ${PIN:-yes} != no ]]; then
  pinned="Not pinned (no taskset)."
  if command -v taskset >/dev/null; then
    cpu=$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')
    pin=(taskset -c "$cpu")
    pinned="Pinned to processor $cpu."
  fi
fi
harness() { ${pin[@]+"${pin[@]}"} "$build/bench_harness" "$@"; }
trap 'rm -rf "$root"' EXIT

# The Windows runs: a fresh prefix, its server and desktop started once
# and stopped at the end, and both programs started by wine with the same
# environment, Wine's own messages off.
wine_prefix=""
if [[ -n $windows ]]; then
  wine_prefix=$windows/wineprefix
  trap 'rm -rf "$root"; "$source_dir/cmake/wine-prefix.sh" stop "$wine_prefix"' EXIT
  "$source_dir/cmake/wine-prefix.sh" start "$wine_prefix" "$windows/bench_desktop_keeper.exe"
fi
wine_harness() {
  WINEPREFIX=$wine_prefix WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    WINEDLLOVERRIDES="mscoree,mshtml=" harness --time-only "$@"
}

# What a user would write instead: list the parent's subdirectories, sort
# them, take the one after the current directory, wrapping round.
# shellcheck disable=SC2016
next_sibling='
nextdir() {
  local here=${PWD##*/} first="" take="" d
  while IFS= read -r d; do
    [[ -z $first ]] && first=$d
    if [[ -n $take ]]; then
      echo "Moving to next directory ($d)"
      cd -- "../$d"
      return
    fi
    [[ $d == "$here" ]] && take=1
  done < <(find .. -mindepth 1 -maxdepth 1 -type d -printf "%f\n" | LC_ALL=C sort -f)
  echo "Looping back to start ($first)"
  cd -- "../$first"
}
nextdir'

# Heap blocks that one run of tavrel asks for: its calls of malloc, calloc
# and realloc, the C library's own included, as callgrind counts them.
# (memcheck counts only the calls it can intercept in a shared C library,
# and tavrel links its own.)
allocations() {
  (cd "$1" && env -u DISPLAY -u WAYLAND_DISPLAY valgrind --tool=callgrind \
    --callgrind-out-file="$root/callgrind.out" "$build/tavrel" >/dev/null 2>&1)
  awk '
    /^c?fn=\(/ {
      match($0, /\([0-9]+\)/)
      id = substr($0, RSTART, RLENGTH)
      rest = substr($0, RSTART + RLENGTH)
      sub(/^ /, "", rest)
      if (rest != "") name[id] = rest
      if ($0 ~ /^cfn=/) callee = name[id]
      next
    }
    /^calls=/ && (callee == "malloc" || callee == "calloc" || callee == "realloc") {
      split(substr($0, 7), n, " ")
      total += n[1]
    }
    END { print total + 0 }' "$root/callgrind.out"
}

ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

row='%-9s %-15s %10s %17s %8s %10s %7s %7s %9s %8s\n'
# shellcheck disable=SC2059
printf "$row" siblings command "median ms" "min-max ms" "x floor" "peak RSS" faults allocs \
  "wine ms" "wine x"
against_ls=()
against_win32_floor=()
for size in 10 1000 32768 100000; do
  tree="$root/s$size"
  middle=$("$build/bench_make_tree" "$tree" "$size" "$seed")
  here="$tree/$middle"
  results=$(harness "$rounds" "$warmup" \
    tavrel "$here" "$build/tavrel" \; \
    floor "$here" "$build/bench_floor" \; \
    ls "$here" "$(command -v ls)" -f .. \; \
    function "$here" "$(command -v bash)" --norc --noprofile -c "$next_sibling" \; \
    bash "$here" "$(command -v bash)" --norc --noprofile -c : \;)
  allocs=$(allocations "$here")
  windows_results=""
  if [[ -n $windows ]]; then
    wine=$(command -v wine)
    windows_results=$(wine_harness "$rounds" "$warmup" \
      tavrel "$here" "$wine" "$windows/tavrel.exe" \; \
      floor "$here" "$wine" "$windows/bench_floor_win32.exe" \;)
  fi
  field() { awk -v c="$1" -v f="$2" '$1 == c { print $f }' <<<"$results"; }
  windows_field() { awk -v c="$1" -v f="$2" '$1 == c { print $f }' <<<"$windows_results"; }
  if [[ -n $windows ]]; then
    against_win32_floor+=("$(ratio "$(windows_field tavrel 2)" "$(windows_field floor 2)")x at $size")
  fi
  floor=$(field floor 2)
  bash_start=$(field bash 2)
  against_ls+=("$(ratio "$(field tavrel 2)" "$(field ls 2)")x at $size")
  for command in tavrel floor ls function; do
    median=$(field $command 2)
    low=$(field $command 3)
    high=$(field $command 4)
    label=$command
    peak="$(field $command 5) KiB"
    faults=$(field $command 6)
    count=""
    wine_median=""
    wine_ratio=""
    if [[ -n $windows_results && ($command == tavrel || $command == floor) ]]; then
      wine_median=$(ms "$(windows_field $command 2)")
      wine_ratio=$(ratio "$(windows_field $command 2)" "$(windows_field floor 2)")
    fi
    case $command in
      tavrel) count=$allocs ;;
      ls) label="ls -f" ;;
      function)
        label="bash function*"
        median=$(awk -v a="$median" -v b="$bash_start" 'BEGIN { print a - b }')
        low=$(awk -v a="$low" -v b="$bash_start" 'BEGIN { print a - b }')
        high=$(awk -v a="$high" -v b="$bash_start" 'BEGIN { print a - b }')
        peak=""
        faults="" ;;
    esac
    # shellcheck disable=SC2059
    printf "$row" "$size" "$label" "$(ms "$median")" "$(ms "$low")-$(ms "$high")" \
      "$(ratio "$median" "$floor")" "$peak" "$faults" "$count" "$wine_median" "$wine_ratio"
  done
  rm -rf "$tree"
done
echo "* minus bash's own start-up (bash -c :, median $(ms "$bash_start") ms at the last size)"
if [[ -n $windows ]]; then
  echo "wine: tavrel.exe and the Win32 floor (bench/floor-win32.c), each started through wine"
  echo "in one prefix with its server and desktop kept running; their median, and the ratio to the floor's."
fi
echo
(
  IFS=,
  echo "tavrel against ls -f .., median over median:${against_ls[*]/#/ }"
  if [[ -n $windows ]]; then
    echo "tavrel.exe against the Win32 floor under Wine, median over median:${against_win32_floor[*]/#/ }"
  fi
)

echo
startup=$(harness "$rounds" "$warmup" \
  nothing "$root" "$build/bench_nothing" \; \
  nothing-shared "$root" "$build/bench_nothing_shared" \; \
  usage "$root" "$build/tavrel" x \;)
nothing=$(awk '$1 == "nothing" { print $2 }' <<<"$startup")
start_row='%-34s %10s %17s %8s %10s %7s\n'
# shellcheck disable=SC2059
printf "$start_row" "start-up" "median ms" "min-max ms" "x null" "peak RSS" faults
while read -r label median low high peak faults; do
  case $label in
    nothing) label="C program, no work, static" ;;
    nothing-shared) label="C program, no work, shared libc" ;;
    usage) label="tavrel x (usage screen)" ;;
  esac
  # shellcheck disable=SC2059
  printf "$start_row" "$label" "$(ms "$median")" "$(ms "$low")-$(ms "$high")" \
    "$(ratio "$median" "$nothing")" "$peak KiB" "$faults"
done <<<"$startup"
echo
echo "tavrel: $build/tavrel, the installed build ($(file -b "$build/tavrel" | cut -d, -f1,4))."
echo "Rounds: $rounds after $warmup warm-up rounds, commands in an order shuffled afresh each round."
echo "$pinned"
echo "Faults and peak RSS: one more run of each, read at its exit; allocations: calls of"
echo "malloc, calloc and realloc that callgrind counts over one run of tavrel, the C library's own included."
