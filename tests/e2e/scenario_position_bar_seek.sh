# After a click on the position bar of a clip with audio and video, the
# next entry plays (under Wine a seek of a running graph with both
# used to leave the next Stop waiting for good: docs/wine.md).
. "$(dirname "$0")/driver.sh"
e2e_begin position_bar_seek
scratch=$(e2e_scratch)
# 20 s at 320 x 240: red for the first 10 s, green after, with a tone.
ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=0xff0000:s=320x240:r=25:d=10" -f lavfi -i "color=c=0x00ff00:s=320x240:r=25:d=10" \
  -f lavfi -i "sine=f=440:d=20" -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a \
  -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_s16le -ar 22050 "$scratch/halves.avi"
cp "$scratch/halves.avi" "$scratch/halves_two.avi"
e2e_start_player "$(e2e_winpath "$scratch/halves.avi")" "$(e2e_winpath "$scratch/halves_two.avi")"
e2e_wait_trace "new state: playing" 20
e2e_wait_picture red "the clip does not show" 10 "160 120 255 0 0 60" >/dev/null
# The panel shows while the pointer is over it; x = 200 is on the track,
# which runs from about x = 95 to 290 of a 320-pixel window. (Where a click
# on the track lands is not checked here.)
e2e_move 160 225
sleep 1
e2e_click 200 227
sleep 1
n=$(e2e_trace_lines)
e2e_key Next
e2e_wait_trace "new state: playing" 10 "$n"
e2e_expect_window_name "halves_two.avi"
e2e_close
e2e_log "position bar seek: ok"
