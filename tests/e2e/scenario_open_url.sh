# Open through Ctrl+U with a typed path: the clip loads and plays, its colour
# fills the window, and the window text is the file name alone.
. "$(dirname "$0")/driver.sh"
e2e_begin open_url
e2e_start_player
clip="$TOLVIK_TEST_MEDIA/clip_640x480_25.avi"
e2e_open_url "$(e2e_winpath "$clip")"
e2e_wait_trace "posting load (400)"
e2e_wait_trace "new state: stopped"
e2e_wait_trace "new state: playing"
e2e_wait_window "clip_640x480_25.avi" 10 >/dev/null
# The clip is solid 0x2080ff.
e2e_wait_picture playing "the centre is not the clip's colour" 5 "320 240 32 128 255 40" >/dev/null
n=$(e2e_trace_lines)
e2e_close
# Closing brings the player back to unloaded (stopping first if it still plays).
tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -qxF "sent unload (404)" || e2e_fail "closing did not unload the player"
tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -qxF "new state: unloaded" || e2e_fail "not unloaded at the end"
e2e_log "open url: ok"
