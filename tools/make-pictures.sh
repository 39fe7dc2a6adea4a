#!/usr/bin/env bash
# Draws the pictures of the shipped program folder (data/) with ImageMagick. They are
# committed; run this again only to change them. Keep them small: they ship with the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
d=$root/data
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
bold=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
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
# "等级说明": the list icons with what each role may do (from the user pictures, so run
# make-user-pictures.sh first when those change).
role_rows=()
role_row() {  # icon name description
  local f
  f=$(mktemp --suffix=.png)
  convert -size 420x30 xc:'#f7fafd' \( "$d/Picture/User/$1" -resize 20x20 \) -geometry +14+5 -composite \
    -font "$font" -fill '#1f3f66' -pointsize 14 -annotate +46+21 "$2" \
    -fill '#444444' -pointsize 12 -annotate +130+20 "$3" "$f"
  role_rows+=("$f")
}
role_row owner.bmp '房主' '房间的主人：设置房间、任免管理员、处理一切'
role_row viceowner.bmp '副房主' '协助房主管理房间，可任免管理员'
role_row manager.bmp '管理员' '踢人、禁言、抱麦、调整排麦、加麦时'
role_row tempmgr.bmp '临时管理员' '本次进入期间有管理员的权限'
role_row H_King.gif '城主' '攻下主城的用户，全站显示'
role_row H_Queen.gif '城后' '城主选定的伴侣，全站显示'
role_row level1.gif '会员' '可使用会员表情、私麦与更多功能'
role_row level15.gif '注册用户' '可聊天、排麦、送礼物'
role_row level16.gif '游客' '只能观看和公聊，注册后享受更多功能'
convert \( -size 420x40 gradient:'#3b7dc4-#2a5f99' -font "$font" -fill white -pointsize 18 \
  -gravity west -annotate +14+0 '等级说明' \) "${role_rows[@]}" \
  \( -size 420x24 xc:'#f7fafd' -font "$font" -fill '#888888' -pointsize 11 -gravity center \
  -annotate +0+0 '点击图片关闭' \) -append -bordercolor '#2a5f99' -border 1 -depth 8 \
  -strip "$d/Picture/Room/Role.png"
rm -f "${role_rows[@]}"
# Chat toolbar: a 20 x 20 picture per button, drawn four times larger and scaled down.
tool() {  # file, then the drawing arguments on an 80 x 80 transparent canvas
  local file=$1
  shift
  convert -size 80x80 xc:none "$@" -resize 20x20 -strip "$d/Picture/Room/$file"
}
tool Font.png -font "$bold" -fill '#2a5f99' -pointsize 64 -gravity center -annotate +0-6 'A' \
  -fill '#e0452b' -draw 'rectangle 14,66 66,74'
tool Color.png -fill '#f4f8fc' -stroke '#6b5a3a' -strokewidth 4 -draw 'ellipse 40,42 34,30 0,360' \
  -stroke none -fill '#e0452b' -draw 'circle 24,30 24,22' -fill '#f2b01e' -draw 'circle 42,22 42,14' \
  -fill '#3e9b4f' -draw 'circle 58,34 58,26' -fill '#2f6fb6' -draw 'circle 52,54 52,46' \
  -fill none -stroke '#6b5a3a' -strokewidth 4 -draw 'circle 28,54 28,48'
tool Emotion.png -fill '#ffcc33' -stroke '#c98a00' -strokewidth 4 -draw 'circle 40,40 40,6' \
  -stroke none -fill '#5a3b00' -draw 'ellipse 28,32 5,8 0,360' -draw 'ellipse 52,32 5,8 0,360' \
  -fill none -stroke '#5a3b00' -strokewidth 5 -draw 'arc 22,30 58,62 20,160'
tool Funword.png -fill '#7fc36b' -stroke '#3d8b3d' -strokewidth 4 -draw 'roundrectangle 6,8 74,56 14,14' \
  -draw 'polygon 20,54 16,72 38,54' -stroke none -fill white -font "$bold" -pointsize 38 \
  -gravity center -annotate +0-8 '趣'
tool Flower.png -stroke none -fill '#3e9b4f' -draw 'rectangle 37,46 43,78' -draw 'ellipse 52,64 10,5 0,360' \
  -fill '#f06292' -draw 'circle 40,16 40,4' -draw 'circle 24,28 24,16' -draw 'circle 56,28 56,16' \
  -draw 'circle 29,46 29,34' -draw 'circle 51,46 51,34' -fill '#ffd54f' -draw 'circle 40,32 40,23'
tool RoomNotify.png -stroke none -fill '#e07b2a' -draw 'polygon 10,30 30,30 62,10 62,70 30,50 10,50' \
  -fill '#b85a12' -draw 'rectangle 18,50 30,68' -fill none -stroke '#e07b2a' -strokewidth 5 \
  -draw 'arc 58,22 78,58 -60,60'
