# One run of bench/experiments/overlay_cost.sh, in a process of its own:
#
#   overlay_run.sh NAME EXE CLIP MODE
#
# opens CLIP in EXE with Ctrl+U and plays it to the end with MODE's overlay:
# "none" (the pointer off the window: no bands, no text), "panel" (the
# pointer on the panel, so the bands and the read-out show, and Down once a
# second: a notice always up), or "subtitles" (the pointer off the window;
# the caller put a .srt beside CLIP whose cue lasts the whole clip). Prints
# "cpu_s=T" (user + system of the Wine process, open command to EC_COMPLETE)
# "wakes=W" (its threads' voluntary switches over the same span) and
# "llvmpipe_wakes=R" (those of Mesa's rasteriser threads).
# With OVERLAY_PERF set, perf records the player between the two marks into
# its run directory's perf.data. OVERLAY_WINEDEBUG is the Wine debug setting of the player (none by
# default). Needs what bench/run_one.sh needs.
name=$1 exe=$2 clip=$3 mode=$4
. "$(dirname "$0")/../../tests/e2e/driver.sh"
BENCH_WINEDEBUG=${OVERLAY_WINEDEBUG:--all}
. "$(dirname "$0")/../watched.sh"

wakes() { { cat "/proc/$1/task/"*/status 2>/dev/null || true; } | awk '$1 == "voluntary_ctxt_switches:" { n += $2 } END { print n }'; }
# Mesa's rasteriser threads' voluntary switches.
rasteriser_wakes() {
  { cat "/proc/$1/task/"*/status 2>/dev/null || true; } |
    awk '$1 == "Name:" { r = ($2 ~ /^llvmpipe/) } r && $1 == "voluntary_ctxt_switches:" { n += $2 } END { print n + 0 }'
}

e2e_begin "overlay/$name"
start_watched player "$exe"
pid=$bench_pid
e2e_window=$(e2e_wait_window '<(@) tolvik (@)>')
e2e_focus
sleep 1
e2e_open_url "$(e2e_winpath "$clip")"
t0=$(cpu_ticks "$pid"); w0=$(wakes "$pid"); r0=$(rasteriser_wakes "$pid")
if [ -n "${OVERLAY_PERF:-}" ]; then
  perf record -g -F 1000 -p "$pid" -o "$e2e_dir/perf.data" >"$e2e_dir/perf.log" 2>&1 &
  perf_pid=$!
  e2e_pids+=($perf_pid)
fi
e2e_geometry
case $mode in
  none | subtitles) xdotool mousemove --sync 1900 1060 ;;
  panel) e2e_move $((e2e_w / 2)) $((e2e_h - 12)) ;;
  *) e2e_fail "unknown mode $mode" ;;
esac
while ! grep -qxF EC_COMPLETE "$e2e_dir/trace.txt"; do
  kill -0 "$e2e_player_pid" 2>/dev/null || e2e_fail "the program ended before EC_COMPLETE"
  if [ "$mode" = panel ]; then
    xdotool key Down
    for _ in $(seq 100); do grep -qxF EC_COMPLETE "$e2e_dir/trace.txt" && break; sleep 0.01; done
  else
    sleep 0.01
  fi
done
t1=$(cpu_ticks "$pid"); w1=$(wakes "$pid"); r1=$(rasteriser_wakes "$pid")
if [ -n "${OVERLAY_PERF:-}" ]; then kill -INT "$perf_pid"; wait "$perf_pid" || true; fi
echo "cpu_s=$(awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (b - a) / hz }')"
echo "wakes=$((w1 - w0))"
echo "llvmpipe_wakes=$((r1 - r0))"
[ "$mode" != panel ] || grep -c '^volume ' "$e2e_dir/trace.txt" | sed 's/^/volume_lines=/'
e2e_close
