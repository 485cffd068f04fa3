# Open through Ctrl+O by typing the path into the file dialogue.
. "$(dirname "$0")/driver.sh"
e2e_begin open_file_dialog
e2e_start_player
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_320x240_50.avi")"
e2e_wait_trace "new state: playing"
e2e_wait_window "clip_320x240_50.avi" 10 >/dev/null
e2e_close
e2e_log "open file dialogue: ok"
