#!/usr/bin/env bash
# Draws the AV panels' pictures under data/Picture/AV with ImageMagick: the idle picture
# shown while a panel has no frame, and the tool strip's icons (16 x 16, light on
# transparent: the strip is dark). Also the role pictures a panel shows for users without a
# room role (level + ".bmp" under Picture/User), taken from the level badges that
# make-user-pictures.sh draws, so run that one first when those change. They are committed;
# run this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
av=$root/data/Picture/AV
user=$root/data/Picture/User
mkdir -p "$av"

# The picture area before the first frame: dark, with a faint camera in the middle.
convert -size 320x240 gradient:'#30343c-#1c1e24' -fill '#3d424c' \
  -draw 'roundrectangle 112,92 188,148 8,8' -draw 'polygon 190,104 214,92 214,148 190,136' \
  -fill '#30343c' -draw 'circle 150,120 150,106' -colors 32 -type Palette -compress RLE "BMP3:$av/VideoBack.bmp"

icon() {  # out, then ImageMagick drawing options on a 16 x 16 transparent square
  local out=$1
  shift
  convert -size 16x16 xc:none "$@" -strip "$av/$out"
}
light='#e8ecf2'
off='#8a9099'
red='#e53935'
slash=(-stroke "$red" -strokewidth 2 -draw 'line 2,14 14,2')

icon Capture.png -fill "$light" -draw 'roundrectangle 1,4 14,13 2,2' -draw 'rectangle 5,2 10,4' \
  -fill '#2a2e36' -draw 'circle 8,8 8,5' -fill "$light" -draw 'circle 8,8 8,7'
icon Record_1.png -fill "$red" -stroke "$light" -draw 'circle 8,8 8,2'
icon Record_0.png -fill "$red" -draw 'rectangle 3,3 12,12'
icon Video_1.png -fill "$light" -draw 'roundrectangle 1,4 10,12 2,2' -draw 'polygon 11,7 15,4 15,12 11,9'
icon Video_0.png -fill "$off" -draw 'roundrectangle 1,4 10,12 2,2' -draw 'polygon 11,7 15,4 15,12 11,9' "${slash[@]}"
icon Audio_1.png -fill "$light" -draw 'polygon 1,6 4,6 8,2 8,14 4,10 1,10' -fill none -stroke "$light" \
  -draw 'arc 7,5 12,11 -60,60' -draw 'arc 7,2 15,14 -60,60'
icon Audio_0.png -fill "$off" -draw 'polygon 1,6 4,6 8,2 8,14 4,10 1,10' -stroke "$red" -strokewidth 2 \
  -draw 'line 10,5 15,11' -draw 'line 15,5 10,11'
magnifier=(-fill none -stroke "$light" -strokewidth 2 -draw 'circle 6,6 6,1' -draw 'line 10,10 14,14')
icon ZoomIn.png "${magnifier[@]}" -strokewidth 1 -draw 'line 4,6 8,6' -draw 'line 6,4 6,8'
icon ZoomOut.png "${magnifier[@]}" -strokewidth 1 -draw 'line 4,6 8,6'
icon Close.png -stroke "$light" -strokewidth 2 -draw 'line 3,3 12,12' -draw 'line 12,3 3,12'
icon Return.png -fill none -stroke "$light" -strokewidth 2 -draw 'arc 4,3 14,13 -90,90' \
  -draw 'line 9,13 3,13' -fill "$light" -strokewidth 1 -draw 'polygon 1,13 5,10 5,16'

# A panel's role picture is the role's or the level's picture name + ".bmp".
for level in level1 level15 level16; do
  convert "$user/$level.gif" -type TrueColor "BMP3:$user/$level.bmp"
done
echo "AV pictures written under $av"
