# One measured run for bench/run, in a process of its own (the driver's
# exit trap ends everything it started when this script ends):
#
#   run_one.sh player NAME CLIP [MODE]
#                                 open CLIP in tolvik.exe with Ctrl+U, play to the end, close;
#                                 MODE (below) is window unless given
#   run_one.sh bare NAME CLIP [SIZE]
#                                 play CLIP with bare_graph_player.exe, its window
#                                 the video's size with a frame, or borderless
#                                 and SIZE (WxH) at the screen's corner
#   run_one.sh idle NAME SECONDS  tolvik.exe with nothing loaded for SECONDS
#   run_one.sh memory NAME CLIP MINUTES
#                                 CLIP in tolvik.exe on Repeat Track for MINUTES,
#                                 its resident memory sampled every 30 s
#   run_one.sh cycles NAME CLIP N bare_graph_player.exe --cycles N CLIP
#   run_one.sh text_mesh NAME     bench_text_mesh.exe
#   run_one.sh trace_cost NAME    bench_trace_cost.exe
#   run_one.sh present_paths NAME PATH
#                                 bench_present_paths.exe PATH (default or player)
#
# The modes of a player run (the pointer rests on the middle of the screen,
# away from the bands, unless said otherwise):
#   window       the window as the load fits it to the clip (100 %, or the
#                largest size of the picture's shape that the screen holds)
#   panel        the pointer on the panel's bottom row, left of its buttons,
#                moved by a pixel and given Down and Up in turn once a
#                second: the panel, the read-out and a volume notice shown
#                through the whole clip
#   subtitles    CLIP has a .srt beside it whose cue lasts the whole clip
#   full_screen  Enter before the open: the window covers the screen
#   zoom_50, zoom_200
#                Alt+1 or Alt+3 before the open
# The window's client size at the end goes into the file window ("WxH"), a
# screenshot 5 s after the open into halfway.png.
#
# Needs what the end-to-end driver needs (WINEPREFIX, ALSA_CONFIG_PATH; the
# build directory is TOLVIK_BUILD_DIR) and BENCH_PROC_WATCH (the proc_watch
# program). BENCH_WINEDEBUG is the Wine debug setting of the measured program;
# BENCH_EXE, when set, is the program measured instead of the build's
# tolvik.exe (player, idle) or bare_graph_player.exe (bare). Writes into
# build/e2e/bench/NAME:
# cost (proc_watch's report), player.log (the program's Wine debug output),
# trace.txt (its debugger output), marks (the program's CPU ticks, the
# wall clock and the Xvfb server's CPU ticks at the moments the run is
# measured between) and tasks (each thread's CPU ticks and wakes at them).
kind=$1 name=$2 arg=${3:-} fourth=${4:-}
minutes=${fourth:-10} mode=${fourth:-window}
. "$(dirname "$0")/../tests/e2e/driver.sh"
. "$(dirname "$0")/watched.sh"

now() { date +%s.%N; }

# Each thread of the process at a mark, into tasks: "stat MARK TID UTIME
# STIME NAME" (clock ticks) and "wakes MARK TID VOLUNTARY-SWITCHES".
task_snapshot() {
  # cat goes on past a thread that ends meanwhile; a stat file is one line.
  cat "/proc/$bench_pid/task/"*/stat 2>/dev/null | awk -v m="$1" '{
      p = length($0); while (p > 0 && substr($0, p, 1) != ")") p--
      o = index($0, "("); split(substr($0, p + 2), f, " ")
      print "stat", m, $1, f[12], f[13], substr($0, o + 1, p - o - 1)
    }' >>"$e2e_dir/tasks" || true
  cat "/proc/$bench_pid/task/"*/status 2>/dev/null |
    awk -v m="$1" '$1 == "Pid:" { t = $2 } $1 == "voluntary_ctxt_switches:" { print "wakes", m, t, $2 }' >>"$e2e_dir/tasks" || true
}

