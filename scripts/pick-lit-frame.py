#!/usr/bin/env python3
"""Picks, of screenshots taken while E-map icons blink, the one where most of the floor plan
differs from a screenshot taken before: the frame with the icons lit. The plan is found in the
before-screenshot by its background colour. Screenshots are binary PPM files (P6, 8 bits).
Usage: pick-lit-frame.py R,G,B BEFORE.ppm FRAME.ppm... ; prints the chosen frame's name."""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM file")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def plan_area(width, height, pixels, colour):
    """The rectangle (x0, y0, x1, y1) of pixels of the colour, or None."""
    left, top, right, bottom = width, height, -1, -1
    stride = width * 3
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        first = row.find(colour)
        while first >= 0 and first % 3:
            first = row.find(colour, first + 1)
        if first < 0:
            continue
        last = row.rfind(colour)
        while last % 3:
            last = row.rfind(colour, 0, last)
        left, right = min(left, first // 3), max(right, last // 3)
        top, bottom = min(top, y), y
    return (left, top, right + 1, bottom + 1) if right >= 0 else None


def changed(before, after, width, area):
    x0, y0, x1, y1 = area
    stride = width * 3
    count = 0
    for y in range(y0, y1):
        a = before[y * stride + x0 * 3:y * stride + x1 * 3]
        b = after[y * stride + x0 * 3:y * stride + x1 * 3]
        if a != b:
            count += sum(1 for p, q in zip(a, b) if p != q)
    return count


def main():
    if len(sys.argv) < 4:
        raise SystemExit(__doc__)
    colour = bytes(int(c) for c in sys.argv[1].split(","))
    width, height, before = read_ppm(sys.argv[2])
    area = plan_area(width, height, before, colour)
    frames = sys.argv[3:]
    if area is None:
        print(frames[len(frames) // 2])
        return
    best = max(frames, key=lambda f: changed(before, read_ppm(f)[2], width, area))
    print(best)


main()
