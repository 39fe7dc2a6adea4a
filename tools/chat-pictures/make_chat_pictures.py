#!/usr/bin/python3
"""Draws the chat's pictures under data/ from Debian's colour emoji font (Noto Color Emoji,
SIL Open Font License 1.1) and writes Emotion.xml. The pictures are committed; run this
again only to change them (needs fonts-noto-color-emoji, python3-fonttools, imagemagick):

    /usr/bin/python3 tools/chat-pictures/make_chat_pictures.py
"""
import csv
import hashlib
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "data")
PICTURE = os.path.join(DATA, "Picture")

# Gift picture base name -> emoji code point.
GIFTS = {
    "rose": 0x1F339, "clap": 0x1F44F, "beer": 0x1F37A, "cake": 0x1F382, "candy": 0x1F36D,
    "coffee": 0x2615, "heart": 0x1F496, "kiss": 0x1F48B, "ring": 0x1F48D, "car": 0x1F697,
    "boat": 0x1F6A4, "castle": 0x1F3F0, "rocket": 0x1F680, "plane": 0x1F6EB, "star": 0x2B50,
    "clover": 0x1F340, "gold": 0x1F4B0, "dice": 0x1F3B2, "burst": 0x1F386, "fire": 0x1F387,
    "party": 0x1F389, "balloon": 0x1F388, "horse": 0x1F40E, "sword": 0x1F5E1,
    "shield": 0x1F6E1, "crown": 0x1F451, "flower": 0x1F33B,
}
SEALS = {
    "pig": 0x1F437, "turtle": 0x1F422, "poo": 0x1F4A9, "lips": 0x1F444, "bear": 0x1F43B,
    "cat": 0x1F431, "medal": 0x1F396, "trophy": 0x1F3C6,
}
# Emotion groups: (group name, folder, [(code point, tip)]).
EMOTIONS = [
    ("默认", "Default", [
        (0x1F600, "大笑"), (0x1F601, "露齿笑"), (0x1F602, "笑哭"), (0x1F603, "开心"),
        (0x1F604, "眯眼笑"), (0x1F605, "汗笑"), (0x1F606, "哈哈"), (0x1F607, "天使"),
        (0x1F608, "坏笑"), (0x1F609, "眨眼"), (0x1F60A, "害羞"), (0x1F60B, "好吃"),
        (0x1F60C, "满足"), (0x1F60D, "花痴"), (0x1F60E, "酷"), (0x1F60F, "得意"),
        (0x1F610, "无语"), (0x1F611, "面无表情"), (0x1F612, "不屑"), (0x1F613, "流汗"),
        (0x1F614, "沮丧"), (0x1F615, "困惑"), (0x1F616, "纠结"), (0x1F617, "亲亲"),
        (0x1F618, "飞吻"), (0x1F619, "微笑亲"), (0x1F61A, "闭眼亲"), (0x1F61B, "吐舌"),
        (0x1F61C, "调皮"), (0x1F61D, "鬼脸"), (0x1F61E, "失望"), (0x1F61F, "担心"),
        (0x1F620, "生气"), (0x1F621, "愤怒"), (0x1F622, "流泪"), (0x1F623, "忍耐"),
        (0x1F624, "哼"), (0x1F625, "失落"), (0x1F626, "惊呆"), (0x1F627, "痛苦"),
        (0x1F628, "害怕"), (0x1F629, "累"), (0x1F62A, "困"), (0x1F62B, "疲惫"),
        (0x1F62C, "尴尬"), (0x1F62D, "大哭"), (0x1F62E, "惊讶"), (0x1F62F, "安静"),
    ]),
    ("手势", "Hand", [
        (0x1F44D, "赞"), (0x1F44E, "踩"), (0x1F44C, "好的"), (0x1F44B, "再见"),
        (0x1F64F, "拜托"), (0x1F4AA, "加油"), (0x1F44A, "拳头"), (0x1F450, "张开双手"),
        (0x1F64C, "欢呼"), (0x1F449, "右边"), (0x1F448, "左边"), (0x1F446, "上面"),
    ]),
]
FLOWER_WORDS = {"rose": 0x1F339, "tulip": 0x1F337, "sunflower": 0x1F33B, "bouquet": 0x1F490}


def emotion_id(cp):
    """A stable 32-digit code for an emotion: it travels in chat as {id}."""
    return hashlib.md5(("emotion-%X" % cp).encode()).hexdigest().upper()


class Emoji:
    def __init__(self):
        font = TTFont(FONT)
        self.cmap = font.getBestCmap()
        self.strike = font["CBDT"].strikeData[0]
        self.tmp = tempfile.mkdtemp()

    def png(self, cp):
        glyph = self.strike[self.cmap[cp]]
        if hasattr(glyph, "decompile"):
            glyph.decompile()
        path = os.path.join(self.tmp, "%X.png" % cp)
        with open(path, "wb") as f:
            f.write(glyph.imageData)
        return path


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def still(src, size, out):
    convert(src, "-resize", "%dx%d" % (size, size), "-background", "none", "-gravity", "center",
            "-extent", "%dx%d" % (size, size), "-strip", out)


