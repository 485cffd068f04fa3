# A tolvik started with media while another runs (a double click in
# Explorer, "Open with") hands them to the running one and ends: the running
# one makes them the playlist and plays the first. Names with blanks, an
# apostrophe, letters outside ASCII and beyond MAX_PATH arrive as they were.
# Started with no media, a second tolvik opens a window of its own.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/driver.sh"
e2e_begin second_instance
scratch=$(e2e_scratch)

mkdir -p "$scratch/it's my clips"
named="$scratch/it's my clips/clip été 映画 two.avi"
cp "$TOLVIK_TEST_MEDIA/track_b.avi" "$named"
deep=$(e2e_deep_folder "$scratch")
cp "$TOLVIK_TEST_MEDIA/track_c.avi" "$deep/deep clip.avi"

e2e_start_player "$(e2e_winpath "$TOLVIK_TEST_MEDIA/track_a.avi")"
e2e_wait_trace "new state: playing" 20
e2e_expect_window_name track_a.avi
first_pid=$e2e_player_pid

# The second one ends by itself, at once, having handed its two media over.
n=$(e2e_trace_lines)
status=0
timeout 30 wine "$tolvik_build/tolvik.exe" "$(e2e_winpath "$named")" "$(e2e_winpath "$deep/deep clip.avi")" \
  </dev/null >"$e2e_dir/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || e2e_fail "the second tolvik ended with status $status"
e2e_wait_trace "Handed 2 media to the running tolvik" 5 "$n"
! tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -q '^tolvik version ' || e2e_fail "the second tolvik started a player of its own"
kill -0 "$first_pid" 2>/dev/null || e2e_fail "the running tolvik ended"

e2e_expect_playing "$n" "clip été 映画 two.avi" "the handed clip"
e2e_geometry
e2e_wait_picture named "the handed clip does not show" 5 "$((e2e_w / 2)) $((e2e_h / 2)) 0 255 0 60" >/dev/null

# The next entry is the second medium handed over.
n=$(e2e_trace_lines)
e2e_key Next
e2e_expect_playing "$n" "deep clip.avi" "the clip beyond MAX_PATH"
e2e_geometry
e2e_wait_picture deep "the clip beyond MAX_PATH does not show" 5 "$((e2e_w / 2)) $((e2e_h / 2)) 0 0 255 60" >/dev/null

# With nothing to hand over, a second window; closed as the user would.
n=$(e2e_trace_lines)
wine "$tolvik_build/tolvik.exe" </dev/null >"$e2e_dir/third.log" 2>&1 &
third_pid=$!
e2e_pids+=($third_pid)
e2e_wait_trace "tolvik version $(sed -n 's/^#define TOLVIK_VERSION_TEXT "\(.*\)"$/\1/p' "$tolvik_build/generated/version.h")" 20 "$n"
first_window=$e2e_window
third_window=""
for ((i = 0; i < 100; i++)); do
  for id in $(xdotool search --onlyvisible --class '^tolvik\.exe$' 2>/dev/null); do
    [ "$id" != "$first_window" ] && [ "$(xdotool getwindowname "$id" 2>/dev/null)" != "Default IME" ] && third_window=$id
  done
  [ -z "$third_window" ] || break
  sleep 0.1
done
[ -n "$third_window" ] || e2e_fail "a tolvik started with no media showed no window of its own"
e2e_window=$third_window e2e_player_pid=$third_pid
e2e_close
e2e_window=$first_window e2e_player_pid=$first_pid
kill -0 "$first_pid" 2>/dev/null || e2e_fail "closing the second window ended the first"
e2e_close
e2e_log "second instance: ok"