# With BENCH_PERF set, a sampling profile (perf, software clock) of the
# measured process runs between the marks, into perf.data.
mark() {
  local ticks
  ticks=$(cpu_ticks "$bench_pid") || e2e_fail "the measured process ended before the '$1' mark"
  # The display server draws what the program presents: its CPU too.
  echo "$1 $ticks $(now) $(cpu_ticks "${e2e_pids[0]}")" >>"$e2e_dir/marks"
  task_snapshot "$1"
  if [ "$1" = end ] && [ -n "${bench_perf_pid:-}" ]; then
    kill -INT "$bench_perf_pid" 2>/dev/null || true
    wait "$bench_perf_pid" 2>/dev/null || true
    bench_perf_pid=""
  fi
  if [ "$1" = open ] && [ -n "${BENCH_PERF:-}" ]; then
    perf record -e cpu-clock -F 1000 -p "$bench_pid" -o "$e2e_dir/perf.data" >"$e2e_dir/perf.log" 2>&1 &
    bench_perf_pid=$!
    e2e_pids+=($bench_perf_pid)
  fi
}

# Like e2e_wait_trace, but polls every 10 ms: the moment is measured.
wait_trace_closely() {
  local line=$1 timeout=$2 i=0
  while ! grep -qxF -- "$line" "$e2e_dir/trace.txt"; do
    i=$((i + 1)); [ $i -lt $((timeout * 100)) ] || e2e_fail "no trace line '$line'"
    kill -0 "$e2e_player_pid" 2>/dev/null || e2e_fail "the program ended before '$line'"
    sleep 0.01
  done
}

start_player() {
  start_watched player "${BENCH_EXE:-$tolvik_build/tolvik.exe}"
  e2e_window=$(e2e_wait_window '<(@) tolvik (@)>')
  e2e_focus
}

# Waits until the player's window has the size WxH.
expect_size() {  # WxH what
  local i
  for ((i = 0; i < 50; i++)); do
    e2e_geometry
    [ "${e2e_w}x$e2e_h" != "$1" ] || return 0
    sleep 0.1
  done
  e2e_fail "the window is ${e2e_w}x$e2e_h, not $1, after $2"
}

# The panel mode's input, until the file panel_stop is there: the pointer on
# the panel's bottom row left of its first button, a pixel to one side and
# back, and Down and Up in turn, once a second. Each key sent is a line in
# panel_keys.
panel_keys() {
  local i=0
  e2e_geometry
  while [ ! -e "$e2e_dir/panel_stop" ]; do
    xdotool mousemove --sync $((e2e_x + 3 + i % 2)) $((e2e_y + e2e_h - 2))
    if [ $((i % 2)) = 0 ]; then xdotool key Down; else xdotool key Up; fi
    echo key >>"$e2e_dir/panel_keys"
    i=$((i + 1))
    sleep 1
  done
}

# Whether the mode's input arrived: the run measures nothing otherwise.
check_mode() {
  local sent got
  case $mode in
    panel)
      sleep 0.3  # the last key's trace line
      sent=$(wc -l <"$e2e_dir/panel_keys")
      got=$(grep -cE '^volume -?[0-9]+: the graph has -?[0-9]+$' "$e2e_dir/trace.txt" || true)
      [ "$sent" -ge 8 ] && [ "$got" = "$sent" ] || e2e_fail "$got volume lines for $sent keys"
      ;;
    subtitles)
      grep -qE '^Subtitles .*: SubRip, 1 cue read, 0 skipped$' "$e2e_dir/trace.txt" ||
        e2e_fail "the subtitles were not read"
      ;;
  esac
}

e2e_begin "bench/$name"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
: >"$e2e_dir/marks"
: >"$e2e_dir/tasks"

