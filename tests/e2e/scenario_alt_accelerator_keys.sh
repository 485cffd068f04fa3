# An Alt accelerator that changes nothing leaves the keyboard to the window:
# at 100 %, Alt+2 and then Space pauses, and Shift+4 widens the window to 16:9.
. "$(dirname "$0")/driver.sh"
e2e_begin alt_accelerator_keys
e2e_start_player
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")" "long_320x240_25.avi"

# Waits until the window's width satisfies the test ($1: an operator and a number).
wait_width() {
  local i=0
  while :; do
    e2e_geometry
    [ "$e2e_w" $1 $2 ] && return 0
    i=$((i + 1)); [ $i -lt 100 ] || e2e_fail "$3 (the window is ${e2e_w}x${e2e_h})"
    sleep 0.1
  done
}
wait_width -eq 320 "the window did not come to the video's 100 % size"

n=$(e2e_trace_lines)
e2e_key alt+2
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
e2e_key shift+4
wait_width -gt 320 "Shift+4 did not widen the window"
e2e_close
e2e_log "keys after an Alt accelerator: ok"
