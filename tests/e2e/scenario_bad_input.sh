# Bad input through Ctrl+U: each ends stopped with its trace line, nothing
# crashes, and the next good file plays.
. "$(dirname "$0")/driver.sh"
e2e_begin bad_input
e2e_start_player
for bad in "$TOLVIK_TEST_MEDIA/missing.avi" "$TOLVIK_TEST_MEDIA" "$TOLVIK_TEST_MEDIA/not_media.avi"; do
  n=$(e2e_trace_lines)
  e2e_open_url "$(e2e_winpath "$bad")"
  # Each open is traced as "sending unload" (the last one is stopped) before its own load.
  at=$(e2e_wait_trace_match '^sent unload \(404\)$|^posting load \(400\)$' 20 "$n")
  failed=$(e2e_wait_trace_match '^(Unknown error: [0-9a-f]+|Failure: .*|unsigned __int64 __cdecl tolvik::do_load\(void\) [0-9a-f]+)$' 20 "$at")
  e2e_wait_trace "new state: stopped" 20 "$failed"
  kill -0 "$e2e_player_pid" || e2e_fail "the player died on $bad"
done
e2e_trace_has "Unknown error: 80070002" || e2e_fail "missing file not reported as 80070002"
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")"
e2e_wait_trace "new state: playing" 20 "$n"
e2e_close
e2e_log "bad input: ok"
