#!/usr/bin/env python3
"""Writes the microscope and disc icons of the icon buttons and the thermometer of the
head-temperature meter as JUCE path data (the format of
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

    def contour(self, points):
        """A closed polygon in the order given, so that an inner contour wound against its
        outer one cuts a hole under the non-zero rule."""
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


def tube_with_bulb(cx, tube_half, cap_y, bulb_y, bulb_r, steps=24):
    """The clockwise outline of a tube with a round cap on top that ends in a round bulb."""
    drop = math.sqrt(bulb_r ** 2 - tube_half ** 2)
    join = math.atan2(drop, tube_half)  # where the tube's sides meet the bulb, below the horizontal
    points = []
    for i in range(steps + 1):                                   # cap, left to right over the top
        a = math.pi + math.pi * i / steps
        points.append((cx + tube_half * math.cos(a), cap_y + tube_half * math.sin(a)))
    for i in range(2 * steps + 1):                               # bulb, right to left under the bottom
        a = -join + (math.pi + 2 * join) * i / (2 * steps)
        points.append((cx + bulb_r * math.cos(a), bulb_y + bulb_r * math.sin(a)))
    return points


def thermometer():
    # 245.5 x 495 units: a hollow tube and bulb (outer contour clockwise, inner one against it)
    # and three marks on the right; the meter scales it into its box.
    p = PathWriter(True)
    p.contour(tube_with_bulb(82.5, 45, 45, 412.5, 82.5))
    p.contour(list(reversed(tube_with_bulb(82.5, 31, 45, 412.5, 68.5))))
    for y in (80, 160, 240):
        p.polygon([(165, y), (245.5, y), (245.5, y + 12), (165, y + 12)])
    return p.bytes()


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, data in (("microscopeIcon.path", microscope()), ("discIcon.path", disc()),
                       ("thermometer.path", thermometer())):
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
