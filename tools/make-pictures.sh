#!/usr/bin/env bash
# Draws the pictures of the shipped program folder (data/) with ImageMagick. They are
# committed; run this again only to change them. Keep them small: they ship with the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
d=$root/data
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
mkdir -p "$d/Picture/AD" "$d/Picture/Hall" "$d/Picture/User" "$d/Skin/Blue" "$d/Skin/Dusk"

# Login dialog background: the dialog takes this picture's size (380 x 300).
convert -size 380x110 gradient:'#2f6fb6-#6fa8dc' \
  \( -size 380x190 gradient:'#f4f8fc-#dde8f3' \) -append \
  -font "$font" -fill white -pointsize 30 -annotate +28+62 '聊天大厅' \
  -pointsize 13 -annotate +30+90 '音视频聊天室 · 请登录' \
  -fill none -stroke '#2f6fb6' -draw 'rectangle 0,0 379,299' \
  -strip "$d/Picture/Login.png"

# Logout dialog advertisement: narrower than 351 pixels, so it is centred.
convert -size 300x90 gradient:'#ffe9b3-#ffc36b' -font "$font" -fill '#7a3d00' \
  -pointsize 18 -gravity center -annotate +0-10 '欢迎下次再来' \
  -pointsize 12 -annotate +0+18 '点击查看最新活动' -strip "$d/Picture/AD/Logout.png"

# Hall picture list: the hall icon and the room icon.
convert -size 32x32 xc:none -fill '#2f6fb6' -draw 'roundrectangle 2,2 29,29 6,6' \
  -fill white -draw 'rectangle 9,14 22,24' -draw 'polygon 6,15 16,6 26,15' \
  -strip "$d/Picture/Hall/Hall.png"
convert -size 32x32 xc:none -fill '#e07b2a' -draw 'roundrectangle 2,2 29,29 6,6' \
  -fill white -draw 'circle 16,13 16,8' -draw 'roundrectangle 8,19 24,27 4,4' \
  -strip "$d/Picture/Hall/Room.png"

# Registration dialog pictures: ten 32 x 32 heads side by side in one bitmap.
heads=()
colours=('#e57373' '#f06292' '#ba68c8' '#7986cb' '#4fc3f7' '#4db6ac' '#81c784' '#dce775' '#ffb74d' '#a1887f')
for i in "${!colours[@]}"; do
  f=$(mktemp --suffix=.png)
  convert -size 32x32 xc:"${colours[$i]}" -fill white -draw 'circle 16,12 16,6' \
    -draw 'ellipse 16,30 11,9 180,360' "$f"
  heads+=("$f")
done
convert "${heads[@]}" +append -type TrueColor "BMP3:$d/Picture/User/UserHead_32.bmp"
rm -f "${heads[@]}"

# Skin pictures: caption bar strips and a button face per skin.
convert -size 8x25 gradient:'#3b7dc4-#2a5f99' -strip "$d/Skin/Blue/caption.png"
convert -size 8x28 gradient:'#fdfdfd-#d9e6f2' -strip "$d/Skin/Blue/button.png"
convert -size 8x25 gradient:'#5a4a6e-#3a2e4a' -strip "$d/Skin/Dusk/caption.png"
convert -size 8x28 gradient:'#6d5c82-#4b3e5c' -strip "$d/Skin/Dusk/button.png"
# Room window: the title strip, the logo, the advertisement under the user list, and the
# games-centre and recharge buttons (100 x 25, normal and pressed).
mkdir -p "$d/Picture/Room"
convert -size 8x32 gradient:'#3b7dc4-#2a5f99' -strip "$d/Picture/Room/top.png"
convert -size 26x26 xc:none -fill '#ffcc33' -draw 'circle 13,13 13,2' \
  -fill '#2a5f99' -draw 'polygon 13,6 16,12 22,12 17,16 19,22 13,18 7,22 9,16 4,12 10,12' \
  -strip "$d/Picture/Room/Logo.png"
convert -size 240x60 gradient:'#ffe9b3-#ffc36b' -font "$font" -fill '#7a3d00' \
  -pointsize 18 -gravity center -annotate +0-8 '充值送好礼' \
  -pointsize 11 -annotate +0+16 '点击这里为帐户充值' -strip "$d/Picture/Room/AD.png"
room_button() {  # file text top-colour bottom-colour
  convert -size 100x25 gradient:"$3-$4" -font "$font" -fill white -pointsize 13 \
    -gravity center -annotate +0+0 "$2" -strip "$d/Picture/Room/$1"
}
room_button GameCentre0.png '游戏中心' '#5cb85c' '#3d8b3d'
room_button GameCentre1.png '游戏中心' '#3d8b3d' '#2d6a2d'
room_button Recharge0.png '充  值' '#f0ad4e' '#d58512'
room_button Recharge1.png '充  值' '#d58512' '#a8690e'
echo "pictures written under $d"
