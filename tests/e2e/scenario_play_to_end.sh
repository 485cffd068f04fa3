# The clip plays to its end: the graph's completion becomes "ending".
. "$(dirname "$0")/driver.sh"
e2e_begin play_to_end
e2e_start_player
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/short_a.avi")"
e2e_wait_trace "new state: playing"
e2e_wait_trace "EC_COMPLETE" 20
e2e_wait_trace "posting ending (405)" 5
e2e_wait_trace "posted ending (405)" 5
n=$(grep -nxF "posting ending (405)" "$e2e_dir/trace.txt" | head -n 1 | cut -d: -f1)
e2e_wait_trace "current state: playing" 5 "$n"
e2e_wait_trace "new state: stopped" 10 "$n"
e2e_close
e2e_log "play to end: ok"
