# Media named on the command line: the first one plays once the window is
# up and the rest follow in Normal mode; a name with blanks and letters
# outside ASCII, a relative path, a path beyond MAX_PATH and a URL work as
# the same text typed into Open URL would. An entry that cannot be opened
# reports its line, and the player goes on to the next.
#
# Wine converts the Unix command line to Windows text in the locale's
# character set: UTF-8 for the names made here.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/driver.sh"
e2e_begin command_line
scratch=$(e2e_scratch)

# One medium, its name with blanks, accents and CJK letters: it plays at once.
mkdir -p "$scratch/my clips"
named="$scratch/my clips/clip été 映画 one.avi"
cp "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi" "$named"
e2e_start_player "$(e2e_winpath "$named")"
e2e_expect_playing 0 "clip été 映画 one.avi" "the named clip"
e2e_wait_picture named "the named clip does not show" 5 "320 240 32 128 255 40" >/dev/null
e2e_close

# Two media, relative to the working directory: the first does not exist,
# so its load fails, and the list goes on to the second, which plays.
n=$(e2e_trace_lines)
cd "$TOLVIK_TEST_MEDIA"
e2e_start_player missing.avi long_320x240_25.avi
cd - >/dev/null
e2e_expect_load "$n" "Unknown error: 80070002" "the missing file"
e2e_expect_playing "$e2e_load_at" long_320x240_25.avi "the second entry"
# The 320 x 240 clip is solid 0x2080ff and sizes the window.
e2e_wait_picture second "the second entry does not show" 5 "160 120 32 128 255 40" >/dev/null
# Its 30 s play at their pace. Loaded within the ending of the entry before,
# it ran on the clock that graph had chosen until the graph was told to
# choose again, unpaced, to an end eight to ten seconds later.
sleep 12
! tail -n +$((e2e_load_at + 1)) "$e2e_dir/trace.txt" | grep -qxF "EC_COMPLETE" || e2e_fail "the 30 s entry ended within 12 s"
e2e_close

# A URL (Wine 8 has no URL source: it fails at once) and then a clip at a
# path beyond MAX_PATH.
port=$((20000 + RANDOM % 20000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
deep=$(e2e_deep_folder "$scratch")
cp "$TOLVIK_TEST_MEDIA/long_320x240_25.avi" "$deep/deep clip.avi"
n=$(e2e_trace_lines)
e2e_start_player "http://127.0.0.1:$port/x.mp4" "$(e2e_winpath "$deep/deep clip.avi")"
e2e_expect_load "$n" "Unknown error: 80070003" "the URL"
e2e_expect_playing "$e2e_load_at" "deep clip.avi" "the clip beyond MAX_PATH"
e2e_wait_picture deep "the clip beyond MAX_PATH does not show" 5 "160 120 32 128 255 40" >/dev/null
e2e_close
e2e_log "command line: ok"
