# Repeat Track repeats a clip that plays, but a missing file, whose empty
# graph completes as soon as it runs, is not reloaded without end: the
# player settles in stopped within a few seconds.
. "$(dirname "$0")/driver.sh"
e2e_begin repeat_track_missing
e2e_start_player

# Repeat Track from the context menu, through its mnemonics.
e2e_click 320 240 3
e2e_wait_popups 1
xdotool key m
e2e_wait_popups 2
xdotool key t
e2e_wait_no_popups

# The state an ending posted after line $1 leads to: the first state traced
# once the ending is dispatched (its "current state: playing"). The lines of
# the play, of its graph's completion and of the ending's dispatch come from
# three threads and interleave: the ending is looked for from the load on,
# by the line written before it is posted.
state_after_ending() {
  local ending dispatched
  ending=$(e2e_wait_trace_match '^posting ending \(405\)$' 20 "$1")
  dispatched=$(e2e_wait_trace_match '^current state: playing$' 10 "$ending")
  e2e_wait_trace_match '^new state: (playing|stopped)$' 10 "$dispatched"
}

# The mode took: a half-second clip comes back after its end.
n=$(e2e_trace_lines)
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/short_a.avi")" "short_a.avi"
again=$(state_after_ending "$n")
[ "$(sed -n "${again}p" "$e2e_dir/trace.txt")" = "new state: playing" ] ||
  e2e_fail "Repeat Track did not take: the clip stopped at its end"

# A missing file: it loads with an outcome line, plays, ends at once and stays stopped.
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/missing.avi")"
load=$(e2e_wait_trace_match '^posting load \(400\)$' 20 "$n")
loaded=$(e2e_wait_trace_match '^new state: stopped$' 20 "$load")
e2e_wait_trace_match '^new state: playing$' 10 "$loaded" >/dev/null
settled=$(state_after_ending "$loaded")
[ "$(sed -n "${settled}p" "$e2e_dir/trace.txt")" = "new state: stopped" ] ||
  e2e_fail "the missing file was played again after its ending"
e2e_expect_window_name "missing.avi"

# Settled: two seconds on, nothing has run again.
sleep 2
! tail -n +$((settled + 1)) "$e2e_dir/trace.txt" | grep -qE '^(new state: playing|posting ending \(405\)|EC_COMPLETE)$' ||
  e2e_fail "the player went on after settling: $(tail -n +$((settled + 1)) "$e2e_dir/trace.txt" | head -n 5 | tr '\n' '|')"
e2e_close
e2e_log "repeat track with a missing file: ok"
