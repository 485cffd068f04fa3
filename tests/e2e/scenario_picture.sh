# The picture is the clip: a still of fine detail (small text, one-pixel
# lines, a one-pixel checkerboard; 640 x 480 MJPEG) played at 100 % shows in
# the window as ffmpeg decodes it, within the codec's and the colour
# conversion's rounding (PSNR of the window's screenshot against ffmpeg's
# frame). At 200 % and 50 % the figures against ffmpeg's bilinear scaling
# of the frame are logged. At 16:9, a window of odd width, the picture is the
# frame widened as drawn, one pixel to a pixel of the window. Paused after
# playing at 50 %, the frame shown at 100 % is the frame again.
# With e2e_dpi set the prefix has that DPI (LogPixels): the picture and the
# window sizes are the same.
. "$(dirname "$0")/driver.sh"
e2e_begin "picture${e2e_dpi:+_$e2e_dpi}"
if [ -n "${e2e_dpi:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$e2e_dpi" /f >/dev/null 2>&1 </dev/null
fi

media=$(e2e_scratch)
still="$media/still.png"
# Left half: a one-pixel checkerboard above one-pixel lines, both ways, in
# grey and in colour; right half: small text in black and in colour; a
# colour ramp across the bottom.
convert -size 640x480 xc:white \
  -fill black -draw "rectangle 20,20 299,139" \
  -fill "pattern:gray50" -draw "rectangle 20,20 299,139" \
  -stroke black -strokewidth 1 +antialias \
  -draw "$(for x in $(seq 20 2 298); do printf 'line %d,160 %d,239 ' "$x" "$x"; done)" \
  -draw "$(for y in $(seq 260 2 338); do printf 'line 20,%d 299,%d ' "$y" "$y"; done)" \
  -stroke "#c02020" -draw "$(for x in $(seq 21 3 298); do printf 'line %d,350 %d,420 ' "$x" "$x"; done)" \
  +stroke -antialias -font DejaVu-Sans -pointsize 9 -fill black \
  -annotate +330+40 "The quick brown fox jumps over the lazy dog 0123456789" \
  -annotate +330+60 "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS !?#&*()" \
  -pointsize 11 -fill "#2040c0" -annotate +330+90 "Sphinx of black quartz, judge my vow." \
  -pointsize 8 -fill "#208020" -annotate +330+110 "small text: il1| 0O8B rn m vv w ,.;:" \
  \( -size 600x40 gradient:red-blue \) -geometry +20+430 -composite \
  "$still"
# A still played for 30 s, five frames a second.
ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -framerate 5 -i "$still" -t 30 \
  -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$media/still.avi"
# What the clip decodes to, and its bilinear scalings.
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$media/still.avi" -frames:v 1 -pix_fmt rgb24 "$e2e_dir/decoded.png"
for size in 1280x960 320x240; do
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$media/still.avi" -frames:v 1 \
    -vf "scale=${size/x/:}:flags=bilinear" -pix_fmt rgb24 "$e2e_dir/decoded_$size.png"
done

e2e_start_player
e2e_open_url "$(e2e_winpath "$media/still.avi")"
e2e_wait_trace "new state: playing"
window=$(e2e_wait_window "still.avi" 10)
e2e_focus "$window"
e2e_window=$window
sleep 1
e2e_key space
e2e_wait_trace "new state: paused"

shot=$(e2e_shot_at 640 480 picture_100)
db=$(e2e_psnr "$shot" "$e2e_dir/decoded.png")
e2e_log "100 %: $db dB against the decoded frame"
awk -v d="$db" 'BEGIN { exit !(d == "inf" || d + 0 >= 40) }' ||
  e2e_fail "at 100 % the picture is $db dB from the decoded frame, under 40"

e2e_key alt+3
shot=$(e2e_shot_at 1280 960 picture_200)
e2e_log "200 %: $(e2e_psnr "$shot" "$e2e_dir/decoded_1280x960.png") dB against ffmpeg's bilinear scaling"
e2e_key alt+1
shot=$(e2e_shot_at 320 240 picture_50)
e2e_log "50 %: $(e2e_psnr "$shot" "$e2e_dir/decoded_320x240.png") dB against ffmpeg's bilinear scaling"

# At 16:9 the window is 853.33 pixels wide: the player keeps 853 x 480 and
# asks the system for 852 x 480. The window shows the frame as drawn at 853
# pixels, its first column left out, rather than 853 columns squeezed onto
# 852. (Clips made as the still's is, of 853 x 480, 640 x 481 or 640 x 482,
# report their completion as soon as they run under Wine: a clip of odd
# size at 100 % cannot be shown here.)
convert "$e2e_dir/decoded.png" -filter Triangle -resize '853x480!' -crop 852x480+1+0 +repage \
  "$e2e_dir/decoded_16_9.png"
e2e_key alt+2
e2e_key shift+4
shot=$(e2e_shot_at 852 480 picture_16_9)
db=$(e2e_psnr "$shot" "$e2e_dir/decoded_16_9.png")
e2e_log "16:9: $db dB against the frame widened to 853 pixels, less its first column"
awk -v d="$db" 'BEGIN { exit !(d == "inf" || d + 0 >= 40) }' ||
  e2e_fail "at 16:9 the picture is $db dB from the frame widened to 853 pixels, under 40"

# Frames that come at 50 % are converted at 320 x 240. Paused and back at
# 100 %, the kept frame is shown at its own size at once, not the small
# picture enlarged.
e2e_key shift+1
e2e_key alt+1
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: playing" 10 "$n"
sleep 1
n=$(e2e_trace_lines)
e2e_key space
e2e_wait_trace "new state: paused" 10 "$n"
e2e_key alt+2
sleep 1  # the zoom's notice is gone by the time of the shot
shot=$(e2e_shot_at 640 480 picture_100_again)
db=$(e2e_psnr "$shot" "$e2e_dir/decoded.png")
e2e_log "100 % after frames at 50 %: $db dB against the decoded frame"
awk -v d="$db" 'BEGIN { exit !(d == "inf" || d + 0 >= 40) }' ||
  e2e_fail "back at 100 % the paused picture is $db dB from the decoded frame, under 40"

e2e_close
e2e_log "picture${e2e_dpi:+ at $e2e_dpi DPI}: ok"
