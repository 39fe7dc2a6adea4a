#!/usr/bin/env bash
# Draws the program's icon for the desktop menus (hicolor theme sizes) with ImageMagick: a
# blue rounded square with a speech bubble's tail and the character 聊 set in Noto Sans CJK
# (SIL Open Font License). The PNGs are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/icons"
font=$(fc-match -f '%{file}' 'Noto Sans CJK SC:bold')
convert -size 256x256 xc:none \
  -fill '#1f6fd1' -draw 'roundrectangle 12,12 244,220 44,44' \
  -draw 'polygon 60,210 60,246 104,212' \
  -font "$font" -pointsize 150 -fill white -gravity center -annotate +0-14 '聊' \
  -strip roomclient-256.png
for size in 16 32 48 64 128; do
  convert roomclient-256.png -resize ${size}x${size} -strip roomclient-$size.png
done