case $kind in
  player)
    start_player
    sleep 1  # the splash and controls settle
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    case $mode in
      window | panel | subtitles) ;;
      full_screen) e2e_key Return; expect_size "${screen_w}x$screen_h" "Enter" ;;
      zoom_50) e2e_key alt+1 ;;
      zoom_200) e2e_key alt+3 ;;
      *) e2e_fail "unknown mode '$mode'" ;;
    esac
    e2e_open_url "$(e2e_winpath "$arg")"
    mark open
    if [ "$mode" = panel ]; then
      e2e_wait_trace "new state: playing" 30
      e2e_focus
      panel_keys &
      panel_keys_pid=$!
      e2e_pids+=($panel_keys_pid)
    fi
    # What the run showed, halfway through the clip.
    sleep 5
    e2e_screenshot halfway >/dev/null
    wait_trace_closely EC_COMPLETE 60
    mark end
    n=$(grep -nxF EC_COMPLETE "$e2e_dir/trace.txt" | head -n 1 | cut -d: -f1)
    if [ -n "${panel_keys_pid:-}" ]; then
      touch "$e2e_dir/panel_stop"
      wait "$panel_keys_pid"
    fi
    e2e_wait_trace "new state: stopped" 20 "$n"
    e2e_geometry
    echo "${e2e_w}x$e2e_h" >"$e2e_dir/window"
    check_mode
    e2e_close
    ;;
  bare)
    size=()
    [ -z "$fourth" ] || size=(--size "$fourth")
    start_watched player "${BENCH_EXE:-$tolvik_build/tools/bare_graph_player.exe}" "${size[@]}" "$(e2e_winpath "$arg")"
    wait_trace_closely "bare graph: open" 30
    mark open
    wait_trace_closely "bare graph: complete" 60
    mark end
    e2e_wait_exit 30
    [ "$e2e_exit_code" = 0 ] || e2e_fail "bare_graph_player exit code $e2e_exit_code"
    awk '$1 == "window" { print $2 }' "$e2e_dir/player.out" >"$e2e_dir/window"
    ;;
  memory)
    start_player
    sleep 1
    e2e_open_url "$(e2e_winpath "$arg")"
    e2e_wait_trace "new state: playing" 30
    # Play Mode > Repeat Track from the context menu, by its mnemonics.
    e2e_key shift+F10
    sleep 0.5
    xdotool key --delay 100 m t
    : >"$e2e_dir/memory.txt"
    start=$(date +%s)
    while :; do
      elapsed=$(($(date +%s) - start))
      kill -0 "$bench_pid" 2>/dev/null || e2e_fail "the player ended after $elapsed s"
      rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$bench_pid/status")
      echo "$elapsed $rss $(grep -cxF EC_COMPLETE "$e2e_dir/trace.txt")" >>"$e2e_dir/memory.txt"
      [ "$elapsed" -lt $((minutes * 60)) ] || break
      sleep 30
    done
    e2e_close
    ;;
  cycles)
    start_watched cycles "$tolvik_build/tools/bare_graph_player.exe" --cycles "$minutes" "$(e2e_winpath "$arg")"
    e2e_wait_exit 600
    [ "$e2e_exit_code" = 0 ] || e2e_fail "bare_graph_player --cycles exit code $e2e_exit_code"
    ;;
  idle)
    start_player
    sleep 2
    mark open
    sleep "$arg"
    mark end
    e2e_close
    ;;
  text_mesh | trace_cost)
    start_watched "$kind" "$tolvik_build/tools/bench_$kind.exe"
    e2e_wait_exit 120
    [ "$e2e_exit_code" = 0 ] || e2e_fail "bench_$kind exit code $e2e_exit_code"
    ;;
  present_paths)
    start_watched present_paths "$tolvik_build/tools/bench_present_paths.exe" "$arg"
    e2e_wait_exit 120
    [ "$e2e_exit_code" = 0 ] || e2e_fail "bench_present_paths exit code $e2e_exit_code"
    ;;
  *)
    e2e_fail "unknown kind '$kind'"
    ;;
esac
