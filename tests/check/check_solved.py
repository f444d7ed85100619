#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The engineer's check, solved by ccx, against figures worked out here.

`kelvara check` runs on the deck example (examples/deck.geo: 8 modules of
6 m, FS 1.5, FI 1.2, H0 100 kN) and on the same truss in mm and N
(examples/deck-mm.geo). From the check's tables, from ccx's own .dat files
and from the Geom file's values, this script checks:
  - the vertical reactions of every case add up to the loads applied, the
    loads at the supports included, to 1e-6 of their sum; the loads are
    worked out here (the weight from the elements' lengths, areas and
    densities, q x span, the point load), and ccx's own total of the
    reactions plus the loads at the supports gives the same sum;
  - a uniform load q on the upper cable raises the upper cable's horizontal
    force and lowers the bottom cable's so that the rise x FS + the fall x
    FI is q span^2 / 8 within 10 % (the cable truss's moment balance);
  - an uplift that slackens the upper cable names its elements, all of them
    and no other;
  - the utilisation of three elements is their force / area / tension
    sigma of the Geom file's material;
  - the first frequency is the taut string's of its number of half-waves,
    from the cables' horizontal forces and the mass per length, within
    10 %, and rises with H0;
  - --find-h0: a check at the H0 it reports has no slack element, one at
    0.98 x that H0 has one;
  - the mm/N truss gives the m/kN truss's results, converted.

    check_solved.py --kelvara KELVARA --examples FOLDER --ccx CCX
"""

import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

G = 9.81


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def parse_args(argv):
    values = dict(zip(argv[1::2], argv[2::2]))
    try:
        return values["--kelvara"], values["--examples"], values["--ccx"]
    except KeyError:
        fail("usage: check_solved.py --kelvara KELVARA --examples FOLDER --ccx CCX")


def geom(path):
    """The values of a Geom file as the example writes them."""
    with open(path) as f:
        lines = [line.split() for line in f.read().split("\n")]
    fs, fi, h, lm = (float(v) for v in lines[2][:4])
    materials = {int(row[0]): (float(row[1]), float(row[2]), float(row[3])) for row in lines[7:9]}
    return {"NM": int(lines[1][0]), "FS": fs, "FI": fi, "H": h, "LM": lm, "H0": float(lines[6][0]),
            "types": [int(lines[k][1]) for k in (3, 4, 5)], "materials": materials}


def check(kelvara, folder, geo, *options, status=0, ccx):
    done = subprocess.run([kelvara, "check", geo, "--ccx", ccx] + list(options), cwd=folder,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != status:
        fail("kelvara check %s %s ended with %d, not %d:\n%s%s" % (geo, " ".join(options), done.returncode, status,
                                                                  done.stdout, done.stderr))
    return done.stdout


def table(folder, name):
    with open(os.path.join(folder, name), newline="", encoding="utf-8") as f:
        text = f.read()
    if "\n" in text.replace("\r\n", ""):
        fail("%s: a line does not end in CR LF" % name)
    return list(csv.DictReader(text.splitlines()))


class Results:
    """The tables of a check's folder."""

    def __init__(self, folder, force, length):
        self.folder = folder
        self.elements = table(folder, "check.csv")
        self.nodes = table(folder, "check-nodes.csv")
        self.force, self.length = force, length
        path = os.path.join(folder, "check-frequencies.csv")
        self.modes = table(folder, "check-frequencies.csv") if os.path.exists(path) else []

    def case_nodes(self, case):
        return [r for r in self.nodes if r["Case"] == case]

    def case_elements(self, case):
        return [r for r in self.elements if r["Case"] == case]

    def value(self, row, column, unit):
        return float(row["%s (%s)" % (column, unit)]) if row["%s (%s)" % (column, unit)] else 0.0

    def slack(self, case):
        return [int(r["Element"]) for r in self.case_elements(case) if r["Slack"] == "slack"]

    def weight(self, g, materials, types):
        """The truss's weight, worked out from the tables' geometry."""
        nodes = {int(r["Node"]): (float(r["x (%s)" % self.length]), float(r["y (%s)" % self.length]))
                 for r in self.case_nodes(self.elements[0]["Case"])}
        families = ["Upper cable", "Bottom cable", "Hangers"]
        weight = 0.0
        for r in self.case_elements(self.elements[0]["Case"]):
            (x1, y1), (x2, y2) = nodes[int(r["Node 1"])], nodes[int(r["Node 2"])]
            density = materials[types[families.index(r["Family"])]][0]
            weight += math.hypot(x2 - x1, y2 - y1) * float(r["Area (%s2)" % self.length]) * density * g
        return weight


def ccx_total_reaction(dat):
    """ccx's own total of the vertical reactions at the end of step 2."""
    with open(dat) as f:
        text = f.read()
    found = re.findall(r"total force \(fx,fy,fz\) for set SUPPORTS and time\s+0.2000000E\+01\s*\n\s*\n\s*(\S+)\s+(\S+)",
                       text)
    if not found:
        fail("%s: no total of the reactions for step 2" % dat)
    return float(found[-1][1])


def check_reactions(results, case, applied, share=None):
    """The vertical reactions balance the applied load (downwards positive)."""
    loads = sum(results.value(r, "Load y", results.force) for r in results.case_nodes(case))
    at_supports = sum(results.value(r, "Load y", results.force) for r in results.case_nodes(case) if r["Support"])
    reactions = sum(results.value(r, "Reaction y", results.force) for r in results.case_nodes(case) if r["Support"])
    sizes = sum(abs(results.value(r, "Reaction y", results.force)) for r in results.case_nodes(case) if r["Support"])
    if abs(-loads - applied) > 1e-6 * max(abs(applied), 1):
        fail("case %s: the loads add up to %r, not %r" % (case, -loads, applied))
    if share is not None and abs(-at_supports - share) > 1e-6 * max(abs(share), 1):
        fail("case %s: the supports' own loads add up to %r, not %r" % (case, -at_supports, share))
    scale = abs(applied) if applied else sizes
    if abs(reactions - applied) > 1e-6 * scale:
        fail("case %s: the vertical reactions add up to %r, the loads to %r" % (case, reactions, applied))
    job = [r for r in table(results.folder, "check-cases.csv") if r["Case"] == case][0]["ccx job"]
    ccx = ccx_total_reaction(os.path.join(results.folder, job + ".dat")) - at_supports
    if abs(ccx - reactions) > 1e-6 * max(scale, 1e-9):
        fail("case %s: ccx's reactions and the supports' loads make %r, the table %r" % (case, ccx, reactions))
    print("case %-7s loads %-12.7g reactions %-12.7g (ccx %.7g), %.7g of it at the supports" % (
        case, applied, reactions, ccx, -at_supports))


def horizontal_forces(results, case, height):
    """The horizontal forces of the upper and the bottom cable: their
    supports' horizontal reactions."""
    upper = [abs(results.value(r, "Reaction x", "kN")) for r in results.case_nodes(case)
             if r["Support"] and float(r["y (m)"]) == height]
    bottom = [abs(results.value(r, "Reaction x", "kN")) for r in results.case_nodes(case)
              if r["Support"] and float(r["y (m)"]) == 0]
    return sum(upper) / len(upper), sum(bottom) / len(bottom)


def main():
    kelvara, examples, ccx = parse_args(sys.argv)
    with tempfile.TemporaryDirectory() as folder:
        for name in ("deck.geo", "deck-mm.geo"):
            shutil.copy(os.path.join(examples, name), os.path.join(folder, name))
        deck = geom(os.path.join(folder, "deck.geo"))
        span = deck["NM"] * deck["LM"]
        q = 0.5
        out = check(kelvara, folder, "deck.geo", "--out", "m", "--frequencies", "3",
                    "--case", "self=self", "--case", "deck=down:%g" % q, "--case", "uplift=up:3",
                    "--case", "point=node:7:0:-10", "--case", "cold=temp:bottom:-30:1.2e-5",
                    "--combine", "uls=1.35*self+1.5*deck", status=3, ccx=ccx)
        m = Results(os.path.join(folder, "m"), "kN", "m")
        # Densities in kg/m3 with kN: the weight in kN from t/m3.
        materials = {k: (d / 1000, e, s) for k, (d, e, s) in deck["materials"].items()}
        weight = m.weight(G, materials, deck["types"])

        # Reactions against loads worked out here.
        check_reactions(m, "self", weight)
        check_reactions(m, "deck", q * span, share=q * deck["LM"])
        check_reactions(m, "point", 10, share=0)
        check_reactions(m, "uplift", -3 * span, share=-3 * deck["LM"])
        check_reactions(m, "cold", 0, share=0)
        check_reactions(m, "uls", 1.35 * weight + 1.5 * q * span)

        # The moment balance of a cable truss under q.
        upper0, bottom0 = deck["H0"] * deck["FI"] / deck["FS"], deck["H0"]
        upper, bottom = horizontal_forces(m, "deck", deck["H"])
        moment = (upper - upper0) * deck["FS"] + (bottom0 - bottom) * deck["FI"]
        expected = q * span ** 2 / 8
        print("q = %g: upper cable %.4g -> %.4g, bottom cable %.4g -> %.4g; moment %.4g against q span^2/8 = %.4g" % (
            q, upper0, upper, bottom0, bottom, moment, expected))
        if abs(moment - expected) > 0.1 * expected:
            fail("the cables' horizontal forces carry a moment of %g, not q span^2 / 8 = %g" % (moment, expected))

        # Slack elements, named.
        upper_cable = sorted(int(r["Element"]) for r in m.case_elements("uplift") if r["Family"] == "Upper cable")
        if m.slack("uplift") != upper_cable:
            fail("the uplift slackens elements %r, not the upper cable's %r" % (m.slack("uplift"), upper_cable))
        if "  case uplift: elements %d-%d are slack\n" % (upper_cable[0], upper_cable[-1]) not in out:
            fail("the summary does not name the upper cable's elements as slack:\n" + out)
        for case in ("self", "deck", "cold"):
            if m.slack(case):
                fail("case %s: elements %r are slack" % (case, m.slack(case)))

        # Utilisation: force / area / tension sigma.
        families = ["Upper cable", "Bottom cable", "Hangers"]
        for e in (1, 12, 20):
            r = m.case_elements("self")[e - 1]
            sigma = deck["materials"][deck["types"][families.index(r["Family"])]][2]
            expected = float(r["Axial force (kN)"]) / float(r["Area (m2)"]) / sigma
            if abs(float(r["Utilisation"]) - expected) > 1e-6 * expected:
                fail("element %d: utilisation %s, not %g" % (e, r["Utilisation"], expected))

        # The first frequency against the taut string of its half-waves.
        first = m.modes[0]
        waves = int(first["Half-waves"])
        mass = weight / G / span
        string = waves / (2 * span) * math.sqrt((upper0 + bottom0) / mass)
        print("first frequency %s Hz (%s); taut string %.4g Hz" % (first["Frequency (Hz)"], first["Shape"], string))
        if first["Direction"] != "vertical" or abs(float(first["Frequency (Hz)"]) - string) > 0.1 * string:
            fail("the first frequency %s Hz is not the taut string's %g Hz" % (first["Frequency (Hz)"], string))
        check(kelvara, folder, "deck.geo", "--out", "stiffer", "--frequencies", "1", "--set", "H0=200", ccx=ccx)
        stiffer = Results(os.path.join(folder, "stiffer"), "kN", "m").modes[0]
        if not float(stiffer["Frequency (Hz)"]) > float(first["Frequency (Hz)"]):
            fail("at H0 = 200 the first frequency is %s Hz, at 100 %s Hz" % (stiffer["Frequency (Hz)"],
                                                                              first["Frequency (Hz)"]))

        # The smallest H0 at which the uplift slackens nothing.
        out = check(kelvara, folder, "deck.geo", "--out", "h0", "--find-h0", "--case", "up=up:1", ccx=ccx)
        needed = re.search(r"H0 needed: (\S+) kN", out)
        if not needed:
            fail("--find-h0 reports no H0:\n" + out)
        h0 = float(needed.group(1))
        check(kelvara, folder, "deck.geo", "--out", "at", "--set", "H0=%s" % needed.group(1), "--case", "up=up:1",
              ccx=ccx)
        check(kelvara, folder, "deck.geo", "--out", "below", "--set", "H0=%.7g" % (0.98 * h0), "--case", "up=up:1",
              status=3, ccx=ccx)
        at, below = (Results(os.path.join(folder, f), "kN", "m") for f in ("at", "below"))
        if at.slack("up") or not below.slack("up"):
            fail("at H0 = %g elements %r are slack, at 0.98 x that %r" % (h0, at.slack("up"), below.slack("up")))
        print("H0 needed: %g kN; slack at 0.98 x: elements %r" % (h0, below.slack("up")))

        # The same truss in mm and N.
        # q kN/m is q N/mm.
        check(kelvara, folder, "deck-mm.geo", "--out", "mm", "--frequencies", "3", "--case", "self=self",
              "--case", "deck=down:%g" % q, ccx=ccx)
        mm = Results(os.path.join(folder, "mm"), "N", "mm")
        for case in ("self", "deck"):
            for column, scale in (("Axial force (%s)", 1000),):
                a = [float(r[column % "kN"]) * scale for r in m.case_elements(case)]
                b = [float(r[column % "N"]) for r in mm.case_elements(case)]
                if max(abs(x - y) for x, y in zip(a, b)) > 1e-4 * max(map(abs, a)):
                    fail("case %s: the forces in N are not those in kN x 1000" % case)
            for column, unit, scale in (("Displacement y", ("m", "mm"), 1000), ("Reaction y", ("kN", "N"), 1000),
                                        ("Reaction x", ("kN", "N"), 1000), ("Load y", ("kN", "N"), 1000)):
                a = [m.value(r, column, unit[0]) * scale for r in m.case_nodes(case)]
                b = [mm.value(r, column, unit[1]) for r in mm.case_nodes(case)]
                if max(abs(x - y) for x, y in zip(a, b)) > 1e-4 * max(map(abs, a)):
                    fail("case %s: %s in %s is not that in %s x 1000" % (case, column, unit[1], unit[0]))
        for a, b in zip(m.modes, mm.modes):
            if abs(float(a["Frequency (Hz)"]) - float(b["Frequency (Hz)"])) > 1e-4 * float(a["Frequency (Hz)"]):
                fail("mode %s: %s Hz in m and kN, %s Hz in mm and N" % (a["Mode"], a["Frequency (Hz)"],
                                                                      b["Frequency (Hz)"]))
        print("mm and N: the same forces, movements, reactions and frequencies as m and kN")


if __name__ == "__main__":
    main()
