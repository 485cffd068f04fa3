# The right button opens the context menu; Size > 200% chosen with the
# keyboard doubles the window; Alt+1/2/3 and Shift+4 give the sizes the rules
# give for a 320 x 240 video (16:9 at 100%: 426.67 -> 426 stored and requested)
# and for a 640 x 480 one (16:9 at 100%: 853 stored, an 852-wide window).
# A picture larger than the 1920 x 1080 display at the chosen zoom (a
# 3840 x 2160 clip at 100 %, a 1280 x 720 one at 200 %) makes a 1920 x 1080
# window at the screen's corner that shows the whole picture, windowed and
# after full screen and back.
. "$(dirname "$0")/driver.sh"
e2e_begin sizes
e2e_start_player
e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/long_320x240_25.avi")"
e2e_wait_trace "new state: playing"
window=$(e2e_wait_window "long_320x240_25.avi" 10)
expect_size() {
  local w=$1 h=$2 i=0
  while :; do
    e2e_geometry "$window"
    [ "$e2e_w" = "$w" ] && [ "$e2e_h" = "$h" ] && return 0
    i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not ${w}x${h} ($3)"
    sleep 0.1
  done
}
e2e_focus "$window"
e2e_click 160 120 3
e2e_wait_popups
xdotool key s 2
expect_size 640 480 "menu 200%"
e2e_key alt+1; expect_size 160 120 "Alt+1"
e2e_key alt+2; expect_size 320 240 "Alt+2"
e2e_key alt+3; expect_size 640 480 "Alt+3"
e2e_key alt+2; expect_size 320 240 "Alt+2 again"
e2e_key shift+4; expect_size 426 240 "Shift+4 (16:9)"
e2e_key shift+1; expect_size 320 240 "Shift+1"

e2e_open_url "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")"
window=$(e2e_wait_window "clip_640x480_25.avi" 20)
e2e_focus "$window"
e2e_key alt+1; expect_size 320 240 "Alt+1, 640 x 480"
e2e_key alt+2; expect_size 640 480 "Alt+2, 640 x 480"
e2e_key alt+3; expect_size 1280 960 "Alt+3, 640 x 480"
e2e_key alt+2; expect_size 640 480 "Alt+2 again, 640 x 480"
e2e_key shift+4; expect_size 852 480 "Shift+4 (16:9), 640 x 480"
e2e_key shift+1; expect_size 640 480 "Shift+1, 640 x 480"

# Four quadrants of their own colour: the whole picture shows when each
# quadrant of the window has its colour.
media=$(e2e_scratch)
# With a tone: here a second clip without sound in one run of the player
# completed at once, ending before it was looked at (not yet explained).
quadrants() {
  local size=$1 out=$2; shift 2
  local half="$(( ${size%x*} / 2 ))x$(( ${size#*x} / 2 ))"
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \
    "color=c=0xd02020:s=$half:r=2:d=20[a];color=c=0x20c020:s=$half:r=2:d=20[b];color=c=0x2040e0:s=$half:r=2:d=20[c];color=c=0xe0d020:s=$half:r=2:d=20[d];[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack" \
    -f lavfi -i "sine=f=330:d=20" -shortest "$@" "$media/$out"
}
quadrants 3840x2160 big_3840x2160.mp4 -c:v libx264 -preset ultrafast -crf 35 -pix_fmt yuv420p -c:a aac -b:a 32k
quadrants 1280x720 clip_1280x720.avi -c:v mjpeg -q:v 10 -pix_fmt yuvj420p -c:a pcm_s16le -ar 8000
# Each quarter of the window shows its quadrant's colour.
wait_quadrants() {
  local name=$1 w h
  e2e_geometry "$window"
  w=$e2e_w h=$e2e_h
  e2e_wait_picture "$name" "the whole picture is not in the window ($name)" 10 \
    "$((w / 4)) $((h / 4)) 208 32 32" "$((3 * w / 4)) $((h / 4)) 32 192 32" \
    "$((w / 4)) $((3 * h / 4)) 32 64 224" "$((3 * w / 4)) $((3 * h / 4)) 224 208 32" >/dev/null
}
# At the window's size, at the screen's top-left corner, with all four
# quadrants in their places (the pointer rests in the middle, away from the
# bands).
expect_whole_picture() {
  local name=$1 w=$2 h=$3
  expect_size "$w" "$h" "$name"
  e2e_geometry "$window"
  [ "$e2e_x" = 0 ] && [ "$e2e_y" = 0 ] || e2e_fail "the ${w}x${h} window is at $e2e_x,$e2e_y ($name)"
  # Not where the pointer is: a move with --sync to its own place waits.
  e2e_move $((w / 2 + 4)) $((h / 2 + 4)); sleep 0.3; e2e_move $((w / 2 + 2)) $((h / 2 + 2))
  wait_quadrants "$name"
  e2e_log "$name: the whole picture in a ${w}x${h} window at 0,0"
}
# Opens a clip and pauses it once its picture shows, so that its end does
# not come in the middle.
open_paused() {
  local n
  n=$(e2e_trace_lines)
  e2e_open_url "$(e2e_winpath "$media/$1")"
  window=$(e2e_wait_window "$1" 20)
  e2e_window=$window
  n=$(e2e_wait_trace_match '^new state: playing$' 20 "$n")
  wait_quadrants "${1%.*}_playing"
  e2e_key space
  e2e_wait_trace "new state: paused" 10 "$n"
}
open_paused big_3840x2160.mp4
expect_whole_picture big_100 1920 1080
e2e_double_click 960 540
expect_whole_picture big_full_screen 1920 1080
sleep 0.5
e2e_double_click 960 540
expect_whole_picture big_restored 1920 1080

open_paused clip_1280x720.avi
e2e_key alt+3; expect_whole_picture hd_200 1920 1080
e2e_double_click 960 540
expect_whole_picture hd_200_full_screen 1920 1080
sleep 0.5
e2e_double_click 960 540
expect_whole_picture hd_200_restored 1920 1080
e2e_key alt+2; expect_size 1280 720 "Alt+2, 1280 x 720"
e2e_close
e2e_log "sizes: ok"
