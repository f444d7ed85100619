#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The preview's DXF export, read by ezdxf.

For both examples and the trusses of export_cases.py: kelvara-preview
exports the Analysis geometry file to DXF; ezdxf must read it and its audit
find nothing to report. Then the drawing must hold what the file holds: one
LINE per element on its family's layer, from the element's first node to
its second, at the file's coordinates to their printed precision; a circle
and exactly one number per node, exactly one number per element; the
support symbols at the support nodes; the family layers, and the layers of
their element numbers, in colours that stand out against a white and a
black background alike (a contrast of at least 3:1 by ezdxf's palette), no
two alike; every entity in its layer's colour (BYLAYER); $INSUNITS for the
length unit and $MEASUREMENT (English for feet and inches, metric
otherwise); the title naming only what the drawing holds, the length unit. The node
coordinates of the lines and circles, as ezdxf's tag reader reads their
texts, are the file's coordinates in no more digits than the file gives
them (the shortest text of each single-precision value, never its longer
double expansion).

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
    from ezdxf.lldxf.tagger import ascii_tags_loader
except ImportError:
    fail("ezdxf is missing: install python3-ezdxf (scripts/install-deps) for " + sys.executable)

FAMILIES = ["UPPER_CABLE", "BOTTOM_CABLE", "HANGERS"]
BYLAYER = 256


def contrast(aci, background):
    """The WCAG contrast ratio of an ACI colour against a background colour."""
    def luminance(rgb):
        def channel(v):
            v /= 255
            return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
        r, g, b = (channel(v) for v in rgb)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    a, b = luminance(colors.aci2rgb(aci)), luminance(background)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def same_point(point, node, what):
    x, y = single(point[0]), single(point[1])
    if (x, y) != node or point[2] != 0:
        fail("%s is at (%r, %r, %r), not at (%r, %r, 0)" % (what, point[0], point[1], point[2], node[0], node[1]))


def significant_digits(text):
    """The significant digits of a number's text: 1 for "6.0", "100." and "0.2E-02"."""
    mantissa = text.lower().split("e")[0].lstrip("+-").replace(".", "")
    return len(mantissa.strip("0")) or 1


def check_coordinate_texts(path, model):
    """Each coordinate text of a member's end or a node's circle reads as
    the node's single-precision value, in no more digits than the Analysis
    geometry file writes it."""
    texts = {}  # a node's coordinates: its texts in the file
    for n, (x, y) in model.nodes.items():
        texts[(x, y)] = model.text[n]
    with open(path, encoding="ascii") as f:
        tags = [(tag.code, tag.value) for tag in ascii_tags_loader(f)]
    entity, layer, points = None, None, {}
    checked = 0
    for code, value in tags + [(0, "EOF")]:
        if code == 0:
            if (entity == "LINE" and layer in FAMILIES) or (entity == "CIRCLE" and layer == "NODES"):
                for x_code in [c for c in (10, 11) if c in points]:
                    x_text, y_text = points[x_code], points[x_code + 10]
                    node = (single(x_text), single(y_text))
                    if node not in texts:
                        fail("%s: %s on %s at (%s, %s), where no node is" % (path, entity, layer, x_text, y_text))
                    for text, file_text in zip((x_text, y_text), texts[node]):
                        if significant_digits(text) > significant_digits(file_text):
                            fail("%s: a coordinate of %s on %s is written %s, the file has %s" %
                                 (path, entity, layer, text, file_text))
                    checked += 1
            entity, layer, points = value, None, {}
        elif code == 8:
            layer = value
        elif code in (10, 11, 20, 21) and code not in points:
            points[code] = value
    if checked != 2 * model.element_count + model.node_count:
        fail("%s: %d member ends and node circles read, not %d" %
             (path, checked, 2 * model.element_count + model.node_count))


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
    expected_measurement = 0 if expected_units in (1, 2) else 1
    if doc.header.get("$MEASUREMENT") != expected_measurement:
        fail("%s: $MEASUREMENT %r for length unit %r, not %d" % (path, doc.header.get("$MEASUREMENT"), length_unit,
                                                                expected_measurement))
    check_coordinate_texts(path, model)
    msp = doc.modelspace()

    colours = []
    for g, (first, last, _, _) in enumerate(model.groups, 1):
        layer = FAMILIES[g - 1]
        colour = doc.layers.get(layer).color
        for background in ((255, 255, 255), (0, 0, 0)):
            if contrast(colour, background) < 3:
                fail("%s: layer %s's colour %d stands out only %.2f:1 against %r" %
                     (path, layer, colour, contrast(colour, background), background))
        numbers_colour = doc.layers.get("ELEMENT_NUMBERS_" + layer).color
        if numbers_colour != colour:
            fail("%s: the element numbers of %s are in colour %d, the family in %d" % (path, layer, numbers_colour,
                                                                                     colour))
        colours.append(colour)
        lines = list(msp.query('LINE[layer=="%s"]' % layer))
        if len(lines) != last - first + 1:
            fail("%s: %d LINEs on %s for %d elements" % (path, len(lines), layer, last - first + 1))
        for e, line in zip(range(first, last + 1), lines):
            n1, n2 = model.elements[e]
            same_point(line.dxf.start, model.nodes[n1], "%s: element %d's start" % (path, e))
            same_point(line.dxf.end, model.nodes[n2], "%s: element %d's end" % (path, e))
    if len(set(colours)) != len(colours):
        fail("%s: two families share a colour: %r" % (path, colours))
    coloured = [e for e in msp if e.dxf.color != BYLAYER]
    if coloured:
        fail("%s: %d entities have a colour of their own, the first a %s on %s" %
             (path, len(coloured), coloured[0].dxftype(), coloured[0].dxf.layer))
    others = [e.dxf.layer for e in msp.query("LINE") if e.dxf.layer not in FAMILIES + ["SUPPORTS"]]
    if others:
        fail("%s: LINEs on other layers: %r" % (path, sorted(set(others))))

    circles = list(msp.query('CIRCLE[layer=="NODES"]'))
    if len(circles) != model.node_count:
        fail("%s: %d node circles for %d nodes" % (path, len(circles), model.node_count))
    for n, circle in zip(range(1, model.node_count + 1), circles):
        same_point(circle.dxf.center, model.nodes[n], "%s: node %d's circle" % (path, n))

    numbers = sorted(int(t.dxf.text) for t in msp.query('TEXT[layer=="NODE_NUMBERS"]'))
    if numbers != list(range(1, model.node_count + 1)):
        fail("%s: the numbers on NODE_NUMBERS are not 1 to %d, each once" % (path, model.node_count))
    for g, (first, last, _, _) in enumerate(model.groups, 1):
        layer = "ELEMENT_NUMBERS_" + FAMILIES[g - 1]
        numbers = sorted(int(t.dxf.text) for t in msp.query('TEXT[layer=="%s"]' % layer))
        if numbers != list(range(first, last + 1)):
            fail("%s: the numbers on %s are not %d to %d, each once" % (path, layer, first, last))

    triangles = list(msp.query('LWPOLYLINE[layer=="SUPPORTS"]'))
    tips = sorted(single(p[0]) for t in triangles for p in t.get_points() if (single(p[0]), single(p[1])) in
                  [model.nodes[n] for n in model.supports])
    if len(triangles) != len(model.supports) or not all(t.closed for t in triangles) or \
            tips != sorted(model.nodes[n][0] for n in model.supports):
        fail("%s: the support symbols are not one closed triangle with its tip at each support" % path)

    units = "Lengths in %s" % model.units[0]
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
