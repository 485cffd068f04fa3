# A good clip at paths that are easy to get wrong, typed through Ctrl+U:
# accented Latin and CJK letters in the folder and the file name, a path
# beyond MAX_PATH (259 characters) with and without the \\?\ prefix, and a
# name with blanks, "%" and "&". Each plays its picture, the title is the file
# name as typed, and the caption fits the title bar.
#
# Wine maps Windows names to Unix ones in the locale's character set, and
# xdotool reads its text in it: both need UTF-8 for the names made here.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/driver.sh"
e2e_begin awkward_paths
e2e_start_player
scratch=$(e2e_scratch)
clip="$TOLVIK_TEST_MEDIA/long_320x240_25.avi"

mkdir -p "$scratch/vidéos ærø 日本語"
cp "$clip" "$scratch/vidéos ærø 日本語/clip été 映画.avi"
deep=$(e2e_deep_folder "$scratch")
cp "$clip" "$deep/clip in a deep folder.avi"
mkdir -p "$scratch/a & b %20 100%"
cp "$clip" "$scratch/a & b %20 100%/clip 100% & more %s%n%d.avi"

# input | title | typing delay in ms (slower for letters xdotool has to map)
cases=(
  "$(e2e_winpath "$scratch/vidéos ærø 日本語/clip été 映画.avi")|clip été 映画.avi|20"
  "$(e2e_winpath "$deep/clip in a deep folder.avi")|clip in a deep folder.avi|5"
  "\\\\?\\$(e2e_winpath "$deep/clip in a deep folder.avi")|clip in a deep folder.avi|5"
  "$(e2e_winpath "$scratch/a & b %20 100%/clip 100% & more %s%n%d.avi")|clip 100% & more %s%n%d.avi|20"
)
i=0
for entry in "${cases[@]}"; do
  IFS='|' read -r input title delay <<<"$entry"
  e2e_open_playing "$input" "$title" "$delay"
  i=$((i + 1))
  e2e_expect_caption_fits "caption_$i"
  # The clip is solid 0x2080ff; the pointer is on the title bar, away from the centre.
  e2e_pixel_near "$e2e_dir/caption_$i.png" 160 120 32 128 255 40 ||
    e2e_fail "'$input' plays no picture: the centre is $(e2e_pixel "$e2e_dir/caption_$i.png" 160 120)"
done
e2e_close
e2e_log "awkward paths: ok"
