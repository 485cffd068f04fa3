# A double click makes the window cover the screen; another restores it.
# A medium opened while the window covers the screen changes the size it is
# restored to, and the player keeps drawing while the load refits it.
. "$(dirname "$0")/driver.sh"
e2e_begin full_screen
e2e_start_player
expect_size() {
  local w=$1 h=$2 i=0
  while :; do
    e2e_geometry
    [ "$e2e_w" = "$w" ] && [ "$e2e_h" = "$h" ] && return 0
    i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not ${w}x${h} ($3)"
    sleep 0.1
  done
}
e2e_double_click 320 240
expect_size 1920 1080 "full screen"
sleep 0.5
e2e_double_click 960 540
expect_size 640 480 "restored"

sleep 0.5
e2e_double_click 320 240
expect_size 1920 1080 "full screen again"
sleep 0.5
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")" "long_320x240_25.avi"
expect_size 1920 1080 "full screen while playing"
# Frames keep coming to the screen after the load.
n=$(e2e_trace_lines)
sleep 1
e2e_focus
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
e2e_double_click 960 540
expect_size 320 240 "restored to the video's size"
e2e_close
e2e_log "full screen: ok"
