# Files whose contents cannot be played (random bytes, truncated, empty)
# each end stopped with their trace line; an audio-only file loads without
# video and plays, keeping the window's size; then a good file plays.
. "$(dirname "$0")/driver.sh"
e2e_begin bad_media
e2e_start_player

unplayable="Failure: No combination of filters could be found to render the stream."
for name in not_media.avi not_media.mp4 truncated.avi truncated.mp4 empty.avi; do
  e2e_open_failing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/$name")" "$unplayable" "$name"
done

# A 320 x 240 clip sets the window's size; it plays its second to the end and
# is reloaded, stopped.
n=$(e2e_trace_lines)
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_320x240_50.avi")" clip_320x240_50.avi
ending=$(e2e_wait_trace_match '^posting ending \(405\)$' 20 "$n")
e2e_wait_trace "new state: stopped" 20 "$ending"
e2e_geometry
[ "$e2e_w.$e2e_h" = "320.240" ] || e2e_fail "the window is ${e2e_w}x$e2e_h after a 320 x 240 clip"

# Audio only: nothing is connected to the renderer, so there is no video size
# to look for; the window keeps its size, the splash shows, and the sound
# plays to its end.
n=$(e2e_trace_lines)
e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/audio_only.wav")" audio_only.wav
e2e_wait_picture audio_only "no splash while the sound plays" 5 "20 120 255 255 255 30" >/dev/null
e2e_wait_trace EC_COMPLETE 20 "$n"
e2e_geometry
[ "$e2e_w.$e2e_h" = "320.240" ] || e2e_fail "the window is ${e2e_w}x$e2e_h after the audio-only file"
! tail -n +$((n + 1)) "$e2e_dir/trace.txt" | grep -qxF "Warning: no size detected" ||
  e2e_fail "a size was looked for without video"

e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")" clip_640x480_25.avi
e2e_wait_picture good "the centre is not the clip's colour" 5 "320 240 32 128 255 40" >/dev/null
e2e_close
e2e_log "bad media: ok"
