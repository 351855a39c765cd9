#!/bin/sh
# Draws the two launcher logos (512 x 395, RGBA, transparent around the
# mark): kivo_logo_0.png with a black word-mark for light backgrounds and
# kivo_logo_1.png with a white one for dark backgrounds. Needs ImageMagick
# and DejaVu Sans Condensed Bold (fonts-dejavu-extra). The PNG files are
# kept in the tree, so the build needs neither.
set -e
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
draw() { # output, word-mark colour
  convert -size 512x395 xc:none \
    -fill '#F6C428' -draw "polygon 96,40 300,40 250,120 46,120" \
    -fill '#E8B45E' -draw "polygon 150,140 354,140 304,220 100,220" \
    -fill '#F6C428' -draw "polygon 330,40 466,40 416,120 280,120" \
    -fill '#D8892C' -draw "polygon 384,140 446,140 396,220 334,220" \
    -font "$font" -pointsize 86 -fill "$2" -gravity south -annotate +0+52 'KIVO' \
    -pointsize 40 -kerning 14 -annotate +0+8 'ENGINE' \
    -define png:color-type=6 "$1"
}
draw kivo_logo_0.png '#111216'
draw kivo_logo_1.png '#F4F5F7'
