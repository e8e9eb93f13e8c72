#!/usr/bin/env python3
"""Draws the window's built-in icon masks and writes them as PNG bytes into
app/src/native/icon_textures/icon_mask_bytes.cpp.

Every glyph is drawn on a 24-unit grid from strokes and fills, black on a
transparent background (only the alpha channel carries the shape: the window
whitens and tints it). The chrome's icons are 24 x 24 pixels, the kind icons
of the file rows 512 x 512 and the shortcut arrow 24 x 24. Edges are smoothed
by the distance to the shape. Run it again after changing a shape."""
import math
import struct
import sys
import zlib
from pathlib import Path

W = 1.6  # stroke width, grid units


def seg(ax, ay, bx, by, w=W):
    def d(x, y):
        dx, dy = bx - ax, by - ay
        n = dx * dx + dy * dy
        t = 0.0 if n == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / n))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2
    return d


def lines(points, w=W, closed=False):
    pts = list(points) + ([points[0]] if closed else [])
    return [seg(a[0], a[1], b[0], b[1], w) for a, b in zip(pts, pts[1:])]


def ring(cx, cy, r, w=W):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def arc(cx, cy, r, a0, a1, w=W):
    """Degrees, clockwise on screen from the positive x axis."""
    steps = 24
    pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
            cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
    return lines(pts, w)


def _rrect_sd(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def box(x0, y0, x1, y1, r=1.5, w=W):
    return lambda x, y: abs(_rrect_sd(x, y, x0, y0, x1, y1, r)) - w / 2


def fill_box(x0, y0, x1, y1, r=0.0):
    return lambda x, y: _rrect_sd(x, y, x0, y0, x1, y1, r)


def fill_poly(points):
    edges = list(zip(points, points[1:] + points[:1]))

    def d(x, y):
        inside = False
        best = 1e9
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
            best = min(best, seg(ax, ay, bx, by, 0)(x, y))
        return -best if inside else best
    return d


def arrow_head(tipx, tipy, dx, dy, size=4.5, w=W):
    """Two strokes back from the tip along (-dx, -dy), spread 45 degrees."""
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    px, py = -uy, ux
    back = size / math.sqrt(2)
    return [seg(tipx, tipy, tipx - ux * back + px * back, tipy - uy * back + py * back, w),
            seg(tipx, tipy, tipx - ux * back - px * back, tipy - uy * back - py * back, w)]


# -- The glyphs -------------------------------------------------------------

def folder_outline():
    return lines([(3, 6), (3, 19), (21, 19), (21, 8.5), (11.5, 8.5), (9.5, 6)], closed=True)


def page(x0=5, y0=3, x1=19, y1=21, fold=5):
    return lines([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], closed=True) + \
        lines([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)])


def plus(cx, cy, half, w=W):
    return [seg(cx - half, cy, cx + half, cy, w), seg(cx, cy - half, cx, cy + half, w)]


def cross(cx, cy, half, w=W):
    return [seg(cx - half, cy - half, cx + half, cy + half, w), seg(cx - half, cy + half, cx + half, cy - half, w)]


def refresh():
    return arc(12, 12, 7, -60, 250) + arrow_head(12 + 7 * math.cos(math.radians(-60)),
                                                  12 + 7 * math.sin(math.radians(-60)), -0.6, -1.0, 4)


def pin(cx=12):
    return lines([(cx - 3.5, 4), (cx + 3.5, 4)]) + lines([(cx - 2.5, 4), (cx - 2.5, 10), (cx - 5, 13), (cx + 5, 13),
                                                          (cx + 2.5, 10), (cx + 2.5, 4)]) + [seg(cx, 13, cx, 20)]


def open_folder():
    return lines([(3, 19), (3, 6), (9.5, 6), (11.5, 8.5), (18, 8.5), (18, 11)]) + \
        lines([(3, 19), (6, 11), (21.5, 11), (18.5, 19)], closed=True)


def trash_can():
    return [seg(4, 6.5, 20, 6.5)] + lines([(9, 6.5), (9.5, 4), (14.5, 4), (15, 6.5)]) + \
        lines([(6, 6.5), (7, 20.5), (17, 20.5), (18, 6.5)]) + [seg(10, 10, 10, 17), seg(14, 10, 14, 17)]


def copy_pages():
    return [box(8, 7, 19, 20, 1.5)] + lines([(5, 16), (5, 4), (15, 4)])


def share():
    return [ring(6, 12, 2.3), ring(17, 6, 2.3), ring(17, 18, 2.3), seg(8, 11, 15, 7), seg(8, 13, 15, 17)]


def magnifier():
    return [ring(10, 10, 6), seg(14.5, 14.5, 20, 20, 2)]


def image_glyph():
    return [box(3, 4.5, 21, 19.5, 2)] + lines([(5, 17), (10, 11), (13.5, 14.5), (15.5, 12.5), (19, 17)]) + \
        [disc(16, 8.5, 1.7)]


