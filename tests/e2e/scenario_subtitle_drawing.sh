# Subtitles on the picture: a cue from 1.0 s to 2.5 s of the .srt beside a
# clip puts white text in the lower band of the picture while the position
# is inside it and none at 3.5 s; played again from Home it shows and goes;
# V hides it and shows it again; a .vtt chosen in the file dialogue replaces
# it; in full screen the text is there and larger. Paused, the positions
# come from clicks on the position bar of the 320 x 240 window (the thumb
# travels 175 pixels from x 107: x 138 is 1.77 s of the 10 s clip, x 168
# 3.49 s) rather than from racing the clock.
# The clip has no sound: under Wine a graph with sound cannot be stopped
# after a seek (docs/wine.md).
. "$(dirname "$0")/driver.sh"
e2e_begin subtitle_drawing
scratch=$(e2e_scratch)
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=320x240:r=25:d=10" \
  -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$scratch/film.avi"
printf '1\r\n00:00:01,000 --> 00:00:02,500\r\nHELLO THERE\r\n' >"$scratch/film.srt"
printf 'WEBVTT\n\n00:03.000 --> 00:04.500\nCHOSEN LATER\n' >"$scratch/chosen.vtt"
film=$(e2e_winpath "$scratch/film.avi")

# Light pixels (over 70 % grey: the letters over black) in a region.
light_pixels() {
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 70% -format "%[fx:int(mean*w*h+0.5)]" info:
}
# The height of the light pixels' bounding box in a region.
light_height() {
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 70% -trim -format "%h" info:
}
lower_band=320x90+0+150
upper_part=320x150+0+0
# The pointer in the middle of the picture: both bands fade out.
rest_pointer() { e2e_move 160 120; sleep 0.3; e2e_move 162 122; sleep 1.5; }
# A click on the bar while paused seeks there; the bands fade out after it.
seek_click() { e2e_move 200 230; sleep 0.3; e2e_click "$1" 220; sleep 0.5; rest_pointer; }
expect_cue() {
  local name=$1 shot light
  shot=$(e2e_screenshot "$name")
  light=$(light_pixels "$shot" $lower_band)
  e2e_log "$name: $light light pixels in the lower band" >&2
  [ "$light" -ge 30 ] || e2e_fail "$name: no cue in the lower band: $light light pixels ($shot)"
  [ "$(light_pixels "$shot" $upper_part)" = 0 ] || e2e_fail "$name: light above the lower band ($shot)"
  echo "$shot"
}
expect_no_cue() {
  local name=$1 shot light
  shot=$(e2e_screenshot "$name")
  light=$(light_pixels "$shot" $lower_band)
  [ "$light" = 0 ] || e2e_fail "$name: $light light pixels in the lower band, where no cue should be ($shot)"
}

e2e_start_player "$film"
e2e_wait_trace "new state: playing" 20
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/film.srt") shown with the medium" 10
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"

seek_click 138
shot=$(expect_cue inside_the_cue)
windowed_height=$(light_height "$shot" $lower_band)
seek_click 168
expect_no_cue after_the_cue

# From the start, paused: nothing yet; played, the cue comes and goes.
n=$(e2e_trace_lines)
e2e_key Home
e2e_wait_trace_match '^seek to 0 ms: at -?[0-9]+ ms$' 5 "$n" >/dev/null
sleep 0.5
expect_no_cue at_the_start
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: playing" 10 "$n"
deadline=$(($(date +%s) + 6))
while :; do
  shot=$(e2e_screenshot played_again)
  [ "$(light_pixels "$shot" $lower_band)" -ge 30 ] && break
  [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "played from Home, the cue never showed ($shot)"
  sleep 0.1
done
e2e_log "played from Home: the cue shows"
deadline=$(($(date +%s) + 6))
while :; do
  shot=$(e2e_screenshot played_past)
  [ "$(light_pixels "$shot" $lower_band)" = 0 ] && break
  [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "played from Home, the cue never went ($shot)"
  sleep 0.1
done
e2e_log "played from Home: the cue goes"
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"

# V hides it, with its notice, and V again shows it.
seek_click 138
expect_cue before_v >/dev/null
n=$(e2e_trace_lines)
e2e_key v
e2e_wait_trace "Subtitles off" 5 "$n"
sleep 0.3
expect_no_cue hidden_by_v
# Its notice in the picture's top-left corner.
light=$(light_pixels "$e2e_dir/hidden_by_v.png" 220x32+4+14)
[ "$light" -ge 40 ] || e2e_fail "no notice after V: $light light pixels ($e2e_dir/hidden_by_v.png)"
n=$(e2e_trace_lines)
e2e_key v
e2e_wait_trace "Subtitles on" 5 "$n"
sleep 0.3
# The notice "Subtitles on" is in the top-left corner: only the band counts.
shot=$(e2e_screenshot shown_by_v)
[ "$(light_pixels "$shot" $lower_band)" -ge 30 ] || e2e_fail "V did not show the cue again ($shot)"
sleep 2.5

# Chosen in the file dialogue, the .vtt replaces the .srt: nothing at 1.77 s,
# its own cue at 3.49 s.
n=$(e2e_trace_lines)
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "$(e2e_winpath "$scratch/chosen.vtt")"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/chosen.vtt") shown with the medium" 10 "$n"
e2e_wait_window "film.avi" 5 >/dev/null
rest_pointer
expect_no_cue vtt_not_at_the_srt_cue
seek_click 168
expect_cue vtt_cue >/dev/null

# Full screen: the same cue, larger.
e2e_double_click 160 120
i=0
while :; do
  e2e_geometry
  [ "$e2e_w" = 1920 ] && [ "$e2e_h" = 1080 ] && break
  i=$((i + 1)); [ $i -lt 50 ] || e2e_fail "window is ${e2e_w}x${e2e_h}, not full screen"
  sleep 0.1
done
e2e_move 960 540; sleep 0.3; e2e_move 962 542; sleep 1.5
shot=$(e2e_screenshot full_screen)
light=$(light_pixels "$shot" 1920x400+0+680)
[ "$light" -ge 100 ] || e2e_fail "no cue in full screen: $light light pixels ($shot)"
full_height=$(light_height "$shot" 1920x400+0+680)
e2e_log "the cue's letters: $windowed_height pixels high in the window, $full_height in full screen"
[ "$full_height" -ge $((windowed_height * 3)) ] ||
  e2e_fail "the cue is $full_height pixels high in full screen, $windowed_height in the window ($shot)"
e2e_close
e2e_log "subtitle drawing: ok"
