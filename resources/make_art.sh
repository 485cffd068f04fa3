#!/usr/bin/env bash
# Draws tolvik's images with ImageMagick. The PNGs and the icon are
# committed; run this only to redraw them. All PNGs are 8-bit RGBA, and
# transparent wherever the video should show through.
#
# Drawing coordinates are pixel centres: "circle 14,13 ..." is centred on
# the pixel in column 14, row 13, which is where the controls' hit tests
# put a button whose centre is (14, 13).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without time chunks, so that redrawing unchanged art changes no file.
png() { local out=$1; shift; convert "$@" -depth 8 -define png:exclude-chunk=date,time "PNG32:$out"; }

# ---- Palette ----
panel_edge='rgba(16,18,23,0.86)'      # first and last row of each panel picture
panel_top='rgba(52,58,70,0.80)'       # background gradient, top to bottom
panel_bottom='rgba(20,23,29,0.86)'
panel_rim='rgba(150,160,176,0.75)'    # the lit upper edge
ring='#8d96a5'                        # button ring, normal
ring_dark='#07080b'                   # button ring, highlighted
face='#2b303b'
face_lit='#566279'
glyph='#dfe3ea'
glyph_lit='#ffffff'

# ---- Panel: twelve 130x40 pictures, picture k highlighting control k ----
# Controls 1-5 and 7-11 are the round buttons, 6 the volume area.
button_x=(0 14 31 48 65 82 0 14 31 48 65 82)
button_y=(0 13 13 13 13 13 0 30 30 30 30 30)

# Each glyph is drawn around (0, 0), the button's centre pixel, filled in
# the glyph colour; line glyphs stroke in it ($2 is the stroke colour, $3
# the face colour for glyphs that cover part of themselves).
glyph_mvg() {
  local line="stroke $2 fill none"
  case $1 in
    1) echo "polygon -2,-3.5 -2,3.5 4,0" ;;                                          # play
    2) echo "rectangle -3,-3 -2,3 rectangle 2,-3 3,3" ;;                             # pause
    3) echo "rectangle -3,-3 3,3" ;;                                                 # stop
    4) echo "rectangle -3,-3 -2,3 polygon 3.5,-3.5 3.5,3.5 -1.5,0" ;;                # previous
    5) echo "rectangle 2,-3 3,3 polygon -3.5,-3.5 -3.5,3.5 1.5,0" ;;                 # next
    7) echo "$line stroke-width 1.1 polyline -4,-3 0,-3 -4,3 0,3 polyline 1,0 4,0 1,3 4,3" ;;  # Zz
    8) echo "rectangle -4,-4 1,-3 $line stroke-width 1 rectangle -4,-4 1,1
             fill $3 rectangle -1,-1 4,4 stroke none fill $2 rectangle -1,-1 4,0" ;;  # two windows
    9) echo "$line stroke-width 1.3 line 0,-3.5 0,3.5 line -3,-1.75 3,1.75 line -3,1.75 3,-1.75" ;;  # asterisk
    10) echo "rectangle -3,-3 -3,-3 rectangle -3,0 -3,0 rectangle -3,3 -3,3
              rectangle -1,-3 3,-3 rectangle -1,0 3,0 rectangle -1,3 3,3" ;;         # list
    11) echo "polygon -3.5,0.5 3.5,0.5 0,-3.5 rectangle -3,2 3,3" ;;                 # eject
  esac
}

button_mvg() { # id highlighted
  local id=$1 lit=$2 r=$ring f=$face g=$glyph
  if [ "$lit" = 1 ]; then r=$ring_dark f=$face_lit g=$glyph_lit; fi
  cat <<EOF
push graphic-context
translate ${button_x[id]},${button_y[id]}
stroke none fill $r circle 0,0 7.5,0
fill $f circle 0,0 6,0
fill rgba(255,255,255,0.09) ellipse 0,-2.5 4.8,2.8 180,360
fill $g
$(glyph_mvg "$id" "$g" "$f")
pop graphic-context
EOF
}

speaker_mvg() {
  cat <<EOF
push graphic-context
stroke none fill $glyph
rectangle 107,17 110,23
polygon 110,17 114.5,13 114.5,27 110,23
fill none stroke $glyph stroke-width 1.3
ellipse 115.5,20 3,3.5 -55,55
ellipse 115.5,20 6.5,7 -55,55
pop graphic-context
EOF
}

# The volume wedge: full volume at its wide top, 8 pixels below the
# panel's top, down to silence at its point; the marker (15 pixels wide,
# 4 from the right edge) slides along it.
wedge_mvg() {
  cat <<EOF
push graphic-context
stroke rgba(0,0,0,0.85) stroke-width 1 fill rgba(8,9,12,0.9)
polygon 110.5,8 125.5,8 118,36
push defs
push gradient 'level' linear 0,9 0,34
stop-color '#eef1f5' 0
stop-color '#5d6574' 1
pop gradient
pop defs
stroke none fill 'url(#level)'
polygon 111.8,9 124.2,9 118,33.5
pop graphic-context
EOF
}

for k in $(seq 0 11); do
  mvg="$work/panel$k.mvg"
  {
    for id in 1 2 3 4 5 7 8 9 10 11; do button_mvg "$id" "$([ "$id" = "$k" ] && echo 1 || echo 0)"; done
    if [ "$k" = 6 ]; then wedge_mvg; else speaker_mvg; fi
  } > "$mvg"
  # Background gradient between two rows of the edge colour (so that the
  # pictures do not bleed into one another when the texture is filtered),
  # with a lit rim along the top.
  convert -size 130x1 xc:"$panel_edge" -size 130x1 xc:"$panel_rim" \
    -size 130x36 gradient:"$panel_top"-"$panel_bottom" \
    -size 130x1 xc:"$panel_bottom" -size 130x1 xc:"$panel_edge" -append \
    -draw "$(cat "$mvg")" "PNG32:$work/panel$k.png"
