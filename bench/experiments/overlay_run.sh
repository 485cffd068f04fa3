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
# and "wakes=W" (its threads' voluntary switches over the same span).
# Needs what bench/run_one.sh needs.
name=$1 exe=$2 clip=$3 mode=$4
. "$(dirname "$0")/../../tests/e2e/driver.sh"

cpu_ticks() {
  local s
  s=$(cat "/proc/$1/stat") || return 1
  s=${s##*) }
  set -- $s
  echo $((${12} + ${13}))
}
wakes() { { cat "/proc/$1/task/"*/status 2>/dev/null || true; } | awk '$1 == "voluntary_ctxt_switches:" { n += $2 } END { print n }'; }

e2e_begin "overlay/$name"
WINEDEBUG=-all "$BENCH_PROC_WATCH" "$e2e_dir/cost" -- wine "$exe" </dev/null >"$e2e_dir/player.out" 2>"$e2e_dir/player.log" &
e2e_player_pid=$!
e2e_pids+=($e2e_player_pid)
i=0
while [ ! -s "$e2e_dir/cost.pid" ]; do
  i=$((i + 1)); [ $i -lt 200 ] || e2e_fail "proc_watch did not start"; sleep 0.01
done
pid=$(cat "$e2e_dir/cost.pid")
e2e_window=$(e2e_wait_window '<(@) tolvik (@)>')
e2e_focus
sleep 1
e2e_open_url "$(e2e_winpath "$clip")"
t0=$(cpu_ticks "$pid"); w0=$(wakes "$pid")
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
t1=$(cpu_ticks "$pid"); w1=$(wakes "$pid")
echo "cpu_s=$(awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", (b - a) / hz }')"
echo "wakes=$((w1 - w0))"
[ "$mode" != panel ] || grep -c '^volume ' "$e2e_dir/trace.txt" | sed 's/^/volume_lines=/'
e2e_close
