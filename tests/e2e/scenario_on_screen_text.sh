# The text over the picture: the notice of a key's change appears in the
# picture's top-left corner and is gone 3 s later, over white and over
# black; the panel's time read-out changes from one second to the next while
# playing; the time under the pointer shows over the position bar; Period
# while paused steps a frame or, where the graph cannot, says so and changes
# nothing else.
. "$(dirname "$0")/driver.sh"
e2e_begin on_screen_text
scratch=$(e2e_scratch)

# 60 s at 320 x 240: white for 10 s, black after, with a tone (the volume
# keys need the audio).
ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "color=c=white:s=320x240:r=25:d=10" -f lavfi -i "color=c=black:s=320x240:r=25:d=50" \
  -f lavfi -i "sine=f=440:d=60" -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" -map "[v]" -map 2:a \
  -c:v mjpeg -q:v 2 -pix_fmt yuvj420p -c:a pcm_s16le -ar 22050 "$scratch/halves.avi"
white="160 120 255 255 255 30"
black="160 120 0 0 0 30"

# Where the notice goes in a 320 x 240 window, with room around it.
notice_area=220x32+4+14
# Pixels under 30 % grey (the outline over white) and over 70 % (the
# letters over black) in a region of a screenshot.
light_pixels() {
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 70% -format "%[fx:int(mean*w*h+0.5)]" info:
}
# The pointer in the middle of the picture: both bands fade out.
rest_pointer() { e2e_move 160 120; sleep 0.3; e2e_move 162 122; }

e2e_start_player "$(e2e_winpath "$scratch/halves.avi")"
e2e_wait_trace "new state: playing" 20
rest_pointer
shot=$(e2e_wait_picture before "the white half does not show" 10 "$white")
sleep 1
shot=$(e2e_screenshot before_notice)
[ "$(e2e_dark_pixels "$shot" $notice_area)" = 0 ] || e2e_fail "something dark in the corner before any key ($shot)"

# Over white: the outline shows, then everything is gone.
n=$(e2e_trace_lines)
e2e_key Down
e2e_wait_trace_match '^volume -?[0-9]+: the graph has -?[0-9]+$' 5 "$n" >/dev/null
t=$(date +%s%N)
# The notice comes with the next frame, within 1 s. The first frame that
# draws anything but copies takes some 30 ms longer under Wine (its
# Direct3D makes a 64 MiB buffer then, docs/wine.md), and this is it.
while :; do
  shot=$(e2e_screenshot notice_over_white)
  dark=$(e2e_dark_pixels "$shot" $notice_area)
  [ "$dark" -lt 40 ] && [ "$(date +%s%N)" -lt $((t + 1000000000)) ] || break
  sleep 0.05
done
e2e_log "the notice over white: $dark dark pixels"
[ "$dark" -ge 40 ] || e2e_fail "no notice over the white picture after Down: $dark dark pixels ($shot)"
# Nothing of it outside its corner.
[ "$(e2e_dark_pixels "$shot" 320x100+0+100)" = 0 ] || e2e_fail "the notice reaches below its corner ($shot)"
sleep $(awk -v t="$t" -v now="$(date +%s%N)" 'BEGIN { s = 3 - (now - t) / 1e9; print (s > 0 ? s : 0) }')
shot=$(e2e_screenshot notice_gone)
dark=$(e2e_dark_pixels "$shot" $notice_area)
[ "$dark" = 0 ] || e2e_fail "the notice is still there 3 s after the key: $dark dark pixels ($shot)"

# Over black: a seek's notice, the letters light.
n=$(e2e_trace_lines)
e2e_key Right Right
e2e_wait_trace_match '^seek to 1[0-9]{4} ms: at -?[0-9]+ ms$' 5 "$n" >/dev/null
shot=$(e2e_wait_picture notice_over_black "the seek did not reach the black half" 5 "$black" "300 200 0 0 0 30")
light=$(light_pixels "$shot" $notice_area)
e2e_log "the seek's notice over black: $light light pixels"
[ "$light" -ge 40 ] || e2e_fail "no notice over the black picture after Right: $light light pixels ($shot)"
sleep 3
shot=$(e2e_screenshot notice_gone_over_black)
[ "$(light_pixels "$shot" $notice_area)" = 0 ] || e2e_fail "the seek's notice is still there after 3 s ($shot)"

# The read-out: right-aligned just above the panel, white over the black
# half; a second later it reads another time.
readout_area=120x20+196+180
e2e_move 60 225; sleep 0.3; e2e_move 62 226
sleep 1
first=$(e2e_screenshot readout_first)
sleep 1.2
second=$(e2e_screenshot readout_second)
for shot in "$first" "$second"; do
  light=$(light_pixels "$shot" $readout_area)
  [ "$light" -ge 30 ] || e2e_fail "no read-out above the panel: $light light pixels ($shot)"