done
png panel.png $(for k in $(seq 0 11); do echo "$work/panel$k.png"; done) -append

# ---- Position bar: a sunken groove with 4-pixel rounded caps ----
png track.png \
  \( -size 190x1 xc:'rgba(0,0,0,0.80)' \
     -size 190x4 xc:'rgba(6,7,10,0.78)' \
     -size 190x1 xc:'rgba(175,184,198,0.70)' -append \) \
  \( -size 190x6 xc:none -fill white -draw "roundrectangle 0,0 189,5 3,3" \) \
  -compose DstIn -composite

# ---- Thumb: a triangle pointing down, light with a dark edge ----
png thumb.png -size 19x13 xc:none -draw "
  push defs
  push gradient 'lit' linear 0,0 0,12
  stop-color '#f6f8fa' 0
  stop-color '#9aa2af' 1
  pop gradient
  pop defs
  fill 'url(#lit)' stroke 'rgba(10,12,16,0.9)' stroke-width 1
  polygon 0.5,0.5 17.5,0.5 9,11.8"

# ---- Volume marker: a small raised bar ----
png volume_marker.png -size 15x6 xc:none \
  -fill 'rgba(10,12,16,0.9)' -draw "roundrectangle 0,0 14,5 2,2" \
  -fill '#c3c9d3' -draw "roundrectangle 1,1 13,4 1,1" \
  -fill '#f5f7fa' -draw "line 2,1 12,1" \
  -fill '#7d8594' -draw "line 2,4 12,4"

# ---- Title bar: system-menu dot, plain middle, window-button glyphs ----
# Light, so that the black caption reads on it. The right-hand glyph cells
# are 9x9 at 28-19, 19-10 and 10-0 pixels from the right edge.
png title_bar.png -size 60x15 gradient:'rgba(232,235,240,0.88)'-'rgba(196,201,210,0.88)' \
  \( -size 60x1 xc:'rgba(70,76,88,0.9)' \) -append \
  -fill 'rgba(0,0,0,0.10)' -draw "roundrectangle 32,0 40,8 2,2 roundrectangle 41,0 49,8 2,2 roundrectangle 50,0 59,8 2,2" \
  -fill '#5c6473' -stroke '#3c424d' -strokewidth 0.8 -draw "circle 5.5,7.5 5.5,4" \
  -fill 'rgba(255,255,255,0.55)' -stroke none -draw "circle 4.6,6.4 4.6,5.3" \
  -stroke none -fill '#2e333c' -draw "rectangle 33,6 39,7" \
  -stroke '#2e333c' -strokewidth 1 -fill none -draw "rectangle 42,1 48,7 line 42,2 48,2" \
  -strokewidth 1.3 -draw "line 51,1 57,7 line 51,7 57,1"

# ---- Splash: the name in dark letters centred on white, a grey line at the lower right ----
png splash.png -size 320x240 xc:white -font DejaVu-Sans-Bold -pointsize 46 -fill '#1c1f27' \
  -gravity center -annotate +0-4 'tolvik' \
  -fill '#c9ced6' -draw "rectangle 112,146 207,147" \
  -font DejaVu-Sans -pointsize 10 -fill '#8c8c8c' -gravity southeast -annotate +8+6 'video player'

# One-pixel images.
png black.png -size 1x1 xc:'#000000ff'
png white.png -size 1x1 xc:'#ffffffff'

# The icon: a play triangle in a round-cornered dark square, 48, 32 and 16 pixels.
for s in 48 32 16; do
  convert -size ${s}x${s} xc:none \
    -fill '#2a2f3a' -draw "roundrectangle 0,0 $((s-1)),$((s-1)) $((s/5)),$((s/5))" \
    -fill none -stroke '#8d96a5' -strokewidth $((s > 16 ? 2 : 1)) \
    -draw "circle $((s/2)),$((s/2)) $((s/2)),$((s/8))" \
    -stroke none -fill '#f2f2f2' \
    -draw "polygon $((s*13/32)),$((s*10/32)) $((s*13/32)),$((s*22/32)) $((s*23/32)),$((s/2))" \
    PNG32:"$work/icon$s.png"
done
convert "$work/icon48.png" "$work/icon32.png" "$work/icon16.png" tolvik.ico

# Thumbnail toolbar buttons: light glyphs on nothing, the panel's shapes, at
# 16, 24 and 32 pixels (96, 144 and 192 DPI). Coordinates are in sixteenths
# of the icon.
thumb_icon() {
  local out=$1 shapes=$2 files=() s
  for s in 32 24 16; do
    local scaled
    scaled=$(echo "$shapes" | awk -v s=$s '{
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^[0-9.]+,[0-9.]+$/) { split($i, p, ","); $i = sprintf("%.2f,%.2f", p[1] * s / 16 - 0.5, p[2] * s / 16 - 0.5) }
      }
      print }')
    convert -size ${s}x${s} xc:none -stroke none -fill '#f2f2f2' -draw "$scaled" PNG32:"$work/$out$s.png"
    files+=("$work/$out$s.png")
  done
  convert "${files[@]}" "$out"
}
thumb_icon previous.ico "rectangle 3,3 5,13 polygon 13,3 13,13 5.5,8"
thumb_icon play.ico "polygon 4.5,2.5 4.5,13.5 13,8"
thumb_icon pause.ico "rectangle 4,3 7,13 rectangle 9,3 12,13"
thumb_icon next.ico "rectangle 11,3 13,13 polygon 3,3 3,13 10.5,8"
