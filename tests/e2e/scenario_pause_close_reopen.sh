# Space pauses and resumes; Ctrl+W closes (default title and splash back);
# a second file opened after the first plays.
. "$(dirname "$0")/driver.sh"
e2e_begin pause_close_reopen
e2e_start_player
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")"
e2e_wait_trace "new state: playing"
window=$(e2e_wait_window "long_320x240_25.avi" 10)
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: playing" 10 "$n"
n=$(e2e_trace_lines)
e2e_key ctrl+w
e2e_wait_trace "new state: unloaded" 10 "$n"
e2e_wait_window '<(@) tolvik (@)>' 10 >/dev/null
e2e_wait_picture closed "no splash after closing" 5 "40 240 255 255 255 30" >/dev/null
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_320x240_50.avi")"
e2e_wait_trace "new state: playing" 20 "$n"
e2e_wait_window "clip_320x240_50.avi" 10 >/dev/null
e2e_close
e2e_log "pause, close and reopen: ok"
