#!/usr/bin/env bash
# tolvik.exe builds against the platform's default renderer with the picture
# scaled: full screen, 50 % and 200 % of a 1280 x 720 clip, and a 3840 x 2160
# clip full screen (the size that fits the 1920 x 1080 display):
#
#   bench/experiments/scaled_picture.sh ROUNDS MODES NAME=EXE ...
#
# MODES is a comma list of full_720, zoom50_720, zoom200_720, full_4k, and
# window_720 (100 %, for comparison). Each
# round runs, for each mode, every tolvik.exe given and the default renderer
# (bare_graph_player --size, a borderless window of the client size tolvik
# has in that mode), the order rotating from round to round. Each run is
# bench/run_one.sh's kind of measurement (a process of its own, its own Xvfb
# display and prefix copy, CPU ticks of the Wine process and of the X
# server from the open command to EC_COMPLETE, Wine's +d3d9 trace for the
# frames presented); the mode is set before the clip is opened. Prints one
# tab-separated line per run: mode, program, CPU-s, X server CPU-s, wall s,
# frames shown, copies, presents, the client size seen mid-clip.
# Needs bench/collect's clips and prefix (bench/run once, or
# `bench/collect --runs 0 --clips 1280x720@30,3840x2160@30`).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --one ]; then
  # One run: --one MODE NAME EXE CLIP [WIDTH HEIGHT]
  mode=$2 name=$3 exe=$4 clip=$5 width=${6:-} height=${7:-}
  . "$here/../../tests/e2e/driver.sh"
  BENCH_WINEDEBUG=-all,+timestamp,+d3d9,+debugstr
  . "$here/../watched.sh"
  mark() { echo "$1 $(cpu_ticks "$bench_pid") $(date +%s.%N) $(cpu_ticks "${e2e_pids[0]}")" >>"$e2e_dir/marks"; }
  wait_closely() {
    local i=0
    while ! grep -qxF -- "$1" "$e2e_dir/trace.txt"; do
      i=$((i + 1)); [ $i -lt 6000 ] || e2e_fail "no trace line '$1'"; sleep 0.01
    done
  }
  # The client size mid-clip, of the window given.
  client_at() { sleep "$1"; xdotool getwindowgeometry "$2" | awk '/Geometry/ { print $2 }' >"$e2e_dir/client"; }
  e2e_begin "bench/$name"
  : >"$e2e_dir/marks"
  if [ "$exe" = bare ]; then
    start_watched player "$BENCH_BARE" --size "${width}x$height" "$(e2e_winpath "$clip")"
    wait_closely "bare graph: open"
    mark open
    window=$(e2e_wait_window "ActiveMovie Window" 30 || true)
    client_at 5 "$window" &
    sizer=$!
    wait_closely "bare graph: complete"
    mark end
    e2e_wait_exit 30
  else
    start_watched player "$exe"
    e2e_window=$(e2e_wait_window '<(@) tolvik (@)>')
    e2e_focus
    sleep 1
    case $mode in
      full_*) e2e_double_click 320 240; sleep 1 ;;
      zoom50_*) e2e_key alt+1; sleep 0.5 ;;
      zoom200_*) e2e_key alt+3; sleep 0.5 ;;
    esac
    e2e_open_url "$(e2e_winpath "$clip")"
    mark open
    client_at 5 "$e2e_window" &
    sizer=$!
    wait_closely EC_COMPLETE
    mark end
    e2e_close
  fi
  wait "$sizer" || true
  exit 0
fi

. "$here/../../scripts/lib/env.sh"
rounds=$1 modes=$2; shift 2
bench_dir="$tolvik_build/bench"
[ -x "$bench_dir/proc_watch" ] || { echo "no $bench_dir/proc_watch: run bench/collect first" >&2; exit 1; }
export TOLVIK_BUILD_DIR=$tolvik_build BENCH_PROC_WATCH=$bench_dir/proc_watch
export BENCH_BARE=$tolvik_build/tools/bare_graph_player.exe
[ -x "$BENCH_BARE" ] || { echo "no $BENCH_BARE: build the target bare_graph_player" >&2; exit 1; }
tolvik_wine_env "$bench_dir/prefix"

clip_of() { case $1 in *_720) echo "$bench_dir/media/clip_1280x720_30.mp4" ;; *_4k) echo "$bench_dir/media/clip_3840x2160_30.mp4" ;; esac; }
# The client area tolvik's window has in each mode (checked by each run's client file).
size_of() {
  case $1 in full_* | zoom200_*) echo 1920 1080 ;; zoom50_*) echo 640 360 ;; window_720) echo 1280 720 ;; esac
}

programs=("$@" bare=bare)
IFS=, read -r -a mode_list <<<"$modes"
printf 'mode\tprogram\tcpu\txvfb_cpu\twall\tshown\tcopies\tpresents\tclient\n'
for ((r = 0; r < rounds; r++)); do
  for mode in "${mode_list[@]}"; do
    n=${#programs[@]}
    for ((i = 0; i < n; i++)); do
      p=${programs[$(((i + r) % n))]}
      label=${p%%=*} exe=${p#*=}
      name="scaled_${mode}_${label}_$r"
      open_line="posting load"; draw=DrawPrimitive
      [ "$exe" = bare ] && { open_line="bare graph: open"; draw=StretchRect; }
      # shellcheck disable=SC2046
      if ! bash "$0" --one "$mode" "$name" "$exe" "$(clip_of "$mode")" $(size_of "$mode") \
        </dev/null >"$bench_dir/last_scaled.log" 2>&1; then
        echo "run $name failed:" >&2; tail -n 10 "$bench_dir/last_scaled.log" >&2
      fi
      dir="$tolvik_build/e2e/bench/$name"
      if [ -d "$dir/prefix" ]; then WINEPREFIX=$dir/prefix wineserver -w 2>/dev/null || true; rm -rf "$dir/prefix"; fi
      read -r -a frames < <(awk -v open="$open_line" -v draw="$draw" -f "$here/../count_frames.awk" "$dir/player.log")
      awk -v hz="$(getconf CLK_TCK)" -v m="$mode" -v p="$label" -v f="${frames[*]:0:3}" -v c="$(cat "$dir/client" 2>/dev/null)" '
        $1 == "open" { c0 = $2; t0 = $3; x0 = $4 } $1 == "end" { c1 = $2; t1 = $3; x1 = $4 }
        END { split(f, a, " "); printf "%s\t%s\t%.2f\t%.2f\t%.2f\t%s\t%s\t%s\t%s\n", m, p, (c1 - c0) / hz, (x1 - x0) / hz, t1 - t0, a[1], a[2], a[3], c }' \
        "$dir/marks"
      rm -f "$dir/player.log"
    done
  done
done
