#!/usr/bin/env python3
"""Draws the application icon that `cmake --install` puts in the hicolor
theme: the window icon's design (a yellow folder on a blue rounded square)
on a 64-unit grid, written as app/assets/icons/hicolor/scalable/apps/quillmere.svg
and as PNGs of 16 to 256 pixels (hicolor/NxN/apps/quillmere.png). Edges are
smoothed by each pixel's distance to the shape. Run it again after changing
a shape."""
import math
import struct
import zlib
from pathlib import Path

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

BLUE = (0, 120, 215)
FOLDER_BACK = (255, 214, 107)
FOLDER_FRONT = (255, 233, 168)

# (x, y, width, height, corner radius) in grid units.
PLATE = (2, 2, 60, 60, 10)
TAB = (9, 16, 20, 8, 2)
BACK = (9, 20, 42, 30, 2)
FRONT = (9, 26, 42, 24, 1.5)

# Painted in order: each a list of rounded rectangles (their union) and a colour.
LAYERS = ((BLUE, (PLATE,)), (FOLDER_BACK, (TAB, BACK)), (FOLDER_FRONT, (FRONT,)))


def rounded_rect_distance(shape, px, py):
    x, y, w, h, r = shape
    cx, cy = x + w / 2, y + h / 2
    qx = abs(px - cx) - (w / 2 - r)
    qy = abs(py - cy) - (h / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def render(size):
    unit = size / 64.0
    pixels = bytearray()
    for row in range(size):
        pixels.append(0)  # filter: none
        for column in range(size):
            gx, gy = (column + 0.5) / unit, (row + 0.5) / unit
            red = green = blue = alpha = 0.0
            for colour, shapes in LAYERS:
                distance = min(rounded_rect_distance(shape, gx, gy) for shape in shapes)
                cover = min(1.0, max(0.0, 0.5 - distance * unit))
                if cover <= 0.0:
                    continue
                # "Over" compositing with premultiplied channels.
                red = colour[0] * cover + red * (1 - cover)
                green = colour[1] * cover + green * (1 - cover)
                blue = colour[2] * cover + blue * (1 - cover)
                alpha = cover + alpha * (1 - cover)
            if alpha > 0:
                pixels += bytes((round(red / alpha), round(green / alpha), round(blue / alpha), round(alpha * 255)))
            else:
                pixels += bytes(4)
    return png(size, size, bytes(pixels))


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def svg():
    def rect(shape, colour):
        x, y, w, h, r = shape
        return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" '
                f'fill="#{colour[0]:02x}{colour[1]:02x}{colour[2]:02x}"/>\n')

    body = "".join(rect(shape, colour) for colour, shapes in LAYERS for shape in shapes)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            + body + "</svg>\n")


def main():
    themes = Path(__file__).resolve().parent.parent / "app" / "assets" / "icons" / "hicolor"
    scalable = themes / "scalable" / "apps"
    scalable.mkdir(parents=True, exist_ok=True)
    (scalable / "quillmere.svg").write_text(svg())
    for size in SIZES:
        folder = themes / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "quillmere.png").write_bytes(render(size))


if __name__ == "__main__":
    main()
