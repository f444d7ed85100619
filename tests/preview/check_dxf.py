#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The preview's DXF export, read by ezdxf.

For both examples and the trusses of export_cases.py: kelvara-preview
exports the Analysis geometry file to DXF; ezdxf must read it and its audit
find nothing to report. Then the drawing must hold what the file holds: one
LINE per element on its family's layer, from the element's first node to
its second, at the file's coordinates to their printed precision; a circle
and exactly one number per node, exactly one number per element; the
support symbols at the support nodes; the family layers in the colours of
the preview; $INSUNITS for the length unit; the units in the title.

    check_dxf.py --preview KELVARA_PREVIEW --kelvara KELVARA --examples FOLDER
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import export_cases  # noqa: E402
from export_cases import fail, single  # noqa: E402

try:
    import ezdxf
    from ezdxf import colors
except ImportError:
    fail("ezdxf is missing: install python3-ezdxf (scripts/install-deps) for " + sys.executable)

FAMILIES = ["UPPER_CABLE", "BOTTOM_CABLE", "HANGERS"]
# The preview's colours of the three families.
PREVIEW_COLOURS = [(31, 95, 191), (192, 57, 43), (39, 139, 87)]


def nearest_aci(rgb):
    """The chromatic ACI index nearest a colour, by ezdxf's palette."""
    def distance(i):
        return sum((a - b) ** 2 for a, b in zip(colors.aci2rgb(i), rgb))
    return min((i for i in range(1, 250) if not 7 <= i <= 9), key=distance)


def same_point(point, node, what):
    x, y = single(point[0]), single(point[1])
    if (x, y) != node or point[2] != 0:
        fail("%s is at (%r, %r, %r), not at (%r, %r, 0)" % (what, point[0], point[1], point[2], node[0], node[1]))


def check(path, model, length_unit):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        for entry in auditor.errors + auditor.fixes:
            print("  ezdxf audit: %s" % entry.message)
        fail("%s: ezdxf's audit reports %d errors and %d fixes" % (path, len(auditor.errors), len(auditor.fixes)))
    if doc.dxfversion != "AC1015":
        fail("%s: DXF version %s" % (path, doc.dxfversion))
    expected_units = export_cases.INSUNITS.get(length_unit.lower(), 0)
    if doc.header.get("$INSUNITS") != expected_units:
        fail("%s: $INSUNITS %r for length unit %r, not %d" % (path, doc.header.get("$INSUNITS"), length_unit,
                                                             expected_units))
    msp = doc.modelspace()

    for g, (first, last, _, _) in enumerate(model.groups, 1):
        layer = FAMILIES[g - 1]
        colour = doc.layers.get(layer).color
        if colour != nearest_aci(PREVIEW_COLOURS[g - 1]):
            fail("%s: layer %s has colour %d, not the one nearest %r" % (path, layer, colour, PREVIEW_COLOURS[g - 1]))
        lines = list(msp.query('LINE[layer=="%s"]' % layer))
        if len(lines) != last - first + 1:
            fail("%s: %d LINEs on %s for %d elements" % (path, len(lines), layer, last - first + 1))
        for e, line in zip(range(first, last + 1), lines):
            n1, n2 = model.elements[e]
            same_point(line.dxf.start, model.nodes[n1], "%s: element %d's start" % (path, e))
            same_point(line.dxf.end, model.nodes[n2], "%s: element %d's end" % (path, e))
    others = [e.dxf.layer for e in msp.query("LINE") if e.dxf.layer not in FAMILIES + ["SUPPORTS"]]
    if others:
        fail("%s: LINEs on other layers: %r" % (path, sorted(set(others))))

    circles = list(msp.query('CIRCLE[layer=="NODES"]'))
    if len(circles) != model.node_count:
        fail("%s: %d node circles for %d nodes" % (path, len(circles), model.node_count))
    for n, circle in zip(range(1, model.node_count + 1), circles):
        same_point(circle.dxf.center, model.nodes[n], "%s: node %d's circle" % (path, n))

    for layer, count in (("NODE_NUMBERS", model.node_count), ("ELEMENT_NUMBERS", model.element_count)):
        numbers = sorted(int(t.dxf.text) for t in msp.query('TEXT[layer=="%s"]' % layer))
        if numbers != list(range(1, count + 1)):
            fail("%s: the numbers on %s are not 1 to %d, each once" % (path, layer, count))

    triangles = list(msp.query('LWPOLYLINE[layer=="SUPPORTS"]'))
    tips = sorted(single(p[0]) for t in triangles for p in t.get_points() if (single(p[0]), single(p[1])) in
                  [model.nodes[n] for n in model.supports])
    if len(triangles) != len(model.supports) or not all(t.closed for t in triangles) or \
            tips != sorted(model.nodes[n][0] for n in model.supports):
        fail("%s: the support symbols are not one closed triangle with its tip at each support" % path)

    units = "Lengths in %s, areas in %s, forces in %s" % tuple(model.units)
    titles = [t.dxf.text for t in msp.query('TEXT[layer=="TITLE"]')]
    if units not in titles:
        fail("%s: no title text %r among %r" % (path, units, titles))


def main():
    paths = export_cases.parse_args(sys.argv, ["preview", "kelvara", "examples"])
    with tempfile.TemporaryDirectory() as folder:
        for name, where, truss in export_cases.prepare(paths["examples"], paths["kelvara"], folder):
            export_cases.run([paths["preview"], name + ".dat", "--export", name + ".dxf"], where)
            model = export_cases.Model(os.path.join(where, name + ".dat"))
            check(os.path.join(where, name + ".dxf"), model, model.units[0])
            print("ezdxf reads %s.dxf: %d LINEs on the family layers, %d nodes, units %s" %
                  (name, model.element_count, model.node_count, model.units[0]))


if __name__ == "__main__":
    main()