tool Exchange.png -fill '#f2b01e' -stroke '#b8800a' -strokewidth 4 -draw 'circle 40,40 40,6' \
  -stroke none -fill '#7a4d00' -font "$bold" -pointsize 40 -gravity center -annotate +0-2 '兑'
tool Clear.png -stroke none -fill '#f06292' -draw 'polygon 30,14 70,40 50,70 10,44' \
  -fill '#90a4ae' -draw 'polygon 10,44 50,70 40,76 4,54' -fill none -stroke '#5f6b73' -strokewidth 4 \
  -draw 'polygon 30,14 70,40 40,76 4,54'
tool Set.png -stroke none -fill '#607d8b' \
  -draw 'rectangle 34,2 46,78' -draw 'rectangle 2,34 78,46' \
  -draw 'polygon 10,18 18,10 70,62 62,70' -draw 'polygon 62,10 70,18 18,70 10,62' \
  -draw 'circle 40,40 40,12' -fill white -draw 'circle 40,40 40,28'
tool Readme.png -fill '#2f6fb6' -stroke '#1f4f86' -strokewidth 3 -draw 'circle 40,40 40,5' \
  -stroke none -fill white -font "$bold" -pointsize 52 -gravity center -annotate +0-2 '?'
tool Game.png -fill white -stroke '#3a3a3a' -strokewidth 4 -draw 'roundrectangle 8,8 72,72 14,14' \
  -stroke none -fill '#d32f2f' -draw 'circle 40,40 40,31' -fill '#3a3a3a' \
  -draw 'circle 22,22 22,15' -draw 'circle 58,58 58,51' -draw 'circle 58,22 58,15' -draw 'circle 22,58 22,51'
tool Recharge.png -fill '#f2b01e' -stroke '#b8800a' -strokewidth 4 -draw 'circle 40,40 40,6' \
  -stroke none -fill '#7a4d00' -font "$bold" -pointsize 46 -gravity center -annotate +0-2 '¥'
tool AllClear.png -stroke none -fill '#f06292' -draw 'polygon 30,14 70,40 50,70 10,44' \
  -fill '#90a4ae' -draw 'polygon 10,44 50,70 40,76 4,54' \
  -fill '#d32f2f' -draw 'circle 60,20 60,2' -fill white -font "$bold" -pointsize 30 -gravity northwest \
  -annotate +54-2 '!'
# The floating buttons over the chat screens (50 x 22): clear, scrolling and scrolling stopped.
float_button() {  # file caption, then the icon's drawing arguments on a 16 x 16 canvas at 4x
  local file=$1 caption=$2
  shift 2
  convert -size 200x88 xc:none -fill '#f4f8fcdd' -stroke '#7a9cc6' -strokewidth 4 \
    -draw 'roundrectangle 2,2 197,85 16,16' \
    \( -size 64x64 xc:none "$@" \) -geometry +14+12 -composite \
    -stroke none -fill '#1f3f66' -font "$font" -pointsize 46 -annotate +88+62 "$caption" \
    -resize 50x22 -strip "$d/Picture/Room/$file"
}
float_button Clear_1.png '清屏' -stroke none -fill '#f06292' -draw 'polygon 24,8 56,30 40,54 8,34' \
  -fill '#90a4ae' -draw 'polygon 8,34 40,54 32,60 2,42'
float_button Scroll.png '滚屏' -stroke none -fill '#2f6fb6' -draw 'rectangle 24,4 40,36' \
  -draw 'polygon 8,32 56,32 32,60'
float_button Lock.png '锁屏' -fill none -stroke '#8a6d00' -strokewidth 7 -draw 'arc 16,4 48,40 180,360' \
  -draw 'line 16,22 16,30' -draw 'line 48,22 48,30' -stroke none -fill '#f2b01e' \
  -draw 'roundrectangle 8,28 56,60 6,6' -fill '#7a4d00' -draw 'circle 32,42 32,37' -draw 'rectangle 30,42 34,52'
# The game button at the chat toolbar's end (70 x 20): a hammer and its caption.
convert -size 280x80 xc:none -fill '#ffe9b3' -stroke '#e0a030' -strokewidth 4 \
  -draw 'roundrectangle 2,2 277,77 18,18' -stroke none \
  -fill '#8d5a2b' -draw 'polygon 22,62 28,68 60,36 54,30' \
  -fill '#607d8b' -draw 'polygon 40,18 58,4 78,24 60,38' \
  -fill '#7a3d00' -font "$bold" -pointsize 40 -annotate +96+54 '砸金蛋' \
  -resize 70x20 -strip "$d/Picture/Room/hammer.png"
echo "pictures written under $d"
