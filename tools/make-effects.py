#!/usr/bin/env python3
"""Writes the demo gifts' Lottie effects: a burst of rings, a spinning star and sparks in the
gift's colours, two seconds at 30 frames a second. The same drawing at any size serves the
effect benchmark (--size 1920x1080).

  tools/make-effects.py OUT_DIR            the demo effects castle.json, rocket.json, plane.json
  tools/make-effects.py --size WxH FILE    one effect of that size (for bench/effects)
"""
import json
import math
import sys

FPS = 30
FRAMES = 60

# name: (main colour, second colour) as 0..1 RGB
GIFTS = {
    "castle": ((0.95, 0.75, 0.20), (0.80, 0.25, 0.35)),
    "rocket": ((0.95, 0.35, 0.15), (0.25, 0.55, 0.95)),
    "plane": ((0.30, 0.70, 0.95), (0.95, 0.95, 0.95)),
}


def static(value):
    return {"a": 0, "k": value}


def animated(keys):
    """keys: [(frame, value list)], linear in between."""
    out = []
    for (t, v), (_, nxt) in zip(keys, keys[1:]):
        out.append({"t": t, "s": v, "e": nxt, "i": {"x": [0.5], "y": [0.5]}, "o": {"x": [0.5], "y": [0.5]}})
    out.append({"t": keys[-1][0]})
    return {"a": 1, "k": out}


def transform(position=(0, 0), rotation=None, scale=None, opacity=None):
    return {
        "o": opacity or static(100),
        "r": rotation or static(0),
        "p": static([position[0], position[1], 0]),
        "a": static([0, 0, 0]),
        "s": scale or static([100, 100, 100]),
    }


def group(items, tr=None):
    tr = tr or {}
    return {"ty": "gr", "it": items + [dict(ty="tr", **{
        "p": tr.get("p", static([0, 0])), "a": static([0, 0]), "s": tr.get("s", static([100, 100])),
        "r": tr.get("r", static(0)), "o": tr.get("o", static(100)), "sk": static(0), "sa": static(0)})]}


def ring(colour, start, end, radius, width):
    return group([
        {"ty": "el", "p": static([0, 0]), "s": animated([(start, [0, 0]), (end, [radius * 2, radius * 2])])},
        {"ty": "st", "c": static(list(colour) + [1]), "o": animated([(start, [100]), (end, [0])]),
         "w": static(width), "lc": 2, "lj": 2},
    ])


def star(colour, radius):
    return group([
        {"ty": "sr", "sy": 1, "d": 1, "pt": static(5), "p": static([0, 0]), "r": static(0),
         "ir": static(radius * 0.45), "is": static(0), "or": static(radius), "os": static(0)},
        {"ty": "fl", "c": static(list(colour) + [1]), "o": static(100), "r": 1},
    ])


def spark(colour, angle, distance, size):
    dx, dy = math.cos(angle) * distance, math.sin(angle) * distance
    return group([
        {"ty": "el", "p": static([0, 0]), "s": static([size, size])},
        {"ty": "fl", "c": static(list(colour) + [1]), "o": static(100), "r": 1},
    ], {"p": animated([(0, [0, 0]), (FRAMES - 1, [dx, dy])]),
        "o": animated([(0, [100]), (40, [100]), (FRAMES - 1, [0])])})


def effect(name, width, height):
    main, second = GIFTS.get(name, GIFTS["castle"])
    unit = min(width, height) / 400.0
    shapes = [ring(main, 0, 40, 180 * unit, 10 * unit), ring(second, 12, 52, 150 * unit, 6 * unit)]
    shapes += [spark(main if i % 2 else second, i * math.pi / 6, 170 * unit, 18 * unit) for i in range(12)]
    layer_star = {
        "ddd": 0, "ind": 1, "ty": 4, "nm": "star", "sr": 1, "ip": 0, "op": FRAMES, "st": 0, "bm": 0,
        "ks": transform((width / 2, height / 2), rotation=animated([(0, [0]), (FRAMES - 1, [360])]),
                        scale=animated([(0, [20, 20, 100]), (15, [110, 110, 100]), (FRAMES - 1, [90, 90, 100])])),
        "shapes": [star(main, 90 * unit)],
    }
    layer_burst = {
        "ddd": 0, "ind": 2, "ty": 4, "nm": "burst", "sr": 1, "ip": 0, "op": FRAMES, "st": 0, "bm": 0,
        "ks": transform((width / 2, height / 2)), "shapes": shapes,
    }
    return {"v": "5.5.2", "fr": FPS, "ip": 0, "op": FRAMES, "w": width, "h": height, "nm": name, "ddd": 0,
            "assets": [], "layers": [layer_star, layer_burst]}


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        # Keys stay in the order written: rlottie reads a shape's "ty" before the rest.
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def main(argv):
    if len(argv) == 4 and argv[1] == "--size":
        w, h = (int(n) for n in argv[2].split("x"))
        write(argv[3], effect("castle", w, h))
        return 0
    if len(argv) == 2 and not argv[1].startswith("-"):
        for name in GIFTS:
            write(f"{argv[1]}/{name}.json", effect(name, 400, 400))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
