#!/bin/bash
# What a still player costs: tolvik.exe with nothing loaded, and paused on
# a 320 x 240 clip, each measured for S seconds after a 2 s settle.
#
#   bench/still_player.sh [--seconds S] [--runs N]   (the build's tolvik.exe)
#
# Prints one line a run: "MODE RUN CPU-s/s PRESENTS/s XVFB-CPU-s/s". The CPU
# figures come from an untraced run; the presents from a second run with
# Wine's d3d9 channel on (which costs CPU of its own).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib/env.sh"

seconds=10
runs=1
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

bench_dir="$tolvik_build/bench"
mkdir -p "$bench_dir/media"
clip="$bench_dir/media/still_320x240_25.avi"
[ -s "$clip" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x240:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 30 -c:v mjpeg -q:v 5 -c:a pcm_s16le "$clip"

if [ ! -d "$bench_dir/still_prefix" ]; then
  trap tolvik_stop_env EXIT
  tolvik_start_xvfb
  tolvik_wine_env "$bench_dir/still_prefix"
  tolvik_create_prefix
  tolvik_stop_env
  trap - EXIT
fi

# One run in a shell of its own (the driver's exit trap ends what it started).
run() {  # MODE NAME WINEDEBUG
  (
    export TOLVIK_BUILD_DIR=$tolvik_build WINEPREFIX=$bench_dir/still_prefix
    tolvik_wine_env "$WINEPREFIX"
    . "$here/../tests/e2e/driver.sh"
    e2e_begin "bench/still_$2"
    cpu() { local s; s=$(cat "/proc/$1/stat"); s=${s##*) }; set -- $s; echo $((${12} + ${13})); }
    if [ "$1" = idle ]; then args=(); else args=("$(e2e_winpath "$clip")"); fi
    TOLVIK_E2E_WINEDEBUG=$3 e2e_start_player "${args[@]}"
    if [ "$1" = paused ]; then
      e2e_wait_trace "new state: playing" 20
      e2e_key space
      e2e_wait_trace "new state: paused" 10
    fi
    # The pointer off the window, so the panel settles hidden.
    xdotool mousemove 1900 1070
    sleep 2
    pid=$e2e_player_pid
    tr '\0' ' ' <"/proc/$pid/cmdline" >"$e2e_dir/measured_cmdline"
    threads() { for t in /proc/$pid/task/*; do echo "$(basename "$t") $(cpu "$pid/task/$(basename "$t")") $(cat "$t/comm")"; done; }
    threads >"$e2e_dir/threads_start"
    c0=$(cpu "$pid") x0=$(cpu "${e2e_pids[0]}") p0=$(grep -c 'd3d9_device_Present ' "$e2e_dir/player.log" || true)
    sleep "$seconds"
    threads >"$e2e_dir/threads_end"
    c1=$(cpu "$pid") x1=$(cpu "${e2e_pids[0]}") p1=$(grep -c 'd3d9_device_Present ' "$e2e_dir/player.log" || true)
    hz=$(getconf CLK_TCK)
    echo "$c0 $c1 $x0 $x1 $p0 $p1 $hz $seconds" >"$e2e_dir/figures"
    e2e_close
  ) >"$bench_dir/still_last.log" 2>&1 || { tail -n 15 "$bench_dir/still_last.log" >&2; return 1; }
  cat "$tolvik_build/e2e/bench/still_$2/figures"
}

for mode in idle paused; do
  for ((i = 1; i <= runs; i++)); do
    read -r c0 c1 x0 x1 _ _ hz s < <(run "$mode" "${mode}_cpu_$i" -all)
    read -r _ _ _ _ p0 p1 _ _ < <(run "$mode" "${mode}_presents_$i" -all,+d3d9)
    awk -v m="$mode" -v r="$i" -v c0="$c0" -v c1="$c1" -v x0="$x0" -v x1="$x1" -v p0="$p0" -v p1="$p1" \
      -v hz="$hz" -v s="$s" 'BEGIN { printf "%s %d %.4f %.1f %.4f\n", m, r, (c1 - c0) / hz / s, (p1 - p0) / s, (x1 - x0) / hz / s }'
  done
done
