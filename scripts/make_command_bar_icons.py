#!/usr/bin/env python3
"""Draws the command bar's ten 24x24 icon masks and writes them as PNG bytes
into app/src/native/command_bar/command_bar_icon_bytes.cpp.

Only the alpha channel matters (the window whitens and tints them), so each
icon is a set of strokes and fills rasterised with 4x4 supersampling."""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 24
SAMPLES = 4
STROKE = 1.5


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def round_rect_dist(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


class Icon:
    def __init__(self):
        self.shapes = []  # functions (x, y) -> covered

    def line(self, ax, ay, bx, by, w=STROKE):
        self.shapes.append(lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= w / 2)

    def poly(self, points, w=STROKE, closed=False):
        pts = list(points) + ([points[0]] if closed else [])
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            self.line(ax, ay, bx, by, w)

    def circle(self, cx, cy, r, w=STROKE):
        self.shapes.append(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2)

    def disc(self, cx, cy, r):
        self.shapes.append(lambda x, y: math.hypot(x - cx, y - cy) <= r)

    def rect(self, x0, y0, x1, y1, r=1.5, w=STROKE):
        self.shapes.append(lambda x, y: abs(round_rect_dist(x, y, x0, y0, x1, y1, r)) <= w / 2)

    def fill_rect(self, x0, y0, x1, y1, r=0.0):
        self.shapes.append(lambda x, y: round_rect_dist(x, y, x0, y0, x1, y1, r) <= 0)

    def cut_out(self, x0, y0, x1, y1):
        inner = self.shapes
        self.shapes = [lambda x, y, s=s: s(x, y) and not (x0 <= x <= x1 and y0 <= y <= y1) for s in inner]

    def alpha(self):
        rows = []
        for j in range(SIZE):
            row = []
            for i in range(SIZE):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = i + (sx + 0.5) / SAMPLES
                        y = j + (sy + 0.5) / SAMPLES
                        if any(s(x, y) for s in self.shapes):
                            hits += 1
                row.append(round(255 * hits / (SAMPLES * SAMPLES)))
            rows.append(row)
        return rows


def png(alpha_rows):
    raw = b"".join(b"\0" + b"".join(bytes((0, 0, 0, a)) for a in row) for row in alpha_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def icons():
    made = {}

    i = Icon()  # New: a plus in a circle
    i.circle(12, 12, 8.5)
    i.line(12, 7.5, 12, 16.5)
    i.line(7.5, 12, 16.5, 12)
    made["New"] = i

    i = Icon()  # Cut: two rings and the crossed blades
    i.circle(7.5, 17, 2.8)
    i.circle(16.5, 17, 2.8)
    i.line(9.3, 14.8, 17, 3.5)
    i.line(14.7, 14.8, 7, 3.5)
    made["Cut"] = i

    i = Icon()  # Copy: two overlapping pages
    i.rect(8.5, 8.5, 19.5, 20.5, 2)
    i.poly([(15.5, 5.5), (15.5, 4.5), (14.5, 3.5), (5.5, 3.5), (4.5, 4.5), (4.5, 15.5), (5.5, 16)])
    made["Copy"] = i

    i = Icon()  # Paste: a clipboard with its clip
    i.rect(5, 5, 19, 21, 2)
    i.fill_rect(9, 2.8, 15, 7.2, 1.2)
    i.line(8.5, 12, 15.5, 12)
    i.line(8.5, 16, 13.5, 16)
    made["Paste"] = i

    i = Icon()  # Rename: a text field with the text cursor
    i.rect(2.5, 7, 21.5, 17, 2)
    i.cut_out(13, 5, 19, 19)
    i.line(16, 4, 16, 20)
    i.line(13.8, 4, 18.2, 4)
    i.line(13.8, 20, 18.2, 20)
    i.line(6, 12, 10, 12)
    made["Rename"] = i

    i = Icon()  # Share: an arrow leaving a box
    i.poly([(10, 5), (5.5, 5), (4.5, 6), (4.5, 19.5), (5.5, 20.5), (18.5, 20.5), (19.5, 19.5), (19.5, 15)])
    i.line(11, 14, 20, 5)
    i.poly([(13.5, 4.5), (20.5, 4.5), (20.5, 11.5)])
    made["Share"] = i

    i = Icon()  # Delete: a bin with its lid
    i.line(4, 6.5, 20, 6.5)
    i.poly([(9.5, 6.5), (9.5, 3.5), (14.5, 3.5), (14.5, 6.5)])
    i.poly([(6, 6.5), (7, 20), (8, 21), (16, 21), (17, 20), (18, 6.5)])
    i.line(10.3, 10, 10.3, 17.5)
    i.line(13.7, 10, 13.7, 17.5)
    made["Delete"] = i

    i = Icon()  # View: a framed list
    i.rect(3.5, 4.5, 20.5, 19.5, 2)
    for y in (9, 12.5, 16):
        i.line(7, y, 8, y, 1.8)
        i.line(10.5, y, 17.5, y)
    made["View"] = i

    i = Icon()  # Filter: a funnel
    i.poly([(3.5, 5), (20.5, 5), (14, 12.5), (14, 19.5), (10, 17.5), (10, 12.5)], closed=True)
    made["Filter"] = i

    i = Icon()  # More: three dots
    for x in (5.5, 12, 18.5):
        i.disc(x, 12, 1.7)
    made["More"] = i
    return made


ORDER = ["New", "Cut", "Copy", "Paste", "Rename", "Share", "Delete", "View", "Filter", "More"]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / \
        "app/src/native/command_bar/command_bar_icon_bytes.cpp"
    made = icons()
    lines = [
        "// The command bar's ten icons: 24 x 24 RGBA PNG masks drawn by",
        "// scripts/make_command_bar_icons.py (run it again after changing a shape).",
        "",
        '#include "native/command_bar/command_bar_icons.h"',
        "",
        "namespace quillmere::native {",
        "",
        "namespace {",
        "",
    ]
    for name in ORDER:
        data = png(made[name].alpha())
        lines.append(f"constexpr unsigned char k{name}[] = {{")
        for start in range(0, len(data), 16):
            lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[start:start + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    lines.append("std::span<const unsigned char> native_command_bar_icon_png(NativeCommandBarIconAssetId asset) {")
    lines.append("  switch (asset) {")
    for name in ORDER:
        lines.append(f"    case NativeCommandBarIconAssetId::{name}: return k{name};")
    lines.append("  }")
    lines.append("  return {};")
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace quillmere::native")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
