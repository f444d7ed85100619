# SPDX-License-Identifier: MIT
"""Trusses for the checks of the preview's exports by other programs.

Each case is a Geom file: the two examples as they are, and a table of
realistic steel cable trusses (spans 24 to 150 m, heights span/8 to span/20,
both layouts) plus a few in other units. Kelvara writes each one's Analysis
geometry file, and kelvara-preview exports that; the checks read the
Analysis geometry file with the plain reader below, not with Kelvara's.
"""

import math
import os
import shutil
import struct
import subprocess
import sys


class Truss:
    """A Geom file's values; the cables meet when FS + FI = H."""

    def __init__(self, name, nm, lm, fs, fi, h, h0, areas, types=(1, 1, 2),
                 materials=((7850.0, 1.6e8), (7850.0, 2.1e8)), units=("m", "m2", "kN")):
        self.name, self.nm, self.lm, self.fs, self.fi, self.h, self.h0 = name, nm, lm, fs, fi, h, h0
        self.areas, self.types, self.materials, self.units = areas, types, materials, units

    @property
    def span(self):
        return self.nm * self.lm

    def geom_text(self):
        lines = [self.name, str(self.nm), "%r   %r   %r   %r" % (self.fs, self.fi, self.h, self.lm)]
        lines += ["%r   %d" % (a, t) for a, t in zip(self.areas, self.types)]
        lines.append(repr(self.h0))
        for k, (density, modulus) in enumerate(self.materials, 1):
            lines.append("%d   %r   %r   1600000.   0.   0.   0." % (k, density, modulus))
        lines += [u.ljust(20) for u in self.units]
        lines.append("END of Geom InputFile")
        return "\r\n".join(lines) + "\r\n"


# Realistic trusses: steel strands (E 160 to 210 GPa, 7850 kg/m3), pretension
# stresses of 150 to 300 MPa, forces in kN, lengths in m.
REALISTIC = [
    Truss("span24_hangers", 8, 3.0, 1.2, 1.0, 3.0, 150.0, (0.0008, 0.0008, 0.0002)),
    Truss("span30_central", 10, 3.0, 1.6, 1.4, 3.0, 200.0, (0.001, 0.001, 0.0002)),
    Truss("span36_hangers", 12, 3.0, 1.4, 1.1, 3.0, 300.0, (0.0015, 0.0015, 0.0003), (1, 1, 1)),
    Truss("span48_central", 12, 4.0, 2.2, 1.8, 4.0, 400.0, (0.002, 0.002, 0.0003)),
    Truss("span60_hangers", 15, 4.0, 2.0, 1.6, 5.0, 600.0, (0.003, 0.003, 0.0004), (1, 2, 2)),
    Truss("span72_central", 18, 4.0, 2.5, 2.0, 4.5, 800.0, (0.004, 0.004, 0.0005)),
    Truss("span80_hangers", 20, 4.0, 4.0, 3.5, 10.0, 700.0, (0.003, 0.003, 0.0005)),
    Truss("span96_central", 24, 4.0, 2.75, 2.25, 5.0, 1200.0, (0.006, 0.006, 0.0006),
          (1, 2, 3), ((7850.0, 1.6e8), (7850.0, 1.65e8), (7850.0, 2.1e8))),
    Truss("span100_hangers", 20, 5.0, 4.5, 4.0, 10.0, 1500.0, (0.006, 0.006, 0.0008)),
    Truss("span120_central", 24, 5.0, 5.5, 4.5, 10.0, 2000.0, (0.008, 0.008, 0.001)),
    Truss("span135_hangers", 27, 5.0, 4.0, 3.5, 9.0, 2500.0, (0.01, 0.01, 0.001)),
    Truss("span150_central", 30, 5.0, 4.0, 3.5, 7.5, 3000.0, (0.012, 0.012, 0.0012)),
]

# The same kind of truss in other units: newtons with kg/m3; kilonewtons
# with densities in t/m3; millimetres and newtons (no self weight: g has
# no value the deck could take for granted); feet, and a unit CAD programs
# do not know.
OTHER_UNITS = [
    Truss("newtons", 10, 4.0, 1.8, 1.4, 4.0, 300000.0, (0.0015, 0.0015, 0.0003),
          materials=((7850.0, 1.6e11), (7850.0, 2.1e11)), units=("m", "m2", "N")),
    Truss("tonnes", 12, 4.0, 2.2, 1.8, 4.0, 400.0, (0.002, 0.002, 0.0003),
          materials=((7.85, 1.6e8), (7.85, 2.1e8))),
    Truss("millimetres", 10, 4000.0, 1800.0, 1400.0, 4000.0, 300000.0, (1500.0, 1500.0, 300.0),
          materials=((7.85e-9, 160000.0), (7.85e-9, 210000.0)), units=("mm", "mm2", "N")),
    Truss("feet", 12, 12.0, 6.0, 5.0, 14.0, 90.0, (0.02, 0.02, 0.004),
          materials=((490.0, 3.3e6), (490.0, 4.2e6)), units=("FT", "ft2", "kip")),
    Truss("furlongs", 8, 0.05, 0.02, 0.015, 0.05, 100.0, (1.0, 1.0, 0.2), units=("furlong", "furlong2", "kN")),
]

