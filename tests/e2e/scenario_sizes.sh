# The right button opens the context menu; Size > 200% chosen with the
# keyboard doubles the window; Alt+1/2/3 and Shift+4 give the sizes the rules
# give for a 320 x 240 video (16:9 at 100%: 426.67 -> 426 stored and requested)
# and for a 640 x 480 one (16:9 at 100%: 853 stored, an 852-wide window).
. "$(dirname "$0")/driver.sh"
e2e_begin sizes
e2e_start_player
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")"
e2e_wait_trace "new state: playing"
window=$(e2e_wait_window "long_320x240_25.avi" 10)
expect_size() {
  local w=$1 h=$2 i=0
  while :; do
    e2e_geometry "$window"
    [ "$e2e_w" = "$w" ] && [ "$e2e_h" = "$h" ] && return 0
    i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not ${w}x${h} ($3)"
    sleep 0.1
  done
}
e2e_focus "$window"
e2e_click 160 120 3
e2e_wait_popups
xdotool key s 2
expect_size 640 480 "menu 200%"
e2e_key alt+1; expect_size 160 120 "Alt+1"
e2e_key alt+2; expect_size 320 240 "Alt+2"
e2e_key alt+3; expect_size 640 480 "Alt+3"
e2e_key alt+2; expect_size 320 240 "Alt+2 again"
e2e_key shift+4; expect_size 426 240 "Shift+4 (16:9)"
e2e_key shift+1; expect_size 320 240 "Shift+1"

e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")"
window=$(e2e_wait_window "clip_640x480_25.avi" 20)
e2e_focus "$window"
e2e_key alt+1; expect_size 320 240 "Alt+1, 640 x 480"
e2e_key alt+2; expect_size 640 480 "Alt+2, 640 x 480"
e2e_key alt+3; expect_size 1280 960 "Alt+3, 640 x 480"
e2e_key alt+2; expect_size 640 480 "Alt+2 again, 640 x 480"
e2e_key shift+4; expect_size 852 480 "Shift+4 (16:9), 640 x 480"
e2e_close
e2e_log "sizes: ok"
