#!/usr/bin/python3
"""Draws the pictures of the game's screens (buttons, bars, the coin, the kill tips) as PNG files
under assets/Project/UI/Sprites/. Shapes are drawn from distance functions with a one-pixel soft
edge, so they stay smooth at any size; nothing but the standard library is needed.

usage: make_sprites.py [OUTPUT_DIR]
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: a flat list of (r, g, b, a) floats 0..1, row by row from the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            r, g, b, a = pixels[y * width + x]
            raw.extend(int(max(0.0, min(1.0, c)) * 255 + 0.5) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_colour(text, alpha=1.0):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (alpha,)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def over(dst, src):
    """src drawn over dst, both straight alpha."""
    sa = src[3]
    da = dst[3] * (1 - sa)
    out_a = sa + da
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((src[i] * sa + dst[i] * da) / out_a for i in range(3)) + (out_a,)


def coverage(distance):
    """Alpha of a pixel whose centre is `distance` outside a shape's edge (negative inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_box(x, y, cx, cy, half_w, half_h, radius):
    qx = abs(x - cx) - (half_w - radius)
    qy = abs(y - cy) - (half_h - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [(0.0, 0.0, 0.0, 0.0)] * (width * height)

    def fill(self, distance, colour):
        """colour: an (r, g, b, a) or a function of (x, y) giving one."""
        for y in range(self.height):
            for x in range(self.width):
                px, py = x + 0.5, y + 0.5
                a = coverage(distance(px, py))
                if a <= 0:
                    continue
                c = colour(px, py) if callable(colour) else colour
                i = y * self.width + x
                self.pixels[i] = over(self.pixels[i], c[:3] + (c[3] * a,))

    def save(self, path):
        write_png(path, self.width, self.height, self.pixels)


def button(path, width, height, top, bottom, edge):
    """A big rounded button: a darker base under a lighter face with a soft highlight."""
    c = Canvas(width, height)
    r = height * 0.42
    depth = height * 0.09
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height / 2, width / 2 - 2, height / 2 - 2, r), edge)
    face_h = height / 2 - 2 - depth / 2
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height / 2 - depth / 2, width / 2 - 2, face_h, r),
           lambda x, y: mix(top, bottom, y / height))
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height * 0.27, width / 2 - r * 0.6, height * 0.1, height * 0.1),
           (1, 1, 1, 0.22))
    c.save(path)


def pill(path, width, height, colour):
    c = Canvas(width, height)
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height / 2, width / 2 - 1, height / 2 - 1, height / 2 - 1), colour)
    c.save(path)


def coin(path, size):
    c = Canvas(size, size)
    m = size / 2
    c.fill(lambda x, y: math.hypot(x - m, y - m) - (m - 2), hex_colour("B8860B"))
    c.fill(lambda x, y: math.hypot(x - m, y - m - size * 0.03) - (m - 5),
           lambda x, y: mix(hex_colour("FFE27A"), hex_colour("FFB300"), y / size))
    c.fill(lambda x, y: abs(math.hypot(x - m, y - m - size * 0.03) - (m * 0.62)) - size * 0.035, hex_colour("E09A00"))
    c.fill(lambda x, y: rounded_box(x, y, m, m - size * 0.03, size * 0.07, size * 0.2, size * 0.06), hex_colour("E09A00"))
    c.save(path)


def gear(path, size):
    """The settings button: a round button with a white cog."""
    c = Canvas(size, size)
    m = size / 2
    c.fill(lambda x, y: math.hypot(x - m, y - m) - (m - 2), hex_colour("2B5C8A"))
    c.fill(lambda x, y: math.hypot(x - m, y - m - size * 0.04) - (m - 6),
           lambda x, y: mix(hex_colour("6EC6FF"), hex_colour("2F86D6"), y / size))

    def cog(x, y):
        dx, dy = x - m, y - m - size * 0.04
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        teeth = 0.5 + 0.5 * math.copysign(1, math.cos(angle * 8))
        outer = size * (0.25 + 0.07 * teeth)
        return max(r - outer, size * 0.1 - r)

    c.fill(cog, (1, 1, 1, 1))
    c.save(path)


# A 5 x 7 block font for the tip words (only the letters they use).
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
}


def word_distance(word, cx, cy, cell, pad):
    """Distance to the rounded blocks of `word` centred at (cx, cy), `cell` pixels per dot."""
    width = len(word) * 6 - 1
    left = cx - width * cell / 2
    top = cy - 7 * cell / 2
    dots = []
    for i, ch in enumerate(word):
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    dots.append((left + (i * 6 + col + 0.5) * cell, top + (row + 0.5) * cell))

    def distance(x, y):
        best = 1e9
        for dx, dy in dots:
            if abs(x - dx) < cell * 2 and abs(y - dy) < cell * 2:
                best = min(best, rounded_box(x, y, dx, dy, cell * 0.55 + pad, cell * 0.55 + pad, cell * 0.2 + pad))
        return best

    return distance


