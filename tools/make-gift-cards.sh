#!/usr/bin/env bash
# Makes the demo content of the two gift players, reproducibly: GiftPlayer's card
# configurations v520.xml ... v9999.xml with their background and card pictures (in
# data/RuvuRarov/, the player's folder), and the demo gifts' Lottie effects (in
# data/Picture/Flash/). The results are committed; run this again only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/data/RuvuRarov
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
mkdir -p "$out"

# Background 520 x 360 with its own alpha (a soft rounded panel, more see-through at the
# edges); the card 260 x 120 sits at (-1, -1): right half, on the bottom edge.
bg_w=520; bg_h=360
card() {  # count top-colour bottom-colour title
  local count=$1 top=$2 bottom=$3 title=$4
  convert -size ${bg_w}x${bg_h} xc:none \
    \( -size ${bg_w}x${bg_h} radial-gradient:"${top}-${bottom}" \) \
    \( -size ${bg_w}x${bg_h} xc:black -fill white -draw "roundrectangle 4,4 $((bg_w-5)),$((bg_h-5)) 36,36" \
       -blur 0x6 -channel G -evaluate multiply 0.8 +channel -separate -delete 0,2 \) \
    -delete 0 -alpha off -compose CopyOpacity -composite \
    -font "$font" -pointsize 34 -fill 'rgba(255,255,255,0.85)' -gravity north -annotate +0+14 "$title" \
    -depth 8 -strip "PNG32:$out/bg$count.png"
  convert -size 260x120 xc:none -fill '#fff7ea' -stroke "$bottom" -strokewidth 3 \
    -draw 'roundrectangle 2,2 257,117 14,14' -stroke none -fill "$top" \
    -draw 'circle 24,96 24,86' -draw 'circle 236,24 236,14' -depth 8 -strip "PNG32:$out/card$count.png"
}

# End points of the flying copies, drawn as a figure in the background's free upper-left
# area (the card covers the lower right). Python prints them as XML elements.
points() {  # shape n
  python3 - "$1" "$2" <<'PY'
import math, sys
shape, n = sys.argv[1], int(sys.argv[2])
cx, cy = 126, 150  # where the figure's centre puts a 48 x 48 copy's top-left corner
def at(t):
    if shape == "heart":
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        return x * 7.5, y * 7.5
    return 115 * math.cos(t), 115 * math.sin(t)
# Evenly spaced along the outline, so no two copies bunch up where the curve is slow.
samples = [at(2 * math.pi * k / 2000) for k in range(2001)]
lengths = [0.0]
for (x0, y0), (x1, y1) in zip(samples, samples[1:]):
    lengths.append(lengths[-1] + math.hypot(x1 - x0, y1 - y0))
pts, k = [], 0
for i in range(n):
    want = lengths[-1] * i / n
    while lengths[k] < want:
        k += 1
    x, y = samples[k]
    pts.append((round(cx + x), round(cy + y - 4)))
print("\n".join(f'    <p x="{x}" y="{y}"/>' for x, y in pts))
PY
}

config() {  # count shape n
  cat > "$out/v$1.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<card>
  <config>
    <background>bg$1.png</background>
    <card>card$1.png</card>
    <cardpoint x="-1" y="-1"/>
    <frompoint x="20" y="14"/>
    <givepoint x="20" y="46"/>
    <topoint x="64" y="46"/>
    <giftpoint x="20" y="80"/>
  </config>
  <points>
$(points "$2" "$3")
  </points>
</card>
XML
}

card 520 '#ff8fb1' '#c2185b' '520 我爱你'
card 888 '#ffd54f' '#e65100' '888 发发发'
card 999 '#b39ddb' '#4527a0' '999 长长久久'
card 1314 '#f48fb1' '#ad1457' '1314 一生一世'
card 3344 '#80deea' '#00838f' '3344 生生世世'
card 9999 '#ffe082' '#bf360c' '9999 天长地久'
config 520 heart 12
config 888 circle 8
config 999 circle 9
config 1314 heart 14
config 3344 circle 16
config 9999 heart 18

# The demo gifts' effects.
mkdir -p "$root/data/Picture/Flash"
python3 "$root/tools/make-effects.py" "$root/data/Picture/Flash"
echo "make-gift-cards: wrote $out and the effects in data/Picture/Flash"
