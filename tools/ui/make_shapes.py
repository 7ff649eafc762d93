#!/usr/bin/python3
"""Writes the plain white shapes the game's forms tint with their colours: rounded panels, pill
buttons and round knobs, each at the size it is shown (the UI stretches a picture to its
rectangle, so a shape made at another aspect would bend its corners). Edges are anti-aliased
by 4 x 4 supersampling.

usage: make_shapes.py [OUTPUT_DIR]   (default: assets/Project/UI/Shapes)
"""
import os
import struct
import sys
import zlib

# name: (width, height, corner radius) in pixels of the 1080 x 1920 reference screen.
SHAPES = {
    "panel_880x1040": (880, 1040, 64),
    "panel_860x560": (860, 560, 56),
    "panel_860x860": (860, 860, 60),
    "pill_640x168": (640, 168, 84),
    "pill_560x150": (560, 150, 75),
    "pill_200x96": (200, 96, 48),
    "circle_84": (84, 84, 42),
    "circle_120": (120, 120, 60),
}


def coverage(x, y, w, h, r):
    """Share of the pixel (x, y) inside the rounded rectangle, 0..1."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4
            py = y + (sy + 0.5) / 4
            cx = min(max(px, r), w - r)
            cy = min(max(py, r), h - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                inside += 1
    return inside / 16


def png(w, h, r):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            # Only the corners need sampling; the rest is wholly inside.
            if r <= x < w - r or r <= y < h - r:
                a = 255
            else:
                a = round(coverage(x, y, w, h, r) * 255)
            rows += bytes((255, 255, 255, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Project", "UI", "Shapes")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, r) in SHAPES.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(w, h, r))
    print(f"{len(SHAPES)} shapes written to {out}")


if __name__ == "__main__":
    main()
