#!/usr/bin/env bash
# Draws the pictures of the room's gift windows with ImageMagick: the horn screen's frame,
# caption and buttons and its background animations (Picture/Laba), the lucky-gift bar's
# background and the gift panel's fold buttons (Picture/Room). They are committed; run this
# again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
d=$root/data/Picture
laba=$d/Laba
room=$d/Room
mkdir -p "$laba" "$room"

# The horn: a small red trumpet, as the screen's caption picture and the lines' picture.
horn() {  # size file
  convert -size 20x20 xc:none -fill '#e01b24' -draw 'polygon 3,8 8,8 16,3 16,17 8,12 3,12' \
    -fill '#ffcc33' -draw 'rectangle 2,8 4,12' -resize "$1" -strip "$2"
}
horn 18x18 "$laba/laba.png"
horn 16x16 "$laba/laba.gif"
# Scrolling on (arrows) and off (a lock), the horn screen's recharge and settings pictures.
convert -size 16x16 xc:none -stroke '#2a5f99' -strokewidth 2 -draw 'line 8,2 8,14' \
  -draw 'line 4,10 8,14' -draw 'line 12,10 8,14' -strip "$laba/Scroll.png"
convert -size 16x16 xc:none -fill none -stroke '#2a5f99' -strokewidth 2 -draw 'arc 4,1 12,11 180,360' \
  -stroke none -fill '#2a5f99' -draw 'rectangle 3,7 13,14' -strip "$laba/Lock.png"
convert -size 16x16 xc:none -fill '#ffcc33' -draw 'circle 8,8 8,1' -fill '#7a3d00' \
  -draw 'rectangle 7,4 9,12' -strip "$laba/Recharge.png"
convert -size 16x16 xc:none -fill '#2a5f99' -draw 'circle 8,8 8,2' -fill white -draw 'circle 8,8 8,5' \
  -strip "$laba/RoomSet.png"
# The nine-part frame: corners 8 x 24 at the top, 8 x 8 at the bottom; middles stretch.
top='#3b7dc4'
edge='#2a5f99'
convert -size 8x24 xc:"$top" -strip "$laba/labaTop-L.png"
convert -size 8x24 xc:"$top" -strip "$laba/labaTop-M.png"
convert -size 8x24 xc:"$top" -strip "$laba/labaTop-R.png"
convert -size 4x8 xc:"$edge" -strip "$laba/labaM-L.png"
convert -size 4x8 xc:"$edge" -strip "$laba/LabaM-R.png"
convert -size 8x6 xc:"$edge" -strip "$laba/labadown-L.png"
convert -size 8x6 xc:"$edge" -strip "$laba/labadown-M.png"
convert -size 8x6 xc:"$edge" -strip "$laba/labadown-R.png"
# Three background animations for big horns: drifting hearts, stars and bubbles.
background() {  # number colour shape
  local frames=()
  for i in 0 1 2 3; do
    f=$(mktemp --suffix=.gif)
    convert -size 240x60 gradient:"$2" -fill 'rgba(255,255,255,0.55)' \
      -draw "$(printf "$3" $((10 + i * 15)) $((40 - i * 6)) $((120 + i * 10)) $((20 + i * 5)) $((200 - i * 12)) $((45 - i * 4)))" \
      "$f"
    frames+=("$f")
  done
  convert -delay 25 -loop 0 "${frames[@]}" -layers Optimize "$laba/LabaBk_$1.gif"
  rm -f "${frames[@]}"
}
background 1 '#ffd6e7-#ffeef5' 'circle %d,%d 0,0 circle %d,%d 0,0 circle %d,%d 0,0'
background 2 '#fff3c4-#fffbe8' 'point %d,%d point %d,%d point %d,%d'
background 3 '#d6ecff-#f0f8ff' 'circle %d,%d 0,0 circle %d,%d 0,0 circle %d,%d 0,0'
# The lucky-gift bar's background and the gift panel's fold and unfold buttons.
convert -size 547x42 gradient:'#fff6d5-#e9f3ff' -fill '#ffcc33' -draw 'circle 20,21 20,8' \
  -fill '#b8860b' -draw 'circle 20,21 20,14' -strip "$room/GiftLuckBG.png"
convert -size 16x16 xc:none -fill '#2a5f99' -draw 'polygon 3,5 13,5 8,11' -strip "$room/down.png"
convert -size 16x16 xc:none -fill '#2a5f99' -draw 'polygon 3,11 13,11 8,5' -strip "$room/up.png"
[ -f "$room/Close.png" ] || convert -size 16x16 xc:none -stroke '#c01c28' -strokewidth 2 \
  -draw 'line 4,4 12,12' -draw 'line 12,4 4,12' -strip "$room/Close.png"
