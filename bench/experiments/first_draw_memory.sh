#!/usr/bin/env bash
# Resident memory before and after the first draw call, for each way of
# drawing one triangle (tools/first_draw_memory.cpp), each in a process of
# its own on a display and prefix of its own, with the tests' prefix
# settings:
#
#   bench/experiments/first_draw_memory.sh [WAY[,WAY...] ...]   (default: each way alone)
#
# Ways joined by commas are drawn one after another on one device, in one
# process: what each adds shows whether they share Wine's buffer.
#
# Set WINEDEBUG (e.g. +d3d,+opengl) to keep each way's trace in
# $tolvik_build/first_draw/WAY.trace.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/scripts/lib/env.sh"
ways=${*:-clear stretch default readable dynamic sysmem up indexed_up mesh mesh_default mesh_managed}
exe="$tolvik_build/tools/first_draw_memory.exe"
[ -x "$exe" ] || { echo "no $exe: build the target first_draw_memory" >&2; exit 1; }
out="$tolvik_build/first_draw"
mkdir -p "$out"
debug=${WINEDEBUG:--all}
trap tolvik_stop_env EXIT
tolvik_start_xvfb "$out"
tolvik_wine_env "$out/prefix"
[ -d "$WINEPREFIX/drive_c" ] || tolvik_create_prefix
for way in $ways; do
  echo "== $way"
  # shellcheck disable=SC2086
  WINEDEBUG=$debug wine "$exe" ${way//,/ } 2>"$out/$way.trace" | tr -d '\r'
  wineserver -w
done