def pulse_gif(src, size, out, frames=(0.84, 0.92, 1.0, 0.92)):
    """A small looping animation: the picture breathes in and out."""
    args = ["-delay", "15", "-dispose", "Background", "-loop", "0"]
    for scale in frames:
        px = max(1, int(round(size * scale)))
        args += ["(", src, "-resize", "%dx%d" % (px, px), "-background", "none", "-gravity",
                 "center", "-extent", "%dx%d" % (size, size), ")"]
    convert(*args, "-strip", out)


def flying_gif(src, size, out):
    """A gift effect: the picture rises from the bottom and grows, then fades out."""
    args = ["-delay", "8", "-dispose", "Background", "-loop", "1"]
    steps = 12
    for i in range(steps):
        px = int(size * (0.4 + 0.5 * i / (steps - 1)))
        y = int((size - px) * (1 - i / (steps - 1)))
        args += ["(", "-size", "%dx%d" % (size, size), "xc:none", "(", src, "-resize",
                 "%dx%d" % (px, px), ")", "-geometry", "+%d+%d" % ((size - px) // 2, y),
                 "-composite", ")"]
    convert(*args, "-strip", out)


def dice_faces():
    """Dice that roll through a few faces and land on their number (played once)."""
    pips = {1: [(1, 1)], 2: [(0, 0), (2, 2)], 3: [(0, 0), (1, 1), (2, 2)],
            4: [(0, 0), (2, 0), (0, 2), (2, 2)], 5: [(0, 0), (2, 0), (1, 1), (0, 2), (2, 2)],
            6: [(0, 0), (2, 0), (0, 1), (2, 1), (0, 2), (2, 2)]}
    folder = os.path.join(PICTURE, "Dice")
    os.makedirs(folder, exist_ok=True)
    tmp = tempfile.mkdtemp()

    def face(n, angle):
        path = os.path.join(tmp, "f%d_%d.png" % (n, angle))
        draw = ["-size", "40x40", "xc:none", "-fill", "white", "-stroke", "#555555",
                "-draw", "roundrectangle 4,4 35,35 6,6", "-fill", "#c0392b", "-stroke", "none"]
        for (x, y) in pips[n]:
            cx, cy = 11 + 9 * x, 11 + 9 * y
            draw += ["-draw", "circle %d,%d %d,%d" % (cx, cy, cx + 3, cy)]
        convert(*draw, "-background", "none", "-rotate", str(angle), "-gravity", "center",
                "-extent", "40x40", path)
        return path

    for n in range(1, 7):
        rolls = [((n + k) % 6) + 1 for k in (2, 4, 1, 3)]
        frames = []
        for k, r in enumerate(rolls):
            frames += ["-delay", "8", face(r, 30 * (k + 1))]
        frames += ["-delay", "200", face(n, 0)]
        convert("-dispose", "Background", "-loop", "1", *frames, "-strip",
                os.path.join(folder, "%d.gif" % n))


def main():
    emoji = Emoji()
    gift = os.path.join(PICTURE, "Gift")
    flash = os.path.join(PICTURE, "Flash")
    os.makedirs(gift, exist_ok=True)
    os.makedirs(flash, exist_ok=True)
    with open(os.path.join(ROOT, "tools", "catalogue", "Gift.csv"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            name = os.path.splitext(row["PictureFile"])[0]
            src = emoji.png(GIFTS[name])
            still(src, 24, os.path.join(gift, row["IconFile"]))
            still(src, 48, os.path.join(gift, row["PictureFile"]))
            still(src, 96, os.path.join(gift, row["CardPicture"]))
            if row["FlashFile"]:
                flying_gif(src, 96, os.path.join(flash, row["FlashFile"]))

    seal = os.path.join(PICTURE, "Seal")
    os.makedirs(seal, exist_ok=True)
    with open(os.path.join(ROOT, "tools", "catalogue", "Seal.csv"), encoding="utf-8") as f:
        for row in csv.DictReader(f):
            still(emoji.png(SEALS[os.path.splitext(row["PictureFile"])[0]]), 48,
                  os.path.join(seal, row["PictureFile"]))

    folder = os.path.join(PICTURE, "Emotion")
    xml = ['<?xml version="1.0" encoding="UTF-8"?>', "<FACESETTING>"]
    for group, sub, faces in EMOTIONS:
        os.makedirs(os.path.join(folder, sub, "fixed"), exist_ok=True)
        xml.append('  <CUSTOMFACEGROUP name="%s">' % group)
        for cp, tip in faces:
            code = emotion_id(cp)
            src = emoji.png(cp)
            pulse_gif(src, 24, os.path.join(folder, sub, code + ".gif"))
            still(src, 20, os.path.join(folder, sub, "fixed", code + ".png"))
            xml.append('    <FACE id="%s" tip="%s"><FILEORG>%s/%s.gif</FILEORG>'
                       "<FILEFIXED>%s/fixed/%s.png</FILEFIXED></FACE>" % (code, tip, sub, code, sub, code))
        xml.append("  </CUSTOMFACEGROUP>")
    xml.append("</FACESETTING>")
    with open(os.path.join(folder, "Emotion.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(xml) + "\n")

    words = os.path.join(PICTURE, "CustomWord")
    os.makedirs(words, exist_ok=True)
    for name, cp in FLOWER_WORDS.items():
        pulse_gif(emoji.png(cp), 32, os.path.join(words, name + ".gif"))

    dice_faces()
    print("pictures written under", PICTURE)


if __name__ == "__main__":
    sys.exit(main())