def music_glyph():
    return [disc(7, 18, 2.6), disc(17, 16, 2.6), seg(9.3, 18, 9.3, 5), seg(19.3, 16, 19.3, 3),
            seg(9.3, 5, 19.3, 3, 2.2)]


def video_glyph():
    return [box(3, 6, 16, 18, 2)] + lines([(16, 10.5), (21, 7.5), (21, 16.5), (16, 13.5)])


def monitor():
    return [box(3, 4, 21, 16, 1.5), seg(12, 16, 12, 20), seg(8, 20, 16, 20)]


def globe():
    return [ring(12, 12, 8.5), seg(3.5, 12, 20.5, 12, 1.2)] + arc(12, 12, 8.5, -90, 90, 0) + \
        lines([(12, 3.5), (8.5, 8), (8.5, 16), (12, 20.5)], 1.2) + lines([(12, 3.5), (15.5, 8), (15.5, 16), (12, 20.5)], 1.2)


def house():
    return lines([(3, 11.5), (12, 3.5), (21, 11.5)]) + lines([(5.5, 9.5), (5.5, 20), (18.5, 20), (18.5, 9.5)]) + \
        lines([(10, 20), (10, 14), (14, 14), (14, 20)])


def grid_apps():
    return [box(4, 4, 10.5, 10.5, 1.5), box(13.5, 4, 20, 10.5, 1.5), box(4, 13.5, 10.5, 20, 1.5),
            box(13.5, 13.5, 20, 20, 1.5)]


def down_arrow_tray():
    return [seg(12, 3, 12, 15)] + arrow_head(12, 15, 0, 1, 6) + lines([(4, 15), (4, 20), (20, 20), (20, 15)])


def pencil():
    return lines([(5, 19), (5.5, 15.5), (15.5, 5.5), (18.5, 8.5), (8.5, 18.5)], closed=True) + [seg(13.5, 7.5, 16.5, 10.5)]


def scissors():
    return [ring(7, 17.5, 2.8), ring(17, 17.5, 2.8), seg(8.8, 15.2, 16, 4), seg(15.2, 15.2, 8, 4)]


def zip_box():
    return [box(5, 3, 19, 21, 1.5)] + [fill_box(10.5, y, 13.5, y + 1.5) for y in (5, 8, 11)] + [box(10, 14, 14, 18, 0.8)]


def sliders():
    return [seg(4, 7, 20, 7), seg(4, 12, 20, 12), seg(4, 17, 20, 17), disc(15, 7, 2.2), disc(8, 12, 2.2),
            disc(13, 17, 2.2)]


def info():
    return [ring(12, 12, 8.5), disc(12, 8, 1.2), seg(12, 11, 12, 17, 1.8)]


def link_arrow():
    return [seg(7, 17, 17, 7)] + lines([(10, 7), (17, 7), (17, 14)])


