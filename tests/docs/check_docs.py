#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the README and the guide against the files and the programs.

  check_docs.py links    --root SRC
  check_docs.py examples --root SRC --kelvara KELVARA
  check_docs.py figures  --root SRC --preview PREVIEW --symbols SYMBOLS
  check_docs.py html     --root HTML

links: every relative link and image named in README.md and docs/**/*.md
names a file that exists, and a link to a heading (page.md#heading) names a
heading of that page; the README stays short.
examples: the numbering tables of the Analysis geometry file page agree with
the files Kelvara generates from the Geom files they name, the page's
line-by-line file is the generated one, and the force model's ELEMENTE lines
are those of examples/deck.geo's file.
html: every relative link and picture of the HTML pages made from the guide
names a file there, and a link to a heading names an id of that page.
figures: each figure Kelvara draws for the guide is drawn again and must be
the same bytes, and xmllint reads every SVG the pages show.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

FAILURES = []


def fail(where, what):
    FAILURES.append(f"{where}: {what}")


def pages(root):
    found = [os.path.join(root, "README.md")]
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return sorted(found)


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers; inline code
    spans blanked so that a link shown as code is not taken for a link."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, re.sub(r"`[^`]*`", "", line)


def slug(heading):
    """The anchor a Markdown renderer gives a heading: lower case, letters,
    digits, blanks and hyphens kept, blanks as hyphens."""
    s = heading.strip().lower()
    s = re.sub(r"[^\w\- ]", "", s)
    return s.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        return {slug(m.group(1)) for _, line in prose_lines(f.read())
                for m in [re.match(r"#{1,6}\s+(.*)", line)] if m}


def check_links(root):
    for page in pages(root):
        rel = os.path.relpath(page, root)
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for number, line in prose_lines(text):
            for m in re.finditer(r"!?\[[^\]]*\]\(([^)\s]+)\)", line):
                target = m.group(1)
                if re.match(r"[a-z]+:", target):
                    continue  # a web address or mailto:, not a file of ours
                path, _, fragment = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.exists(resolved):
                    fail(f"{rel}:{number}", f"'{target}' names no file ({os.path.relpath(resolved, root)})")
                elif fragment and resolved.endswith(".md") and fragment not in anchors(resolved):
                    fail(f"{rel}:{number}", f"'{target}' names no heading of {os.path.relpath(resolved, root)}")
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().count("\n")
    if lines >= 150:
        fail("README.md", f"{lines} lines; the README stays under 150 and the guide holds the rest")


def check_html(root):
    pages_found = []
    for folder, _, files in os.walk(root):
        pages_found += [os.path.join(folder, f) for f in files if f.endswith(".html")]
    if not pages_found:
        fail(root, "holds no HTML page")
    for page in sorted(pages_found):
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for target in re.findall(r'(?:href|src)="([^"]+)"', text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, fragment = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            where = os.path.relpath(page, root)
            if not os.path.exists(resolved):
                fail(where, f"'{target}' names no file")
            elif fragment and resolved.endswith(".html"):
                with open(resolved, encoding="utf-8") as f:
                    if f'id="{fragment}"' not in f.read():
                        fail(where, f"'{target}' names no heading")


def generate(kelvara, geom, folder, name):
    """Runs kelvara in `folder` and returns the lines of the file written."""
    done = subprocess.run([os.path.abspath(kelvara), os.path.abspath(geom), name], cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"kelvara {geom} failed: {done.stderr}")
    with open(os.path.join(folder, name), encoding="latin-1", newline="") as f:
        text = f.read()
    if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
        fail(name, "the Analysis geometry file's lines do not all end in CR LF")
    return text[:-2].split("\r\n")


def read_model(lines):
    """Nodes (x, y), each element's two nodes and each element's family, as
    the generated file gives them."""
    nodes, count = {}, int(lines[5].split()[0])
    i = lines.index("NOD&Coordonate:") + 1
    for line in lines[i:i + count]:
        n, x, y = line.split()
        nodes[int(n)] = (float(x), float(y))
    ends = {}
    i = lines.index("NOD&TOPOLOGIE:") + 1
    for line in lines[i:i + count]:
        n, *elements = (int(v) for v in line.split())
        for e in elements:
            if e:
                ends.setdefault(e, set()).add(n)
    family = {}
    names = ["upper cable", "bottom cable", "hanger"]
    i = lines.index("ELEMENTE:") + 1
    for g, line in enumerate(lines[i:lines.index("MATERIALE:")]):
        first, last = (int(v) for v in line.split()[:2])
        for e in range(first, last + 1):
            family[e] = names[g]
    return nodes, ends, family


def table_rows(block):
    """The body rows of the Markdown tables in `block`, as lists of cells."""
    rows = []
    for line in block.split("\n"):
        if line.startswith("|") and not re.match(r"\|[-| ]+\|$", line):
            cells = [c.strip() for c in line.strip("|").split("|")]
            if cells[0].isdigit():
                rows.append(cells)
    return rows


def check_numbering(page, kelvara, folder):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"<!-- numbering: (\S+) -->(.*?)<!-- end of numbering -->", text, re.S)
    if len(blocks) != 2:
        fail(page, "expected the numbering of both layouts, each between its two comments")
    for geom, block in blocks:
        where = f"{os.path.basename(page)} ({geom})"
        lines = generate(kelvara, os.path.join(os.path.dirname(page), geom), folder, "numbering.dat")
        nodes, ends, family = read_model(lines)
        stations, elements = set(), set()
        for row in table_rows(block):
            if len(row) == 4:  # station, x, upper cable node, bottom cable node
                station, x, upper, bottom = row[0], float(row[1]), int(row[2]), int(row[3])
                stations.add(int(station))
                for node, which in ((upper, "upper"), (bottom, "bottom")):
                    if node not in nodes or nodes[node][0] != x:
                        fail(where, f"station {station}: node {node} is not at x = {row[1]} in the file")
                    else:
                        others = [n for n, p in nodes.items() if p[0] == x and n != node]
                        higher = all(nodes[node][1] > nodes[o][1] for o in others)
                        lower = all(nodes[node][1] < nodes[o][1] for o in others)
                        if others and not (higher if which == "upper" else lower):
                            fail(where, f"station {station}: node {node} is not the {which} cable's node")
                if upper == bottom and [n for n, p in nodes.items() if p[0] == x] != [upper]:
                    fail(where, f"station {station}: the file has more than the one node {upper} there")
            elif len(row) == 3:  # element, member, its two nodes
                e = int(row[0])
                elements.add(e)
                pair = {int(v) for v in row[2].split(",")}
                if ends.get(e) != pair:
                    fail(where, f"element {e} joins nodes {sorted(ends.get(e, []))} in the file, not {row[2]}")
                if family.get(e) != row[1]:
                    fail(where, f"element {e} is of the {family.get(e)} in the file, not the {row[1]}")
        coordinates_x = {p[0] for p in nodes.values()}
        if len(stations) != len(coordinates_x):
            fail(where, f"the table gives {len(stations)} stations, the file {len(coordinates_x)}")
        if elements != set(ends):
            fail(where, f"the table gives elements {sorted(elements)}, the file {sorted(ends)}")


def fenced_blocks(text):
    return re.findall(r"```[a-z]*\n(.*?)\n```", text, re.S)


def check_examples(root, kelvara):
    guide = os.path.join(root, "docs", "guide")
    with tempfile.TemporaryDirectory(prefix="kelvara-docs-") as folder:
        check_numbering(os.path.join(guide, "analysis-file.md"), kelvara, folder)

        # The page's line-by-line file is the one Kelvara writes, date aside.
        with open(os.path.join(guide, "analysis-file.md"), encoding="utf-8") as f:
            text = f.read()
        shown = fenced_blocks(text.split("## Line by line", 1)[1])[0].split("\n")
        written = generate(kelvara, os.path.join(guide, "figures", "hangers.geo"), folder, "hangers.dat")
        if shown[:-1] != written[:-1] or not re.fullmatch(r"\d\d/\d\d/\d{4}   \d\d:\d\d:\d\d", shown[-1]):
            fail("analysis-file.md", "the file shown line by line is not the one kelvara writes from "
                 "figures/hangers.geo")

        # The force model's lines are the example's.
        with open(os.path.join(guide, "force-model.md"), encoding="utf-8") as f:
            blocks = [b for b in fenced_blocks(f.read()) if b.startswith("ELEMENTE:")]
        deck = generate(kelvara, os.path.join(root, "examples", "deck.geo"), folder, "deck.dat")
        start = deck.index("ELEMENTE:")
        if not blocks or blocks[0].split("\n") != deck[start:start + len(blocks[0].split("\n"))]:
            fail("force-model.md", "the ELEMENTE lines shown are not those kelvara writes for examples/deck.geo")


def check_figures(root, preview, symbols):
    guide = os.path.join(root, "docs", "guide")
    figures = [
        ([symbols, os.path.join(guide, "figures", "symbols.geo")], os.path.join(guide, "figures", "truss-symbols.svg")),
        ([preview, os.path.join(guide, "figures", "hangers.geo"), "--export"], os.path.join(guide, "figures", "hangers.svg")),
        ([preview, os.path.join(guide, "figures", "central.geo"), "--export"], os.path.join(guide, "figures", "central.svg")),
        ([preview, os.path.join(root, "examples", "deck.geo"), "--export"], os.path.join(root, "docs", "deck-preview.svg")),
    ]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory(prefix="kelvara-figures-") as folder:
        for command, kept in figures:
            drawn = os.path.join(folder, os.path.basename(kept))
            done = subprocess.run(command + [drawn], capture_output=True, text=True, env=env)
            if done.returncode != 0:
                fail(os.path.relpath(kept, root), f"{' '.join(command)} failed: {done.stderr.strip()}")
                continue
            with open(drawn, "rb") as a, open(kept, "rb") as b:
                if a.read() != b.read():
                    fail(os.path.relpath(kept, root), "differs from the drawing made now; make it again "
                         "(docs/guide/README.md says how)")
    for page in pages(root):
        with open(page, encoding="utf-8") as f:
            for _, line in prose_lines(f.read()):
                for m in re.finditer(r"!\[[^\]]*\]\(([^)\s]+\.svg)\)", line):
                    svg = os.path.normpath(os.path.join(os.path.dirname(page), m.group(1)))
                    if os.path.exists(svg):
                        done = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
                        if done.returncode != 0:
                            fail(os.path.relpath(svg, root), f"xmllint: {done.stderr.strip()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["links", "examples", "figures", "html"])
    parser.add_argument("--root", required=True)
    parser.add_argument("--kelvara")
    parser.add_argument("--preview")
    parser.add_argument("--symbols")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if args.check == "links":
        check_links(root)
    elif args.check == "html":
        check_html(root)
    elif args.check == "examples":
        check_examples(root, args.kelvara)
    else:
        check_figures(root, args.preview, args.symbols)
    for f in FAILURES:
        print(f, file=sys.stderr)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
