# Names that cannot be opened, typed through Ctrl+U: each load ends stopped
# with its trace line, the title stays the name's last component, the caption
# fits the title bar, nothing crashes, and the next good file plays.
. "$(dirname "$0")/driver.sh"
e2e_begin bad_input
e2e_start_player
scratch=$(e2e_scratch)

# A port on which nothing listens: the first one a connection is refused on.
port=$((20000 + RANDOM % 20000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done

# Folders that exist, deep enough for a path beyond MAX_PATH (259 characters).
deep=$(e2e_deep_folder "$scratch")
# A file name longer than a Unix file system allows (255 bytes).
overlong=$(printf 'n%.0s' $(seq 300)).avi

# input | expected line | expected title | typing delay in ms
# Wine 8 has no URL source filter: a URL fails at once with path not found
# (80070003) whether or not anything listens.
cases=(
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA/missing.avi")|Unknown error: 80070002|missing.avi|20"
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA")|Unknown error: 80070005|$(basename "$TOLVIK_TEST_MEDIA")|20"
  "http://127.0.0.1:$port/x.mp4|Unknown error: 80070003|x.mp4|20"
  "$(e2e_winpath "$deep")\\missing.avi|Unknown error: 80070002|missing.avi|5"
  "$(e2e_winpath "$TOLVIK_TEST_MEDIA")\\$overlong|Unknown error: 80070002|$overlong|5"
)
i=0
for entry in "${cases[@]}"; do
  IFS='|' read -r input line title delay <<<"$entry"
  e2e_open_failing "$input" "$line" "$title" "$delay"
  i=$((i + 1)); e2e_expect_caption_fits "caption_$i"
done

e2e_open_playing "$(e2e_winpath "$TOLVIK_TEST_MEDIA/clip_640x480_25.avi")" clip_640x480_25.avi
e2e_close
e2e_log "bad input: ok"
