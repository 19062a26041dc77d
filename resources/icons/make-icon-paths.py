#!/usr/bin/env python3
"""Writes the microscope and disc icons of the icon buttons as JUCE path data (the format of
juce::Path::writePathToStream: a winding byte, then 'm'/'l'/'b'/'c' commands with little-endian
32-bit floats, and 'e' at the end). Drawn on a 100 x 100 grid, y pointing down; the buttons
scale them into their icon area. Run it after changing a shape:
    resources/icons/make-icon-paths.py
"""
import math
import os
import struct

KAPPA = 0.5522847498  # cubic Bezier handle length of a quarter circle


class PathWriter:
    def __init__(self, non_zero_winding):
        self.data = bytearray(b"n" if non_zero_winding else b"z")

    def _cmd(self, letter, *values):
        self.data += letter.encode()
        for v in values:
            self.data += struct.pack("<f", v)

    def polygon(self, points):
        """A closed polygon, always written clockwise on screen so that overlapping shapes
        add up under the non-zero rule."""
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
        if area < 0:
            points = list(reversed(points))
        self._cmd("m", *points[0])
        for p in points[1:]:
            self._cmd("l", *p)
        self._cmd("c")

    def circle(self, cx, cy, r):
        """A clockwise circle of four cubic segments."""
        k = KAPPA * r
        self._cmd("m", cx, cy - r)
        self._cmd("b", cx + k, cy - r, cx + r, cy - k, cx + r, cy)
        self._cmd("b", cx + r, cy + k, cx + k, cy + r, cx, cy + r)
        self._cmd("b", cx - k, cy + r, cx - r, cy + k, cx - r, cy)
        self._cmd("b", cx - r, cy - k, cx - k, cy - r, cx, cy - r)
        self._cmd("c")

    def bytes(self):
        return bytes(self.data + b"e")


def slanted_bar(x0, y0, x1, y1, width):
    """A rectangle of the given width along the line from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def microscope():
    p = PathWriter(True)
    p.polygon([(14, 88), (86, 88), (86, 97), (14, 97)])                         # foot
    p.polygon([(54, 88), (72, 88), (77, 70), (83, 50), (80, 30), (70, 19),
               (61, 27), (68, 40), (70, 52), (66, 68)])                         # arm
    p.polygon([(16, 60), (72, 60), (72, 67), (16, 67)])                         # stage
    p.polygon([(28, 74), (44, 74), (40, 80), (32, 80)])                         # mirror under the stage
    p.polygon(slanted_bar(30, 12, 44, 46, 13))                                  # tube
    p.polygon(slanted_bar(26, 2, 31, 14, 17))                                   # eyepiece
    p.polygon(slanted_bar(44, 46, 47, 55, 8))                                   # objective
    p.polygon([(40, 26), (66, 22), (68, 32), (42, 36)])                         # tube holder
    p.circle(74, 52, 6)                                                         # focus knob
    return p.bytes()


def disc():
    # Even-odd filling: the rings between the circles alternate between record and gap.
    p = PathWriter(False)
    for r in (48, 40, 38.5, 31, 29.5, 21, 18.5, 5):
        p.circle(50, 50, r)
    return p.bytes()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, data in (("microscopeIcon.path", microscope()), ("discIcon.path", disc())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
