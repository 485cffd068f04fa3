#!/usr/bin/env bash
# Draws tolvik's images with ImageMagick. The PNGs and the icon are
# committed; run this only to redraw them. All PNGs are 8-bit RGBA.
set -euo pipefail
cd "$(dirname "$0")"
png() { local out=$1; shift; convert "$@" -depth 8 "PNG32:$out"; }

# Splash: the name in dark letters centred on white, a grey line at the lower right.
png splash.png -size 320x240 xc:white -font DejaVu-Sans-Bold -pointsize 44 -fill '#1e1e28' \
  -gravity center -annotate +0-6 'tolvik' \
  -font DejaVu-Sans -pointsize 10 -fill '#8c8c8c' -gravity southeast -annotate +8+6 'video player'

# One-pixel images.
png black.png -size 1x1 xc:'#000000ff'
png white.png -size 1x1 xc:'#ffffffff'

# The icon: a play triangle in a rounded square, 32 and 16 pixels.
for s in 32 16; do
  convert -size ${s}x${s} xc:none -fill '#2a2f3a' -draw "roundrectangle 0,0 $((s-1)),$((s-1)) $((s/5)),$((s/5))" \
    -fill '#f2f2f2' -draw "polygon $((s*3/8)),$((s/4)) $((s*3/8)),$((s*3/4)) $((s*3/4)),$((s/2))" PNG32:icon$s.png
done
convert icon32.png icon16.png tolvik.ico
rm -f icon32.png icon16.png
