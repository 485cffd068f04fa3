# Two opens back to back: the second medium plays, alone in the playlist,
# at its own size. Should the second come while the first still loads, it
# is carried out once that load has ended; the unit tests of opening and
# the slow-source tests hold that race.
. "$(dirname "$0")/driver.sh"
e2e_begin two_opens
e2e_start_player
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")" 5
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_320x240_50.avi")" 5
e2e_expect_window_name "clip_320x240_50.avi"

# The second open's load is the last; it must end playing at 320 x 240.
i=0
while :; do
  e2e_geometry
  last=$(grep -E '^new state: ' "$e2e_dir/trace.txt" | tail -n 1)
  loads=$(tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -cxF 'unsigned __int64 __cdecl tolvik::do_load(void)' || true)
  [ "$last" = "new state: playing" ] && [ "$e2e_w" = 320 ] && [ "$e2e_h" = 240 ] && [ "$loads" -ge 2 ] && break
  i=$((i + 1))
  [ $i -lt 100 ] || e2e_fail "the second medium does not play: '$last', ${e2e_w}x${e2e_h}, $loads loads"
  sleep 0.1
done
e2e_close
e2e_log "two opens back to back: ok"
