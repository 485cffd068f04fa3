# A medium that failed ran an empty graph to its end, and the graph kept the
# clock it chose then: the next clip opened, or reached with Next, must play
# at its pace from its start, its picture on screen until its end.
. "$(dirname "$0")/driver.sh"
e2e_begin after_failed_media

clip="$TOLVIK_TEST_MEDIA/clip_h264_aac.mp4"
# The clip is 4 s of solid 0xe0a020, 320 x 240.
clip_colour="160 120 224 160 32 40"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Follows the clip from its "new state: playing" at trace line $1, seen at
# $2 ms: 2 s before its end it has not ended and shows its picture; its end
# comes no earlier than about its length. $3 names the screenshot.
expect_paced() {
  local from=$1 started=$2 name=$3 shot ended
  sleep 2
  ! tail -n +$((from + 1)) "$e2e_dir/trace.txt" | grep -qxF EC_COMPLETE ||
    e2e_fail "$name: the 4 s clip ended within $(($(now_ms) - started)) ms"
  shot=$(e2e_screenshot "$name")
  e2e_pixel_near "$shot" 160 120 224 160 32 40 ||
    e2e_fail "$name: at half its length the clip's picture is not on screen: (160,120) is $(e2e_pixel "$shot" 160 120) ($shot)"
  e2e_wait_trace EC_COMPLETE 10 "$from"
  ended=$(($(now_ms) - started))
  [ "$ended" -ge 3500 ] || e2e_fail "$name: the 4 s clip ended after $ended ms"
  e2e_log "$name: the clip ended $ended ms after it began"
}

# Opens the clip through Ctrl+U and follows it.
open_clip_and_follow() {
  local n at
  n=$(e2e_trace_lines)
  e2e_open_url "$(e2e_winpath "$clip")"
  at=$(e2e_wait_trace_match '^new state: playing$' 20 "$n")
  expect_paced "$at" "$(now_ms)" "$1"
}

e2e_start_player
# Each failing medium runs its empty graph to its end, and Close File then
# leaves nothing loaded.
for failing in missing.mp4:"Unknown error: 80070002" \
  not_media.mp4:"Failure: No combination of filters could be found to render the stream."; do
  name=${failing%%:*}
  e2e_open_failing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/$name")" "${failing#*:}" "$name"
  n=$(e2e_trace_lines)
  e2e_key ctrl+w
  e2e_wait_trace "new state: unloaded" 10 "$n"
  open_clip_and_follow "after_$name"
done
e2e_close

# Next from a failed entry: a long clip plays while Repeat Track is chosen;
# Next moves to a missing file, whose empty graph runs and ends, and is not
# repeated; Next again loads the clip, and Space plays it.
n=$(e2e_trace_lines)
e2e_start_player "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")" \
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA/missing.mp4")" "$(e2e_winpath "$clip")"
e2e_wait_trace_match '^new state: playing$' 20 "$n" >/dev/null
e2e_click 160 120 3
e2e_wait_popups 1
xdotool key m
e2e_wait_popups 2
xdotool key t
e2e_wait_no_popups

# The panel's Next button, with the pointer on the bottom band (the window
# is the long clip's 320 x 240).
click_next() {
  e2e_move 150 225; sleep 0.3; e2e_move 152 226; sleep 0.3
  e2e_click 82 213
}
n=$(e2e_trace_lines)
click_next
at=$(e2e_wait_trace_match '^current state: playing$' 10 "$n")
load=$(e2e_wait_trace_match '^unsigned __int64 __cdecl tolvik::do_load\(void\)$' 10 "$at")
e2e_wait_trace "Unknown error: 80070002" 10 "$load"
ending=$(e2e_wait_trace_match '^posting ending \(405\)$' 20 "$load")
e2e_wait_trace "new state: stopped" 20 "$ending"
e2e_expect_window_name missing.mp4
n=$(e2e_trace_lines)
click_next
e2e_wait_trace "new state: stopped" 10 "$n"
e2e_expect_window_name clip_h264_aac.mp4
n=$(e2e_trace_lines)
e2e_key space
at=$(e2e_wait_trace_match '^new state: playing$' 10 "$n")
expect_paced "$at" "$(now_ms)" after_next_from_missing
e2e_close
e2e_log "after failed media: ok"
