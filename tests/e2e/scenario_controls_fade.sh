# The on-screen bands: with the pointer on the bottom band the panel (dark,
# over the white splash) and the title bar show; with the pointer in the
# middle of the window they fade out again.
. "$(dirname "$0")/driver.sh"
e2e_begin controls_fade
e2e_start_player
sleep 1
before=$(e2e_screenshot before)
e2e_pixel_near "$before" 300 460 255 255 255 30 || e2e_fail "the panel shows before the pointer came: $(e2e_pixel "$before" 300 460)"
e2e_move 300 470; sleep 0.3; e2e_move 302 468
sleep 1.5
shown=$(e2e_screenshot shown)
e2e_pixel_near "$shown" 300 460 32 34 37 40 || e2e_fail "no panel under the pointer: $(e2e_pixel "$shown" 300 460)"
e2e_pixel_near "$shown" 320 240 255 255 255 30 || e2e_fail "the middle is not the splash: $(e2e_pixel "$shown" 320 240)"
e2e_move 320 240; sleep 0.3; e2e_move 322 242
sleep 1.5
hidden=$(e2e_screenshot hidden)
e2e_pixel_near "$hidden" 300 460 255 255 255 30 || e2e_fail "the panel did not fade out: $(e2e_pixel "$hidden" 300 460)"
e2e_close
e2e_log "controls fade: ok"
