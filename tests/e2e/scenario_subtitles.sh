# Subtitles: the .srt beside a clip is found and read as it loads; V, Z and
# X trace their change; a .vtt dropped on the window, or chosen in the file
# dialogue, replaces it while the clip plays on; a subtitles file with
# nothing loaded is refused; bad files beside a clip each give their trace
# line while it plays.
. "$(dirname "$0")/driver.sh"
e2e_begin subtitles
scratch=$(e2e_scratch)
cp "$TOLVIK_TEST_MEDIA/long_320x240_25.avi" "$scratch/film.avi"
# The second cue's end comes before its start: skipped, and counted.
printf '1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:04,000 --> 00:00:03,000\r\nback\r\n\r\n3\r\n00:00:05,000 --> 00:00:06,000\r\n<i>World</i>\r\n' \
  >"$scratch/film.srt"
# Tried only when film.srt gives nothing.
printf '1\n00:00:01,000 --> 00:00:02,000\nnot this one\n' >"$scratch/film.en.srt"
printf 'WEBVTT\n\n00:01.000 --> 00:02.500\ndropped\n' >"$scratch/dropped.vtt"
printf 'WEBVTT\n\nNOTE chosen\n\n00:01.000 --> 00:02.500\nchosen\n\n00:03.000 --> 00:04.000\nagain\n' >"$scratch/chosen.vtt"
film=$(e2e_winpath "$scratch/film.avi")

e2e_start_player "$film"
e2e_wait_trace "new state: playing" 20
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/film.srt"): SubRip, 2 cues read, 1 skipped (the first at line 5: an end not after its start)" 10
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/film.srt") shown with the medium" 10
e2e_trace_has "Subtitles $(e2e_winpath "$scratch/film.en.srt"): SubRip, 1 cue read, 0 skipped" &&
  e2e_fail "film.en.srt was read although film.srt gave cues"

# The keys: each change is one trace line. The delay's minus sign is U+2212;
# under Wine the trace comes through the ANSI code page, which has "-" for it.
expect_key() {
  local key=$1 text=$2 n line
  n=$(e2e_trace_lines)
  e2e_key "$key"
  line=$(e2e_wait_trace_match "^${text//−/(−|-)}\$" 5 "$n")
  e2e_log "$key: $(sed -n "${line}p" "$e2e_dir/trace.txt")"
}
expect_key v "Subtitles off"
expect_key v "Subtitles on"
expect_key z "Subtitle delay −0\.1 s"
expect_key z "Subtitle delay −0\.2 s"
expect_key z "Subtitle delay −0\.3 s"
expect_key x "Subtitle delay −0\.2 s"
expect_key x "Subtitle delay −0\.1 s"
expect_key x "Subtitle delay 0\.0 s"
expect_key x "Subtitle delay \+0\.1 s"

# Dropped on the window: attached to the clip, which plays on.
e2e_probe_state
n=$(e2e_trace_lines)
effect=$(wine "$tolvik_build/tools/drop_files.exe" "$e2e_fg" "$(e2e_winpath "$scratch/dropped.vtt")" \
  </dev/null 2>"$e2e_dir/drop.log") || e2e_fail "the drop failed: $effect $(cat "$e2e_dir/drop.log")"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/dropped.vtt"): WebVTT, 1 cue read, 0 skipped" 10 "$n"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/dropped.vtt") shown with the medium" 10 "$n"

# Chosen in the file dialogue: the same.
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "$(e2e_winpath "$scratch/chosen.vtt")"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/chosen.vtt"): WebVTT, 2 cues read, 0 skipped" 10 "$n"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/chosen.vtt") shown with the medium" 10 "$n"
e2e_wait_window "film.avi" 5 >/dev/null
if e2e_trace_between "$n" '$' | grep -qE '^(new state: (stopped|unloaded)|.*do_load)'; then
  e2e_fail "attaching subtitles stopped or reloaded the clip: $(e2e_trace_between "$n" '$' | tr '\n' '|')"
fi

# With nothing loaded: refused.
n=$(e2e_trace_lines)
e2e_key ctrl+w
e2e_wait_trace "new state: unloaded" 10 "$n"
e2e_probe_state
n=$(e2e_trace_lines)
effect=$(wine "$tolvik_build/tools/drop_files.exe" "$e2e_fg" "$(e2e_winpath "$scratch/dropped.vtt")" \
  </dev/null 2>"$e2e_dir/drop.log") || e2e_fail "the drop failed: $effect $(cat "$e2e_dir/drop.log")"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/dropped.vtt") not opened: they need a video loaded first" 10 "$n"

# Loaded again: the choice was the medium's only, so the .srt beside it is back.
n=$(e2e_trace_lines)
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "$film"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/film.srt") shown with the medium" 20 "$n"

# Bad files beside a clip: 50 MB of lines of 100,000 characters, binary
# garbage; each gives its trace line, the clip plays meanwhile, and the
# WebVTT file after them is used.
cp "$TOLVIK_TEST_MEDIA/long_320x240_25.avi" "$scratch/bad.avi"
head -c 100000 /dev/zero | tr '\0' a | sed 's/$/\r/' >"$scratch/line.txt"
for i in $(seq 1 500); do cat "$scratch/line.txt"; done >"$scratch/bad.srt"
size=$(stat -c %s "$scratch/bad.srt")
head -c 65536 /dev/urandom >"$scratch/bad.garbage.srt"
printf 'WEBVTT\n\n00:01.000 --> 00:02.500\nafter the bad ones\n' >"$scratch/bad.vtt"
n=$(e2e_trace_lines)
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "$(e2e_winpath "$scratch/bad.avi")"
playing=$(e2e_wait_trace_match "^new state: playing$" 20 "$n")
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/bad.srt"): SubRip, 0 cues read, 1 skipped (the first at line 1: no times), only the first 16777216 bytes of $size read" 20 "$n"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/bad.garbage.srt"): not a text file, no cues read" 10 "$n"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/bad.vtt"): WebVTT, 1 cue read, 0 skipped" 10 "$n"
e2e_wait_trace "Subtitles $(e2e_winpath "$scratch/bad.vtt") shown with the medium" 10 "$n"
# Still playing, and still answering its keys.
expect_key v "Subtitles off"
e2e_trace_between "$playing" '$' | grep -qxF "new state: stopped" && e2e_fail "the clip stopped while its subtitles were read"
e2e_close
e2e_log "subtitles: ok"
