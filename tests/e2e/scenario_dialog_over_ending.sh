# The Open URL dialogue keeps the keyboard while the clip behind it plays to
# its end and is stopped and reloaded: the path typed afterwards opens.
. "$(dirname "$0")/driver.sh"
e2e_begin dialog_over_ending
e2e_start_player
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")" clip_640x480_25.avi
n=$(e2e_trace_lines)
e2e_key ctrl+u
dialog=$(e2e_wait_window "Dialog")
ending=$(e2e_wait_trace_match '^posting ending \(405\)$' 20 "$n")
e2e_wait_trace "new state: stopped" 20 "$ending"
n=$(e2e_trace_lines)
e2e_enter_text "$dialog" "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_320x240_50.avi")"
e2e_wait_trace "sent unload (404)" 10 "$n"
e2e_wait_trace "new state: playing" 20 "$n"
e2e_expect_window_name clip_320x240_50.avi
e2e_close
e2e_log "dialogue over an ending: ok"
