#!/usr/bin/env bash
# Draws the pictures of the room's user lists under data/Picture/User with ImageMagick: the
# 16 x 16 head strip, the mic icon strip (its top-left pixel's colour is the transparent
# one), the stealth and ban marks, the role and castle pictures (.bmp) and the level badges
# (.gif). They are committed; run this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
u=$root/data/Picture/User
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
mkdir -p "$u"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Ten heads, 16 x 16 each, side by side.
colours=('#e57373' '#f06292' '#ba68c8' '#7986cb' '#4fc3f7' '#4db6ac' '#81c784' '#dce775' '#ffb74d' '#a1887f')
heads=()
for i in "${!colours[@]}"; do
  convert -size 16x16 xc:"${colours[$i]}" -fill white -draw 'circle 8,6 8,3' \
    -draw 'ellipse 8,16 6,5 180,360' "$tmp/head$i.png"
  heads+=("$tmp/head$i.png")
done
convert "${heads[@]}" +append -type TrueColor "BMP3:$u/UserHead_16.bmp"

# Mic icons, 16 x 16 each on magenta (the transparent colour): 0 none, then one per mic kind
# shown as kind + 1 (1 public, 2 and 3 private, 4 and 5 others, 6 the queue, 7 paid).
mics=()
micColours=('#9e9e9e' '#e53935' '#1e88e5' '#43a047' '#8e24aa' '#fb8c00' '#00897b' '#f9a825' '#6d4c41')
for i in "${!micColours[@]}"; do
  c=${micColours[$i]}
  # No anti-aliasing: a blended edge pixel would keep a trace of the transparent colour.
  convert -size 16x16 xc:'#ff00ff' +antialias -fill "$c" -stroke "$c" \
    -draw 'roundrectangle 5,1 10,10 3,3' -fill none -strokewidth 1 \
    -draw 'arc 3,4 12,12 0,180' -draw 'line 8,12 8,14' -draw 'line 5,14 11,14' "$tmp/mic$i.png"
  mics+=("$tmp/mic$i.png")
done
convert "${mics[@]}" +append -type TrueColor "BMP3:$u/MicType.bmp"

# Marks drawn over the user picture, 12 x 12.
convert -size 12x12 xc:'#455a64' -fill white -draw 'ellipse 6,6 5,3 0,360' \
  -fill '#455a64' -draw 'circle 6,6 6,4' -type TrueColor "BMP3:$u/Stealth.bmp"
convert -size 12x12 xc:'#c62828' -stroke white -strokewidth 2 -draw 'line 3,3 8,8' \
  -draw 'line 8,3 3,8' -type TrueColor "BMP3:$u/Banned.bmp"

# 20 x 20 pictures with one character: role pictures (.bmp) and level badges (.gif).
badge() { # colour text out
  convert -size 20x20 xc:white -fill "$1" -draw 'roundrectangle 0,0 19,19 4,4' \
    -font "$font" -fill white -pointsize 12 -gravity center -annotate +0+0 "$2" "$3"
}
badge '#d32f2f' '主' "BMP3:$u/owner.bmp"
badge '#e64a19' '副' "BMP3:$u/viceowner.bmp"
badge '#2e7d32' '管' "BMP3:$u/manager.bmp"
badge '#66bb6a' '临' "BMP3:$u/tempmgr.bmp"
badge '#f9a825' '王' "BMP3:$u/H_King.bmp"
badge '#ec407a' '后' "BMP3:$u/H_Queen.bmp"
badge '#f9a825' '王' "$u/H_King.gif"
badge '#ec407a' '后' "$u/H_Queen.gif"
badge '#1565c0' '站' "$u/level1.gif"
badge '#5c6bc0' '注' "$u/level15.gif"
badge '#9e9e9e' '游' "$u/level16.gif"
echo "user pictures written under $u"
