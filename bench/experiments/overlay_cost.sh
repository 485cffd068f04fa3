# What the panel, the notice and a subtitle cue cost over a clip, paired:
# every run of one build is followed (or preceded, alternating) by the same
# run of the other, so both meet the same drift of a shared machine.
#
#   bench/experiments/overlay_cost.sh BEFORE.exe AFTER.exe [PAIRS] [MODES]
#
# MODES is a comma-separated list of overlay_run.sh's modes (default
# none,panel,subtitles). The clip is the bench's 640 x 480 @ 25, 10 s; the
# subtitles mode puts beside a copy of it a .srt whose one cue, two lines of
# 26 characters, lasts the whole clip. Prints one line per run and the
# median of each build and mode.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/env.sh"
before=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
after=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
pairs=${3:-3}
IFS=, read -r -a modes <<<"${4:-none,panel,subtitles}"

dir="$tolvik_build/overlay_cost"
mkdir -p "$dir/media"
clip="$dir/media/clip.mp4"
[ -s "$clip" ] || ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=640x480:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 10 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k -movflags +faststart "$clip"
mkdir -p "$dir/media/cue"
cp -f "$clip" "$dir/media/cue/clip.mp4"
printf '1\r\n00:00:00,000 --> 00:01:40,000\r\nThe quick brown fox jumps.\r\nOver the lazy dog, twice.\r\n\r\n' \
  >"$dir/media/cue/clip.srt"
gcc -O2 -Wall -Wextra -o "$dir/proc_watch" "$here/../proc_watch.c"

trap tolvik_stop_env EXIT
tolvik_start_xvfb "$dir"
tolvik_wine_env "$dir/prefix"
tolvik_create_prefix
tolvik_stop_env
trap - EXIT
export TOLVIK_BUILD_DIR=$tolvik_build BENCH_PROC_WATCH=$dir/proc_watch

: >"$dir/results"
one() {  # build exe mode pair
  local media=$clip out
  [ "$3" != subtitles ] || media="$dir/media/cue/clip.mp4"
  if out=$(bash "$here/overlay_run.sh" "$1_$3_$4" "$2" "$media" "$3" </dev/null 2>"$dir/$1_$3_$4.log"); then
    echo "$1 $3 $4 $(echo "$out" | tr '\n' ' ')" | tee -a "$dir/results"
  else
    echo "run $1 $3 $4 failed:" >&2; tail -n 15 "$dir/$1_$3_$4.log" >&2
  fi
  WINEPREFIX="$tolvik_build/e2e/overlay/$1_$3_$4/prefix" wineserver -w 2>/dev/null || true
  rm -rf "$tolvik_build/e2e/overlay/$1_$3_$4/prefix"
}
echo "$(uptime)"
for ((p = 1; p <= pairs; p++)); do
  for m in "${modes[@]}"; do
    if [ $((p % 2)) = 1 ]; then one before "$before" "$m" "$p"; one after "$after" "$m" "$p"
    else one after "$after" "$m" "$p"; one before "$before" "$m" "$p"; fi
  done
  echo "$(uptime)"
done
for k in $(awk '{ print $1 "_" $2 }' "$dir/results" | sort -u); do
  values=$(awk -v k="$k" '$1 "_" $2 == k { split($4, c, "="); print c[2] }' "$dir/results" | sort -n)
  n=$(echo "$values" | wc -l)
  echo "$k: median $(echo "$values" | sed -n "$(((n + 1) / 2))p") of $(echo $values)"
done
