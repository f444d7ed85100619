#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The preview's CalculiX deck, solved by ccx.

For both examples and the trusses of export_cases.py: kelvara-preview
exports the Analysis geometry file as a CalculiX deck, whose header must
name Kelvara's version, the file and the file's SHA-256. ccx solves it in a
folder of its own, and its .dat output must show:
  - the pretension step moves no node by more than 1e-4 of the span (the
    generated pretension is in equilibrium with the geometry);
  - after it, each element's axial force (its stresses times its area) is
    its initial force to 1 %: for a cable the group's force (a horizontal
    component) times length / horizontal length, for a hanger the group's;
  - where the units allow the self weight (m with kN or N, mm with N), the
    second step finishes, moves no node by more than span/100, and prints
    the supports' reactions, which carry most of the weight (all but the
    share applied at the supports themselves); elsewhere the deck has no
    second step and says why.
Prints, for each truss, the largest displacement of each step.

    check_calculix.py --preview KELVARA_PREVIEW --kelvara KELVARA --examples FOLDER --ccx CCX
"""

import hashlib
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_cases  # noqa: E402
from export_cases import fail  # noqa: E402


def solve(ccx, folder, job):
    """Runs ccx on folder/job.inp; returns the blocks of its .dat output by
    time: {time: {"u": {node: (x, y, z)}, "s": {element: [components at each point]}}}."""
    done = subprocess.run([ccx, "-i", job], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0 or "Job finished" not in done.stdout:
        fail("ccx did not solve %s.inp (exit %d):\n%s" % (job, done.returncode, done.stdout[-3000:]))
    if re.search(r"\*ERROR", done.stdout):
        fail("ccx reports an error for %s.inp:\n%s" % (job, done.stdout[-3000:]))
    steps = {}
    block = None
    with open(os.path.join(folder, job + ".dat")) as f:
        for line in f:
            head = re.match(r"\s*(displacements|stresses|forces) .* and time\s+(\S+)", line)
            if head:
                step = steps.setdefault(float(head.group(2)), {"u": {}, "s": {}, "rf": {}})
                block = {"displacements": step["u"], "stresses": step["s"], "forces": step["rf"]}[head.group(1)]
                kind = head.group(1)
                continue
            fields = line.split()
            if fields and not re.match(r"[-+0-9.]", fields[0]):
                block = None  # a heading of another block
            if not fields or block is None:
                continue
            if kind in ("displacements", "forces"):
                block[int(fields[0])] = tuple(float(v) for v in fields[1:4])
            else:
                block.setdefault(int(fields[0]), []).append([float(v) for v in fields[2:8]])
    return steps


def self_weight(model):
    """The truss's weight in the deck's units: g times each element's length,
    area and density, the density in the mass unit of the file's forces."""
    gravity = 9810.0 if model.units[0] == "mm" else 9.81
    weight, first = 0.0, 1
    for last, density, _ in model.materials:
        if model.units[0] == "m" and density >= 100:  # kg/m3
            density *= 0.001 if model.units[2] == "kN" else 1
        elif model.units[0] == "m" and model.units[2] == "N":  # t/m3 with N
            density *= 1000
        for e in range(first, last + 1):
            (x1, y1), (x2, y2) = (model.nodes[n] for n in model.elements[e])
            weight += math.hypot(x2 - x1, y2 - y1) * model.groups[model.group_of(e) - 1][2] * density * gravity
        first = last + 1
    return weight


def largest_displacement(step):
    return max(math.sqrt(sum(c * c for c in u)) for u in step["u"].values())


def axial_force(model, e, points, area, step=None):
    """The mean axial force of element e over its integration points' global
    stresses [sxx, syy, szz, sxy, sxz, syz], along the element as `step`
    moved it (as the file gives it without a step)."""
    (n1, n2) = model.elements[e]
    (x1, y1), (x2, y2) = model.nodes[n1], model.nodes[n2]
    u1, u2 = (step["u"][n1], step["u"][n2]) if step else ((0, 0), (0, 0))
    dx, dy = x2 + u2[0] - x1 - u1[0], y2 + u2[1] - y1 - u1[1]
    length = math.hypot(dx, dy)
    c, s = dx / length, dy / length
    if len(points) != 8:
        fail("element %d has stresses at %d points, not 8" % (e, len(points)))
    return sum(sxx * c * c + syy * s * s + 2 * sxy * c * s for sxx, syy, _, sxy, _, _ in points) / len(points) * area


def initial_stresses(text):
    """The deck's *INITIAL CONDITIONS, TYPE=STRESS: {element: [components at each point]}."""
    stresses = {}
    lines = text.split("\n")
    at = lines.index("*INITIAL CONDITIONS, TYPE=STRESS") + 1
    while not lines[at].startswith("*"):
        fields = [v.strip() for v in lines[at].split(",")]
        stresses.setdefault(int(fields[0]), []).append([float(v) for v in fields[2:8]])
        if int(fields[1]) != len(stresses[int(fields[0])]):
            fail("element %s: integration points out of turn" % fields[0])
        at += 1
    return stresses


