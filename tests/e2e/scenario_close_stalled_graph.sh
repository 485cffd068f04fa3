# A damaged clip on the command line whose graph stalls once it plays: the
# parser leaves a stream waiting for good, so the clip never ends and
# stopping the graph never returns. However the player is closed (Alt+F4,
# WM_CLOSE from another program, the menu's Exit), its process ends within
# 2 s of the request, having traced why, and writes no crash dump. Closing
# the file first gives the stop up: the player goes on with a new graph.
. "$(dirname "$0")/driver.sh"
e2e_begin close_stalled_graph
damaged=$(e2e_winpath "$TOLVIK_TEST_MEDIA/damaged_mpeg4_mp3.avi")
limit_line="Warning: the player was still closing after 1000 ms; the process ends now"

# Starts the player with the damaged clip and waits until its graph has
# stalled; sets `from` to the trace line the player started after and
# `playing` to its "new state: playing" line.
start_stalled() {
  from=$(e2e_trace_lines)
  e2e_start_player "$damaged"
  playing=$(e2e_wait_trace_match '^new state: playing$' 20 "$from")
  # The parser gives up on the stream within its first second or two.
  sleep 3
  ! tail -n +$((playing + 1)) "$e2e_dir/trace.txt" | grep -qxF EC_COMPLETE ||
    e2e_fail "the damaged clip completed: it no longer stalls the graph, and nothing here is tested"
}

# Each way of closing: it is asked for last, and the time runs from there.
close_alt_f4() { e2e_focus; close_asked=$(date +%s%N); xdotool key alt+F4; }
close_wm_close() {
  e2e_focus
  e2e_probe_state
  close_asked=$(date +%s%N)
  e2e_probe close "$e2e_fg" || e2e_fail "WM_CLOSE could not be posted to $e2e_fg"
}
close_menu_exit() { e2e_key shift+F10; e2e_wait_popups; close_asked=$(date +%s%N); xdotool key x; }

# Closes the player the given way and expects its process to end within 2 s,
# with exit code 0 (or Wine's fault in its teardown) and no crash dump.
expect_closed() {
  local way=$1 took dumps
  "close_$way"
  while kill -0 "$e2e_player_pid" 2>/dev/null && [ $(($(date +%s%N) - close_asked)) -lt 2000000000 ]; do
    sleep 0.02
  done
  took=$((($(date +%s%N) - close_asked) / 1000000))
  ! kill -0 "$e2e_player_pid" 2>/dev/null || e2e_fail "$way: the player still runs $took ms after it was asked to close"
  e2e_wait_exit 1
  e2e_log "$way: the process ended $took ms after it was asked to close, exit status $e2e_exit_code"
  [ "$e2e_exit_code" = 0 ] || e2e_wine_teardown_fault "$from" || e2e_fail "$way: exit status $e2e_exit_code"
  dumps=$(find "$WINEPREFIX/drive_c/users" -name 'tolvik-*.dmp' 2>/dev/null)
  [ -z "$dumps" ] || e2e_fail "$way: a crash dump was written: $dumps"
}

for way in alt_f4 wm_close menu_exit; do
  start_stalled
  expect_closed "$way"
  # The stop was sent and never answered: the time limit ended the process.
  stop=$(e2e_wait_trace_match '^sending stop \(401\)$' 1 "$playing")
  e2e_wait_trace "unsigned __int64 __cdecl tolvik::do_stop(void)" 1 "$stop"
  ! tail -n +$((stop + 1)) "$e2e_dir/trace.txt" | grep -qxF "sent stop (401)" ||
    e2e_fail "$way: the stop was answered: the graph did not stall"
  e2e_wait_trace "$limit_line" 1 "$stop"
done

# Close File first: its stop is given up after 2 s, the player unloads and
# goes on with a new graph, in which a good clip plays; closing is then as
# quick as ever.
start_stalled
e2e_key ctrl+w
e2e_wait_trace "Warning: the graph was still stopping after 2000 ms; it is left, and a new graph is built" 5 "$playing"
e2e_wait_trace "new state: unloaded" 2 "$playing"
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")" clip_640x480_25.avi
e2e_wait_picture good "the centre is not the clip's colour" 5 "320 240 32 128 255 40" >/dev/null
n=$(e2e_trace_lines)
expect_closed alt_f4
e2e_wait_trace "sent unload (404)" 1 "$n"
! tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -qxF "$limit_line" || e2e_fail "the close after Close File ran out of time"
e2e_log "closing a stalled graph: ok"
