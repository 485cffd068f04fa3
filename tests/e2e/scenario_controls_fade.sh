# The on-screen bands: with the pointer on the bottom band the panel (dark,
# over the white splash) and the title bar show; with the pointer in the
# middle of the window they fade out again.
. "$(dirname "$0")/driver.sh"
e2e_begin controls_fade
e2e_start_player
e2e_wait_picture before "the panel shows before the pointer came" 5 "300 460 255 255 255 30" >/dev/null
e2e_move 300 470; sleep 0.3; e2e_move 302 468
e2e_wait_picture shown "no panel under the pointer over the splash" 5 "300 460 32 34 37 40" "320 240 255 255 255 30" >/dev/null
e2e_move 320 240; sleep 0.3; e2e_move 322 242
e2e_wait_picture hidden "the panel did not fade out" 5 "300 460 255 255 255 30" >/dev/null
e2e_close
e2e_log "controls fade: ok"