done
convert "$first" -crop $readout_area +repage "$e2e_dir/readout_first_area.png"
convert "$second" -crop $readout_area +repage "$e2e_dir/readout_second_area.png"
changed=$(compare -metric AE "$e2e_dir/readout_first_area.png" "$e2e_dir/readout_second_area.png" null: 2>&1 || true)
e2e_log "the read-out a second later: $changed pixels changed"
[ "${changed%% *}" -gt 0 ] 2>/dev/null || e2e_fail "the read-out did not change in a second while playing ($first, $second)"

# The time under the pointer over the bar: above the panel, over the pointer.
hover_area=60x18+130+182
shot=$(e2e_screenshot no_hover)
[ "$(light_pixels "$shot" $hover_area)" = 0 ] || e2e_fail "a time above the bar's middle with the pointer on the buttons ($shot)"
e2e_move 160 220; sleep 0.3; e2e_move 161 220
sleep 0.5
shot=$(e2e_screenshot hover)
light=$(light_pixels "$shot" $hover_area)
e2e_log "the time over the bar's middle: $light light pixels"
[ "$light" -ge 20 ] || e2e_fail "no time over the bar under the pointer: $light light pixels ($shot)"

# Period while paused: a graph that steps shows the next frame and pauses
# again (EC_STEP_COMPLETE); one that cannot (Wine's) shows "Cannot step" and
# nothing else changes: no state, no seek, the picture the same outside the
# notice's corner. And a play mode chosen from the menu, and a seek key with
# nothing loaded, are told there too.
rest_pointer
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
sleep 2.5
before=$(e2e_screenshot before_period)
n=$(e2e_trace_lines)
e2e_key period
line=$(e2e_wait_trace_match '^frame step: 0x[0-9a-f]+$' 5 "$n")
said=$(sed -n "${line}p" "$e2e_dir/trace.txt")
e2e_log "Period while paused: $said"
if [ "$said" = "frame step: 0x0" ]; then
  e2e_wait_trace "EC_STEP_COMPLETE" 5 "$n"
else
  shot=$(e2e_screenshot cannot_step)
  light=$(light_pixels "$shot" $notice_area)
  [ "$light" -ge 40 ] || e2e_fail "no notice after '$said': $light light pixels ($shot)"
  sleep 1
  convert "$before" -fill black -draw "rectangle 0,0 240,50" "$e2e_dir/before_period_rest.png"
  convert "$(e2e_screenshot after_period)" -fill black -draw "rectangle 0,0 240,50" "$e2e_dir/after_period_rest.png"
  changed=$(compare -metric AE "$e2e_dir/before_period_rest.png" "$e2e_dir/after_period_rest.png" null: 2>&1 || true)
  [ "${changed%% *}" = 0 ] || e2e_fail "Period that could not step changed $changed pixels outside the notice"
fi
since=$(e2e_trace_between $((n + 1)) '$' | grep -E '^(new state: |seek to )' || true)
[ -z "$since" ] || e2e_fail "Period changed more than the frame: $since"
# Not paused, Period does nothing at all.
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: playing" 10 "$n"
n=$(e2e_trace_lines)
e2e_key period
sleep 0.5
[ "$(e2e_trace_between $((n + 1)) '$' | grep -c '^frame step: ' || true)" = 0 ] || e2e_fail "Period stepped while playing"

# A play mode chosen from the menu: its name, over the black picture.
sleep 2.5
shot=$(e2e_screenshot before_play_mode)
[ "$(light_pixels "$shot" $notice_area)" = 0 ] || e2e_fail "a notice in the corner before the menu ($shot)"
e2e_key shift+F10
sleep 0.5
xdotool key --delay 100 m t
sleep 0.5
shot=$(e2e_screenshot play_mode_notice)
light=$(light_pixels "$shot" $notice_area)
e2e_log "Repeat Track from the menu: $light light pixels in the corner"
[ "$light" -ge 40 ] || e2e_fail "no notice after Play Mode > Repeat Track: $light light pixels ($shot)"

# Nothing loaded: a seek key's "Cannot seek" over the splash.
n=$(e2e_trace_lines)
e2e_key ctrl+w
e2e_wait_trace "new state: unloaded" 10 "$n"
sleep 2.5
shot=$(e2e_screenshot splash)
[ "$(e2e_dark_pixels "$shot" $notice_area)" = 0 ] || e2e_fail "something dark in the splash's corner ($shot)"
n=$(e2e_trace_lines)
e2e_key Right
e2e_wait_trace "Cannot seek" 5 "$n"
sleep 0.2
shot=$(e2e_screenshot cannot_seek)
dark=$(e2e_dark_pixels "$shot" $notice_area)
e2e_log "Right with nothing loaded: $dark dark pixels in the corner"
[ "$dark" -ge 40 ] || e2e_fail "no notice after Right with nothing loaded: $dark dark pixels ($shot)"
e2e_close
e2e_log "on-screen text: ok"
