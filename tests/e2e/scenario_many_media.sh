# Several media at once, each way in: a playlist file on the command line,
# two files dropped on the window, two files chosen in the file dialogue.
# Each list starts with a clip of half a second and ends with the 30 s clip,
# so the order shows in the trace: the first loads and completes, then the
# last loads and plays. A missing entry in the playlist file fails alone.
. "$(dirname "$0")/driver.sh"
e2e_begin many_media
scratch=$(e2e_scratch)
long=long_320x240_25.avi

# After trace line $2: the short clip loads and completes before the next
# load; the outcome of each load after it in turn is given as $3...; the
# last one plays the long clip. $1 names the screenshot.
expect_in_order() {
  local name=$1 from=$2 first
  shift 2
  e2e_expect_load "$from" "" "the short clip"
  first=$e2e_load_at
  for expected in "$@"; do
    e2e_expect_load "$e2e_load_at" "$expected" "an entry"
  done
  e2e_trace_between "$first" "$e2e_load_at" | grep -qxF EC_COMPLETE || e2e_fail "the short clip did not play before the next entry"
  e2e_wait_trace "new state: playing" 10 "$e2e_load_at"
  e2e_expect_window_name "$long"
  e2e_wait_picture "$name" "the long clip does not show" 5 "160 120 32 128 255 40" >/dev/null
}

# A playlist file: a name relative to its folder, a missing one, an absolute one.
cp "$TOLVIK_TEST_MEDIA/short_a.avi" "$scratch/"
printf '#EXTM3U\r\n#EXTINF:1,first\r\nshort_a.avi\r\nmissing.avi\r\n%s\r\n' \
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA/$long")" >"$scratch/list.m3u"
cd "$TOLVIK_TEST_MEDIA"
e2e_start_player "$(e2e_winpath "$scratch/list.m3u")"
cd - >/dev/null
expect_in_order list 0 "Unknown error: 80070002" ""

# Two files dropped, by OLE drag and drop from another process.
e2e_probe_state
n=$(e2e_trace_lines)
effect=$(wine "$tolvik_build/tools/drop_files.exe" "$e2e_fg" "$(e2e_winpath "$TOLVIK_TEST_MEDIA/short_b.avi")" \
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA/$long")" </dev/null 2>"$e2e_dir/drop.log") || e2e_fail "the drop failed: $effect $(cat "$e2e_dir/drop.log")"
effect=${effect%$'\r'}
[ "$effect" = copy ] || e2e_fail "the drop was answered '$effect'"
expect_in_order dropped "$n" ""

# Two files chosen in the file dialogue, which starts in the working
# directory: their names typed in quotes, as selecting both puts them.
n=$(e2e_trace_lines)
e2e_key ctrl+o
dialog=$(e2e_wait_window "Select a video file to play...")
e2e_enter_text "$dialog" "\"short_c.avi\" \"$long\""
expect_in_order chosen "$n" ""
e2e_close
e2e_log "many media: ok"
