# Widths at which the platform's decoder pads its rows show the clip: a
# still of fine detail (small text, one-pixel lines, a one-pixel
# checkerboard, colour) at 854 x 480, 641 x 361 and 644 x 480, each played
# at 100 % in one run of the player, shows in the window as ffmpeg decodes it
# (PSNR of the window's screenshot against ffmpeg's frame; 641 x 361 gets a
# 640 x 360 window, which shows the frame 1:1 less its first column and
# row, so there against the frame cut the same way). With
# the rows read as packed the picture is sheared and green, a few dB from the
# frame, and at 644 wide the platform's copy faults. Read right: 47.8 dB at
# 854, 47.5 at 644 (both YUY2), 41.3 at 641 x 361 (RGB32, converted by the
# platform's decoder, which differs from ffmpeg by a level here and there);
# YUY2 read with the wrong row length at 641 x 361 gave 34.2 dB.
. "$(dirname "$0")/driver.sh"
e2e_begin odd_widths

media=$(e2e_scratch)

# The still at the given size: a checkerboard above one-pixel lines, both
# ways, on the left; small text and two colour blocks on the right; a
# colour ramp across the bottom.
still() {
  local w=$1 h=$2 out=$3 half=$(($1 / 4 * 2))
  convert -size "${w}x${h}" xc:white \
    -fill black -draw "rectangle 10,10 $((half - 10)),$((h / 4))" \
    -fill "pattern:gray50" -draw "rectangle 10,10 $((half - 10)),$((h / 4))" \
    -stroke black -strokewidth 1 +antialias \
    -draw "$(for x in $(seq 10 2 $((half - 10))); do printf 'line %d,%d %d,%d ' "$x" $((h / 4 + 10)) "$x" $((h / 2)); done)" \
    -draw "$(for y in $(seq $((h / 2 + 10)) 2 $((h * 3 / 4))); do printf 'line 10,%d %d,%d ' "$y" $((half - 10)) "$y"; done)" \
    +stroke -antialias -font DejaVu-Sans -pointsize 9 -fill black \
    -annotate +$((half + 10))+30 "The quick brown fox jumps over the lazy dog 0123456789" \
    -annotate +$((half + 10))+50 "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS !?#&*()" \
    -fill "#c02020" -draw "rectangle $((half + 10)),80 $((half + 100)),$((h / 2))" \
    -fill "#2040c0" -draw "rectangle $((half + 110)),80 $((half + 200)),$((h / 2))" \
    \( -size $((w - 20))x$((h / 8)) gradient:red-blue \) -geometry +10+$((h * 7 / 8 - 10)) -composite \
    "$out"
}

# clip size:window size at 100 %:the least PSNR a right picture gives
cases="854x480:854x480:44 641x361:640x360:38 644x480:644x480:44"
for c in $cases; do
  IFS=: read -r size window least <<<"$c"
  w=${size%x*} h=${size#*x}
  still "$w" "$h" "$media/still_$size.png"
  # A still played for 30 s, five frames a second, and what it decodes to
  # at the window's size.
  ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -framerate 5 -i "$media/still_$size.png" -t 30 \
    -c:v mjpeg -q:v 2 -pix_fmt yuvj420p "$media/still_$size.avi"
  ww=${window%x*} wh=${window#*x}
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$media/still_$size.avi" -frames:v 1 \
    -vf "format=rgb24,crop=$ww:$wh:$((w - ww)):$((h - wh))" -pix_fmt rgb24 "$e2e_dir/decoded_$size.png"
done

e2e_start_player
for c in $cases; do
  IFS=: read -r size window least <<<"$c"
  n=$(e2e_trace_lines)
  e2e_open_url "$(e2e_winpath "$media/still_$size.avi")"
  e2e_wait_trace "new state: playing" 20 "$n"
  e2e_key space
  e2e_wait_trace "new state: paused" 20 "$n"
  shot=$(e2e_shot_at "${window%x*}" "${window#*x}" "picture_$size")
  db=$(e2e_psnr "$shot" "$e2e_dir/decoded_$size.png")
  e2e_log "$size at 100 %: $db dB against the decoded frame"
  awk -v d="$db" -v least="$least" 'BEGIN { exit !(d == "inf" || d + 0 >= least) }' ||
    e2e_fail "$size at 100 %: the picture is $db dB from the decoded frame, under $least"
done

e2e_close
e2e_log "odd widths: ok"
