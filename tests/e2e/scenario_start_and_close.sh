# Start: the window appears at 640 x 480 with the splash image; Alt+F4 ends
# the process with exit code 0.
. "$(dirname "$0")/driver.sh"
e2e_begin start_and_close
e2e_start_player
e2e_geometry
[ "$e2e_w" = 640 ] && [ "$e2e_h" = 480 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not 640x480"
sleep 1
shot=$(e2e_screenshot splash)
# The splash is white with the dark name in the middle.
e2e_pixel_near "$shot" 40 240 255 255 255 30 || e2e_fail "no white splash at the left: $(e2e_pixel "$shot" 40 240)"
e2e_pixel_near "$shot" 600 100 255 255 255 30 || e2e_fail "no white splash at the right: $(e2e_pixel "$shot" 600 100)"
dark=$(convert "$shot" -crop 300x120+170+180 -threshold 30% -format "%[fx:int(1000*(1-mean))]" info:)
[ "$dark" -gt 20 ] || e2e_fail "no dark letters in the middle of the splash ($dark per mille)"
e2e_close
e2e_wait_trace "exiting" 5
e2e_log "start and close: ok"
