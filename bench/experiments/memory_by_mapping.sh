#!/usr/bin/env bash
# Where a playing program's resident memory is, by mapping, at its peak:
#
#   bench/experiments/memory_by_mapping.sh CLIP NAME=EXE[,KIND] ...
#
# plays CLIP (a WIDTHxHEIGHT@FPS clip that bench/collect made) once with each
# program, untraced, in run_one.sh (KIND player, the default, bare, or idle: nothing loaded for 3 s), while
# /proc/PID/smaps of the Wine process is read every 0.2 s; the reading with
# the highest total Rss is kept. Prints per program the peak (VmHWM), and the
# Rss of the kept reading summed by kind of mapping: the Unix heap, other
# anonymous memory, and each file mapped (libraries, DLLs, the GPU driver).
# Needs bench/collect's prefix and clips (run bench/run once first).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/../scripts/lib/env.sh"
clip=$1; shift
bench_dir="$tolvik_build/bench"
file="$bench_dir/media/clip_${clip/@/_}.mp4"
[ -s "$file" ] || { echo "no clip $file: run bench/run first" >&2; exit 1; }
tolvik_wine_env "$bench_dir/prefix"
export TOLVIK_BUILD_DIR=$tolvik_build BENCH_PROC_WATCH=$bench_dir/proc_watch

for program in "$@"; do
  label=${program%%=*} rest=${program#*=}
  exe=${rest%%,*} kind=player
  [ "$exe" = "$rest" ] || kind=${rest#*,}
  name="smaps_${label}"
  dir="$tolvik_build/e2e/bench/$name"
  out="$bench_dir/$name"
  mkdir -p "$out"
  rm -f "$out/peak.smaps"
  (
    best=0
    while [ ! -s "$dir/cost.pid" ]; do sleep 0.05; done
    pid=$(cat "$dir/cost.pid")
    while [ -d "/proc/$pid" ]; do
      cp "/proc/$pid/smaps" "$out/now.smaps" 2>/dev/null || break
      rss=$(awk '$1 == "Rss:" { s += $2 } END { print s + 0 }' "$out/now.smaps")
      if [ "$rss" -gt "$best" ]; then best=$rss; mv "$out/now.smaps" "$out/peak.smaps"; fi
      awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status" >"$out/hwm" 2>/dev/null || true
      sleep 0.2
    done
  ) &
  sampler=$!
  arg=$file; [ "$kind" != idle ] || arg=3
  BENCH_EXE=$exe BENCH_WINEDEBUG=-all bash "$here/run_one.sh" "$kind" "$name" "$arg" </dev/null >"$out/run.log" 2>&1 ||
    echo "$label: the run failed (see $out/run.log)" >&2
  wait "$sampler" || true
  prefix="$dir/prefix"
  if [ -d "$prefix" ]; then WINEPREFIX=$prefix wineserver -w 2>/dev/null || true; rm -rf "$prefix"; fi
  echo "== $label: peak $(awk '$1 == "maxrss_kib" { printf "%.1f", $2 / 1024 }' "$dir/cost") MiB"
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { path = (NF >= 6) ? $6 : "[anonymous]"; for (i = 7; i <= NF; i++) path = path " " $i
      n = split(path, parts, "/"); key = parts[n]; next }
    $1 == "Rss:" { by[key] += $2; total += $2 }
    END { for (k in by) if (by[k] >= 1024) printf "%9.1f MiB  %s\n", by[k] / 1024, k
          printf "%9.1f MiB  (total at the kept reading)\n", total / 1024 }' "$out/peak.smaps" | sort -rn | head -n 25
done
