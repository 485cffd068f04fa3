# Start with nothing on the command line: the window appears at 640 x 480
# with the splash image and opens nothing; Alt+F4 ends the process with exit
# code 0.
. "$(dirname "$0")/driver.sh"
e2e_begin start_and_close
e2e_start_player
e2e_geometry
[ "$e2e_w" = 640 ] && [ "$e2e_h" = 480 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not 640x480"
# The splash is white with the dark name in the middle.
shot=$(e2e_wait_picture splash "no white splash" 5 "40 240 255 255 255 30" "600 100 255 255 255 30")
dark=$(convert "$shot" -crop 300x120+170+180 -threshold 30% -format "%[fx:int(1000*(1-mean))]" info:)
[ "$dark" -gt 20 ] || e2e_fail "no dark letters in the middle of the splash ($dark per mille)"
[ "$(e2e_window_name)" = '<(@) tolvik (@)>' ] || e2e_fail "the title is '$(e2e_window_name)'"
e2e_close
e2e_wait_trace "exiting" 5
! grep -qxF "posting load (400)" "$e2e_dir/trace.txt" || e2e_fail "a load was queued with nothing on the command line"
e2e_log "start and close: ok"
