#!/usr/bin/env python3
"""Reads the words of a region of a screenshot, with where each one is.

Usage: read_words.py SHOT.png X Y W H
The region is enlarged three times and read by tesseract (on one thread:
its threads only wait on a busy machine). Output: one line
per word, "CX CY TEXT", in screen pixels of the shot, in reading order
(lines top to bottom, words left to right); the words of a line joined
without their boxes can be had with `cut -d' ' -f3-`.
"""
import os
import subprocess
import sys
import tempfile

SCALE = 3


def main():
    shot, x0, y0, w, h = sys.argv[1], *map(int, sys.argv[2:6])
    with tempfile.NamedTemporaryFile(suffix=".png") as big:
        subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", "-colorspace", "Gray",
                        "-resize", f"{SCALE * 100}%", big.name], check=True)
        tsv = subprocess.run(["tesseract", big.name, "stdout", "--psm", "4", "tsv"], check=True,
                             capture_output=True, text=True,
                             env=dict(os.environ, OMP_THREAD_LIMIT="1")).stdout
    rows = []
    for line in tsv.splitlines()[1:]:
        cells = line.split("\t")
        if len(cells) < 12 or cells[0] != "5" or not cells[11].strip():
            continue
        block, paragraph, text_line = int(cells[2]), int(cells[3]), int(cells[4])
        left, top, width, height = map(int, cells[6:10])
        cx = x0 + (left + width // 2) // SCALE
        cy = y0 + (top + height // 2) // SCALE
        rows.append(((block, paragraph, text_line), left, cx, cy, cells[11].strip()))
    for _, _, cx, cy, text in sorted(rows):
        print(cx, cy, text)


if __name__ == "__main__":
    main()