def check(ccx, where, name, source, version):
    """Checks the deck name-deck.inp made from `source` (ccx writes its
    results to name-deck.dat, beside the Analysis geometry file name.dat)."""
    job = name + "-deck"
    deck = os.path.join(where, job + ".inp")
    with open(deck) as f:
        text = f.read()
    with open(os.path.join(where, source), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    header = ["** CalculiX input deck written by Kelvara %s from %s" % (version, source),
              "** SHA-256 of %s: %s" % (source, digest)]
    if text.split("\n")[:2] != header:
        fail("%s: the deck starts with %r, not %r" % (deck, text.split("\n")[:2], header))

    model = export_cases.Model(os.path.join(where, name + ".dat"))
    steps = solve(ccx, where, job)
    if 1.0 not in steps:
        fail("%s: ccx gave no results for the pretension step" % deck)
    pretension = steps[1.0]
    if sorted(pretension["u"]) != list(range(1, model.node_count + 1)) or \
            sorted(pretension["s"]) != list(range(1, model.element_count + 1)):
        fail("%s: ccx's results do not cover every node and element" % deck)
    moved = largest_displacement(pretension)
    if moved > 1e-4 * model.span:
        fail("%s: the pretension alone moves a node by %g, more than 1e-4 of the span %g" % (deck, moved, model.span))
    # The deck's initial forces follow the pretension convention, and ccx
    # finds them in equilibrium: they are what the elements carry after the
    # step.
    initial = initial_stresses(text)
    change = 0
    for e in range(1, model.element_count + 1):
        area = model.groups[model.group_of(e) - 1][2]
        given, expected = axial_force(model, e, initial[e], area), model.axial_pretension(e)
        if abs(given - expected) > 1e-7 * abs(expected):
            fail("%s: element %d starts with the axial force %r, not %r" % (deck, e, given, expected))
        found = axial_force(model, e, pretension["s"][e], area, pretension)
        change = max(change, abs(found - given) / abs(given))
        if abs(found - given) > 0.01 * abs(given):
            fail("%s: element %d carries %g after the pretension step, not its initial %g" % (deck, e, found, given))

    # Every case in metres with kilonewtons or newtons, or in millimetres with
    # newtons, has densities of steel.
    gravity = {"m": "9.81", "mm": "9810."}.get(model.units[0], "")
    weight_included = "\n*DLOAD\nEALL, GRAV, %s, 0., -1., 0.\n" % gravity in text
    if weight_included != ((model.units[0] == "m" and model.units[2] in ("kN", "N")) or
                           (model.units[0] == "mm" and model.units[2] == "N")):
        fail("%s: the self weight is %s for units %r" % (deck, "in" if weight_included else "left out", model.units))
    sagged = None
    if weight_included:
        if 2.0 not in steps:
            fail("%s: ccx gave no results for the self-weight step" % deck)
        sagged = largest_displacement(steps[2.0])
        if sagged > model.span / 100:
            fail("%s: the self weight moves a node by %g, more than span/100 = %g" % (deck, sagged, model.span / 100))
        # The supports' reactions are printed; ccx's leave out the weight
        # applied at the supports themselves, so they carry less than the
        # whole weight, but most of it.
        lifted = sum(r[1] for r in steps[2.0]["rf"].values())
        if sorted(steps[2.0]["rf"]) != model.supports or not 0.5 * self_weight(model) < lifted < self_weight(model):
            fail("%s: the reactions %r do not carry the self weight %g" % (deck, steps[2.0]["rf"], self_weight(model)))
    elif 2.0 in steps or "** Self weight left out: " not in text:
        fail("%s: no self weight, but the deck has a second step or does not say why" % deck)
    return model, moved, sagged, change


def main():
    paths = export_cases.parse_args(sys.argv, ["preview", "kelvara", "examples", "ccx"])
    version = export_cases.run([paths["preview"], "--version"], ".").split()[-1]
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        cases = export_cases.prepare(paths["examples"], paths["kelvara"], folder)
        for name, where, truss in cases:
            export_cases.run([paths["preview"], name + ".dat", "--export", name + "-deck.inp"], where)
            rows.append((name,) + check(paths["ccx"], where, name, name + ".dat", version))
        # From a Geom file, the deck names the Geom file.
        name, where, _ = cases[0]
        export_cases.run([paths["preview"], name + ".geo", "--export", name + "-deck.inp"], where)
        check(paths["ccx"], where, name, name + ".geo", version)

    print("%-18s %8s %8s %9s %12s %12s %14s %12s" % ("truss", "span", "height", "layout", "pretension",
                                                     "force change", "self weight", "span/defl."))
    for name, model, moved, sagged, change in rows:
        ys = [y for _, y in model.nodes.values()]
        print("%-18s %8g %8g %9s %12.3e %12.1e %14s %12s" % (
            name, model.span, max(ys) - min(ys), "central" if model.central else "hangers", moved, change,
            "%.4g %s" % (sagged, model.units[0]) if sagged is not None else "left out",
            "%.0f" % (model.span / sagged) if sagged else "-"))


if __name__ == "__main__":
    main()