def tip(path, word, inner, outer):
    """A kill tip: a bold word with a dark outline on a bursting star."""
    width, height = 520, 300
    c = Canvas(width, height)
    cx, cy = width / 2, height / 2

    def star(x, y):
        dx, dy = (x - cx) / 1.55, y - cy
        r = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        spikes = 0.78 + 0.22 * abs(math.cos(angle * 6))
        return r - height * 0.47 * spikes

    c.fill(star, outer)
    c.fill(lambda x, y: star(x, y) + 14, lambda x, y: mix(inner, outer, abs(y - cy) / height))
    cell = min(20.0, (width * 0.72) / (len(word) * 6 - 1))
    c.fill(word_distance(word, cx, cy, cell, 5), hex_colour("3A1A00"))
    c.fill(word_distance(word, cx, cy, cell, 0), (1, 1, 1, 1))
    c.save(path)


def flame(path, size):
    """The crazy bar's flame: a teardrop with a hotter core."""
    c = Canvas(size, size)
    m = size / 2

    def drop(scale):
        # A circle under a cone that narrows to the tip; the edge is left hard (small picture).
        r = size * 0.3 * scale
        cy = size * 0.66
        tip = cy - size * 0.6 * scale

        def distance(x, y):
            if math.hypot(x - m, y - cy) <= r:
                return -1.0
            if tip <= y <= cy and abs(x - m) <= r * (y - tip) / (cy - tip):
                return -1.0
            return 1.0
        return distance

    c.fill(drop(1.0), hex_colour("E8400C"))
    c.fill(drop(0.62), hex_colour("FFB020"))
    c.fill(drop(0.3), hex_colour("FFF2A0"))
    c.save(path)


def sausage(path, width, height):
    """The loading screen's sausage: a lying capsule with a lighter band on top."""
    c = Canvas(width, height)
    half_h = height * 0.36
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height / 2 + 8, width / 2 - 10, half_h, half_h), (0, 0, 0, 0.18))
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height / 2, width / 2 - 10, half_h, half_h),
           lambda x, y: mix(hex_colour("E0775C"), hex_colour("A8432E"), y / height))
    c.fill(lambda x, y: rounded_box(x, y, width / 2, height * 0.3, width / 2 - half_h, height * 0.06, height * 0.06),
           (1, 0.85, 0.75, 0.55))
    # Two eyes near the front end, looking ahead.
    for ex in (width - half_h * 1.55, width - half_h * 0.95):
        ey = height * 0.42
        c.fill(lambda x, y, ex=ex, ey=ey: math.hypot(x - ex, y - ey) - height * 0.11, (1, 1, 1, 1))
        c.fill(lambda x, y, ex=ex, ey=ey: math.hypot(x - ex - height * 0.03, y - ey) - height * 0.055,
               hex_colour("1B1B1B"))
    c.save(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets/Project/UI/Sprites")
    os.makedirs(out, exist_ok=True)
    button(os.path.join(out, "ButtonStart.png"), 560, 180, hex_colour("8BE34F"), hex_colour("3FAE2A"), hex_colour("23731A"))
    gear(os.path.join(out, "ButtonSettings.png"), 140)
    coin(os.path.join(out, "Coin.png"), 96)
    pill(os.path.join(out, "Pill.png"), 320, 96, (0.08, 0.1, 0.2, 0.45))
    pill(os.path.join(out, "BarBack.png"), 720, 44, (0.08, 0.1, 0.2, 0.55))
    pill(os.path.join(out, "BarFill.png"), 720, 44, hex_colour("FF7A1A"))
    pill(os.path.join(out, "LoadingFill.png"), 760, 48, hex_colour("FFC83D"))
    pill(os.path.join(out, "BuffFill.png"), 360, 24, hex_colour("FF3D3D"))
    flame(os.path.join(out, "Flame.png"), 96)
    sausage(os.path.join(out, "LoadingSausage.png"), 560, 180)
    tip(os.path.join(out, "TipNice.png"), "NICE!", hex_colour("FFE066"), hex_colour("FF8A00"))
    tip(os.path.join(out, "TipGreat.png"), "GREAT!", hex_colour("9BF06B"), hex_colour("1FA83A"))
    tip(os.path.join(out, "TipWow.png"), "WOW!", hex_colour("7FD4FF"), hex_colour("2E6BE6"))
    tip(os.path.join(out, "TipCrash.png"), "SMASH!", hex_colour("FF9AD5"), hex_colour("D62F7A"))
    print("sprites written to " + out)


if __name__ == "__main__":
    main()