# The $INSUNITS a DXF must carry for a length unit.
INSUNITS = {"m": 6, "mm": 4, "ft": 2}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def parse_args(argv, names):
    values = {}
    for i in range(1, len(argv), 2):
        key = argv[i].lstrip("-")
        if key not in names or i + 1 >= len(argv):
            fail("usage: %s %s" % (argv[0], " ".join("--%s PATH" % n for n in names)))
        values[key] = os.path.abspath(argv[i + 1]) if os.sep in argv[i + 1] else argv[i + 1]
    missing = [n for n in names if n not in values]
    if missing:
        fail("missing --" + ", --".join(missing))
    return values


def run(args, cwd):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        fail("%s exited with %d:\n%s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
    return done.stdout


def single(value):
    """A number as the file's single-precision value."""
    return struct.unpack("f", struct.pack("f", float(value)))[0]


class Model:
    """An Analysis geometry file, read line by line."""

    def __init__(self, path):
        with open(path, "rb") as f:
            lines = [line.rstrip(b"\r\n").decode("latin-1") for line in f]
        at = {key: lines.index(key) for key in ("Unitati:", "NOD&Coordonate:", "NOD&TOPOLOGIE:", "ELEMENTE:", "MATERIALE:")}
        self.central = lines[2] == "// Cables connected at central node"
        self.title = lines[4]
        self.node_count, self.element_count = (int(v) for v in lines[5].split()[:2])
        first, last = (int(v) for v in lines[6].split()[:2])
        self.supports = list(range(first, last + 1))
        self.units = [lines[at["Unitati:"] + k].strip() for k in (1, 2, 3)]
        self.text = {}  # the coordinates as the file prints them
        self.nodes = {}
        for line in lines[at["NOD&Coordonate:"] + 1:at["NOD&TOPOLOGIE:"]]:
            n, x, y = line.split()
            self.text[int(n)] = (x, y)
            self.nodes[int(n)] = (single(x), single(y))
        ends = {}
        for line in lines[at["NOD&TOPOLOGIE:"] + 1:at["ELEMENTE:"]]:
            fields = [int(v) for v in line.split()]
            for e in fields[1:]:
                if e:
                    ends.setdefault(e, []).append(fields[0])
        self.elements = {e: tuple(sorted(ns)) for e, ns in ends.items()}
        self.groups = []  # (first, last, area, force)
        for line in lines[at["ELEMENTE:"] + 1:at["MATERIALE:"]]:
            a, b, area, force = line.split()
            self.groups.append((int(a), int(b), single(area), single(force)))
        self.materials = []  # (last element, density, modulus)
        for line in lines[at["MATERIALE:"] + 1:]:
            if line.startswith("END_of_FILE:"):
                break
            fields = line.split()
            self.materials.append((int(fields[1]), single(fields[2]), single(fields[3])))
        xs = [x for x, _ in self.nodes.values()]
        self.span = max(xs) - min(xs)

    def group_of(self, e):
        return next(g for g, (a, b, _, _) in enumerate(self.groups, 1) if a <= e <= b)

    def axial_pretension(self, e):
        """The axial force the element starts with: a cable's initial force is
        the horizontal component of its force, a hanger's its axial force."""
        g = self.group_of(e)
        force = self.groups[g - 1][3]
        if g == 3:
            return force
        (x1, y1), (x2, y2) = (self.nodes[n] for n in self.elements[e])
        return force * math.hypot(x2 - x1, y2 - y1) / abs(x2 - x1)


def prepare(examples, kelvara, folder):
    """Writes every case's Geom file and Analysis geometry file into its own
    folder. Returns (name, folder, Truss or None) for each."""
    cases = []
    for geo in sorted(os.listdir(examples)):
        if geo.endswith(".geo"):
            name = geo[:-4]
            os.makedirs(os.path.join(folder, name))
            shutil.copy(os.path.join(examples, geo), os.path.join(folder, name, geo))
            cases.append((name, os.path.join(folder, name), None))
    for truss in REALISTIC + OTHER_UNITS:
        os.makedirs(os.path.join(folder, truss.name))
        with open(os.path.join(folder, truss.name, truss.name + ".geo"), "w", newline="") as f:
            f.write(truss.geom_text())
        cases.append((truss.name, os.path.join(folder, truss.name), truss))
    for name, where, _ in cases:
        run([kelvara, name + ".geo"], where)
    return cases