IMAGES = {
    # The chrome (24 x 24).
    "back": [seg(5, 12, 19, 12)] + arrow_head(5, 12, -1, 0, 7),
    "forward": [seg(5, 12, 19, 12)] + arrow_head(19, 12, 1, 0, 7),
    "up": [seg(12, 5, 12, 19)] + arrow_head(12, 5, 0, -1, 7),
    "refresh": refresh(),
    "search": magnifier(),
    "clear": cross(12, 12, 5.5),
    "ellipsis": [disc(5.5, 12, 1.6), disc(12, 12, 1.6), disc(18.5, 12, 1.6)],
    "separator": lines([(9.5, 6), (15.5, 12), (9.5, 18)], 2),
    "collapsed": [fill_poly([(9, 6.5), (15.5, 12), (9, 17.5)])],
    "expanded": [fill_poly([(6.5, 9), (17.5, 9), (12, 15.5)])],
    "ascending": lines([(6.5, 14.5), (12, 9), (17.5, 14.5)], 2),
    "descending": lines([(6.5, 9.5), (12, 15), (17.5, 9.5)], 2),
    "folder": folder_outline(),
    "folder-open": open_folder(),
    "pin": pin(),
    "new-tab": plus(12, 12, 6.5, 2),
    "cut": scissors(),
    "copy": copy_pages(),
    "rename": pencil(),
    "share": share(),
    "delete": trash_can(),
    "new-folder": folder_outline()[:-1] + lines([(9.5, 6), (11, 8)]) + plus(17, 16.5, 3, 1.4),
    "open": page() + lines([(8.5, 14), (12, 17.5), (15.5, 14)]) + [seg(12, 9, 12, 17.5)],
    "open-in-new-window": [box(3, 5, 17, 19, 1.5)] + [seg(12, 12, 20, 4)] + lines([(15, 4), (20, 4), (20, 9)]),
    "open-with": [box(3, 3, 11, 11, 1.5), box(13, 3, 21, 11, 1.5), box(3, 13, 11, 21, 1.5)] + plus(17, 17, 3.5),
    "extract-all": [box(4, 3, 14, 21, 1.5)] + [fill_box(8, y, 10, y + 1.4) for y in (5, 8, 11)] +
    [seg(14, 14, 21, 14)] + arrow_head(21, 14, 1, 0, 4.5),
    "copy-as-path": [box(3, 4, 21, 20, 2)] + lines([(7, 16), (11, 8)]) + lines([(12, 16), (16, 8)]),
    "create-shortcut": [box(3, 3, 21, 21, 2)] + link_arrow(),
    "paste": [box(5, 5, 19, 21, 1.5), box(9, 3, 15, 7, 1)] + [seg(8.5, 12, 15.5, 12, 1.2), seg(8.5, 16, 13.5, 16, 1.2)],
    "unpin": pin() + [seg(4, 4, 20, 20)],
    "compress-to-zip": zip_box(),
    "show-compression-options": sliders(),
    "properties": info(),
    # The navigation pane's sections.
    "home": house(),
    "gallery": image_glyph(),
    "this-pc": monitor(),
    "network": globe(),
    "trash": trash_can(),
    "applications": grid_apps(),
    "desktop": [box(3, 4, 21, 17, 1.5), fill_box(3, 14, 21, 17, 0.5), seg(9, 20, 15, 20)],
    "documents": page() + [seg(8, 11, 16, 11, 1.2), seg(8, 14, 16, 14, 1.2), seg(8, 17, 13, 17, 1.2)],
    "downloads": down_arrow_tray(),
    "music": music_glyph(),
    "videos": video_glyph(),
    # The status bar's view buttons.
    "view-details": [seg(4, 6, 6, 6, 2), seg(8, 6, 20, 6), seg(4, 12, 6, 12, 2), seg(8, 12, 20, 12),
                     seg(4, 18, 6, 18, 2), seg(8, 18, 20, 18)],
    "view-large-icons": [box(4, 4, 10.5, 10.5, 1.5), box(13.5, 4, 20, 10.5, 1.5), box(4, 13.5, 10.5, 20, 1.5),
                         box(13.5, 13.5, 20, 20, 1.5)],
    # The shortcut badge's arrow.
    "shortcut-overlay": [seg(6.5, 17.5, 17, 7, 2.2)] + lines([(10, 7), (17, 7), (17, 14)], 2.2),
}

# The kind icons of the file rows, drawn at 512 x 512.
ROW_IMAGES = {
    "row-folder": folder_outline(),
    "row-image": image_glyph(),
    "row-document": page() + [seg(8, 11, 16, 11, 1.2), seg(8, 14, 16, 14, 1.2), seg(8, 17, 13, 17, 1.2)],
    "row-source-code": lines([(9, 8), (5, 12), (9, 16)]) + lines([(15, 8), (19, 12), (15, 16)]) + [seg(13.5, 6.5, 10.5, 17.5)],
    "row-archive": zip_box(),
    "row-file": page(),
}


def render(shapes, size):
    scale = size / 24.0
    rows = []
    for py in range(size):
        row = bytearray()
        y = (py + 0.5) / scale
        for px in range(size):
            x = (px + 0.5) / scale
            d = min(shape(x, y) for shape in shapes) * scale
            alpha = max(0.0, min(1.0, 0.5 - d))
            row += bytes((0, 0, 0, int(round(alpha * 255))))
        rows.append(bytes(row))
    return rows


def png(rows, size):
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def c_name(name):
    return "k" + "".join(part.capitalize() for part in name.split("-"))


def main():
    out = Path(__file__).resolve().parent.parent / "app/src/native/icon_textures/icon_mask_bytes.cpp"
    images = [(name, shapes, 24) for name, shapes in IMAGES.items()]
    images += [(name, shapes, 512) for name, shapes in ROW_IMAGES.items()]
    text = ["// The built-in icon masks as PNG bytes, written by scripts/make_icon_masks.py",
            "// (run it again after changing a shape).", "", '#include "native/icon_textures/icon_masks.h"', "",
            "namespace quillmere::native {", "", "namespace {", ""]
    for name, shapes, size in images:
        data = png(render(shapes, size), size)
        text.append(f"constexpr unsigned char {c_name(name)}[] = {{")
        for i in range(0, len(data), 18):
            text.append("    " + ", ".join(f"0x{b:02x}" for b in data[i:i + 18]) + ",")
        text.append("};")
        print(f"{name}: {size} px, {len(data)} bytes", file=sys.stderr)
    text += ["", "}  // namespace", "", "std::span<const unsigned char> native_icon_mask_png(NativeIconMask mask) {",
             "  switch (mask) {"]
    for name, _, _ in images:
        text.append(f"    case NativeIconMask::{c_name(name)[1:]}: return {c_name(name)};")
    text += ["  }", "  return {};", "}", "", "}  // namespace quillmere::native", ""]
    out.write_text("\n".join(text))


if __name__ == "__main__":
    main()
