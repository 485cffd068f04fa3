# A click on the position bar quicker than a frame (xdotool's click: press
# and release within a few milliseconds) seeks to where it was made. Paused
# near the start of a 30 s clip in its 320 x 240 window (the bar's thumb
# travels 175 pixels from x 107.5), a click at x 238 (drag offset 131,
# 74.9 %) brings the thumb there, and a click at x 151 (25.1 %) back.
# The clip has no sound: under Wine a graph with sound cannot be stopped
# after a seek (docs/wine.md).
. "$(dirname "$0")/driver.sh"
e2e_begin seek_click
media=$(e2e_scratch)
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=0x2080ff:s=320x240:r=25:d=30" \
  -c:v mjpeg -q:v 8 -pix_fmt yuvj420p "$media/silent_320x240.avi"
e2e_start_player
n=$(e2e_trace_lines)
e2e_open_url "$(e2e_winpath "$media/silent_320x240.avi")"
window=$(e2e_wait_window "silent_320x240.avi" 10)
e2e_window=$window
n=$(e2e_wait_trace_match '^new state: playing$' 20 "$n")
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
paused=$(e2e_trace_lines)

# The thumb's centre column in a screenshot: its light body is the only
# light in the bar's row 22 pixels above the window's bottom edge.
thumb_centre() {
  convert "$1" -crop 200x1+94+218 +repage -colorspace gray -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $4 > 170 { if (f == "") f = $1; l = $1 } END { if (f != "") print int((f + l) / 2) + 94 }'
}
# Waits until the thumb is within 3 pixels of the column.
expect_thumb_at() {
  local want=$1 name=$2 i shot at=""
  for ((i = 0; i < 50; i++)); do
    shot=$(e2e_screenshot "$name")
    at=$(thumb_centre "$shot")
    [ -n "$at" ] && [ $((at - want)) -le 3 ] && [ $((want - at)) -le 3 ] && { e2e_log "$name: the thumb is at $at"; return 0; }
    sleep 0.1
  done
  e2e_fail "the thumb is at '${at}', not $want ($name, $shot)"
}

# The pointer on the panel shows it; the thumb is near the bar's start.
e2e_move 200 230; sleep 0.3; e2e_move 202 232
expect_thumb_at 110 paused_at_start
e2e_click 238 220
expect_thumb_at 238 clicked_at_75
e2e_click 151 220
expect_thumb_at 151 clicked_at_25
! tail -n +$((paused + 1)) "$e2e_dir/trace.txt" | grep -q '^new state: ' ||
  e2e_fail "the clicks changed the state: $(tail -n +$((paused + 1)) "$e2e_dir/trace.txt" | grep '^new state: ' | head -n 1)"
e2e_close
e2e_log "seek click: ok"
