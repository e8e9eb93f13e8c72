#!/usr/bin/env python3
"""Prints the centres of the button-like boxes in a region of a screenshot.

Usage: find_buttons.py SHOT.png X Y W H [MIN_WIDTH]
A button is a box of one fill colour other than the region's most common
colour (the dialog's background), 18 to 60 pixels high and at least
MIN_WIDTH (60) wide; its label may split the fill. Output: one line
"CX CY W H" per box, top to bottom, left to right.
"""
import collections
import subprocess
import sys


def main():
    shot, x0, y0, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    min_width = int(sys.argv[6]) if len(sys.argv) > 6 else 60
    text = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", "-depth", "8", "txt:-"],
                          check=True, capture_output=True, text=True).stdout
    pixels = {}
    for line in text.splitlines()[1:]:
        where, _, rest = line.partition(":")
        x, y = map(int, where.split(","))
        pixels[(x, y)] = rest.split("#")[1][:6]
    background = collections.Counter(pixels.values()).most_common(1)[0][0]
    # Vertical runs of one colour in each column: (colour, top, height) -> columns.
    columns = collections.defaultdict(list)
    for x in range(w):
        y = 0
        while y < h:
            colour = pixels.get((x, y))
            top = y
            while y < h and pixels.get((x, y)) == colour:
                y += 1
            if colour != background and 18 <= y - top <= 60:
                columns[(colour, top, y - top)].append(x)
    boxes = set()
    for (colour, top, height), xs in columns.items():
        if len(xs) < min_width // 2:
            continue
        # The box's top row holds no label: there each button is one run of
        # its fill, apart from its neighbours by the row's gap.
        for y in (top, top + 1):
            x = min(xs)
            while x <= max(xs):
                if pixels.get((x, y)) != colour:
                    x += 1
                    continue
                start = x
                while x <= max(xs) and pixels.get((x, y)) == colour:
                    x += 1
                if x - start >= min_width:
                    boxes.add((top, start, x - start, height))
            if boxes:
                break
    for top, left, width, height in sorted(boxes):
        print(x0 + left + width // 2, y0 + top + height // 2, width, height)


if __name__ == "__main__":
    main()
