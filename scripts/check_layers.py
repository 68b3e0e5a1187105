#!/usr/bin/env python3
"""Holds the layers of docs/ARCHITECTURE.md: check_layers.py [--build DIR] [--root DIR].

Reads the layer table (each folder with the folders it links, bottom up) and
fails when a source includes a header of a folder it does not stand on, when a
folder marked without Qt includes Qt, and, given a build tree, when a target's
links (the layer map CMake writes to DIR/layers.txt) differ from the table or
a test links a layer above the one it tests.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = "docs/ARCHITECTURE.md"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".cpp")


class Row:
    def __init__(self, folder, links, qt, line):
        self.folder = folder
        self.links = links
        self.qt = qt
        self.line = line
        # "Ombrettes/<Name>Ombrette" stands for every folder of that shape.
        pattern = re.sub(r"<[^>]+>", "[^/]+", re.escape(folder))
        self.pattern = re.compile(f"^{pattern}$") if "<" in folder else None

    def matches(self, folder):
        return self.pattern.match(folder) is not None if self.pattern else folder == self.folder


def read_table(errors):
    """The rows of the first table under "## Layers", bottom up."""
    rows = []
    in_section = False
    with open(os.path.join(ROOT, TABLE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("## "):
                in_section = line.strip() == "## Layers"
                continue
            if not in_section or not line.startswith("|"):
                if rows and in_section and not line.startswith("|"):
                    break
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 5 or cells[0] == "folder" or set(cells[0]) <= set("-: "):
                continue
            folder = cells[0].strip("`")
            links = re.findall(r"`([^`]+)`", cells[2])
            rows.append(Row(folder, links, cells[4], number))
    if not rows:
        errors.append(f"{TABLE}: no layer table under '## Layers'")
    seen = set()
    for row in rows:
        for link in row.links:
            if link not in seen:
                errors.append(
                    f"{TABLE}:{row.line}: {row.folder} links {link}, which is no row above it"
                )
        seen.add(row.folder)
    return rows


def closures(rows):
    """Every folder with all the folders it stands on, itself excluded."""
    below = {}
    for row in rows:
        c = set()
        for link in row.links:
            c.add(link)
            c |= below.get(link, set())
        below[row.folder] = c
    return below


def row_of(rows, folder):
    for row in rows:
        if row.matches(folder):
            return row
    return None


def sources_in(folder):
    path = os.path.join(ROOT, folder)
    if os.path.isfile(path):
        return [folder]
    if not os.path.isdir(path):
        return []
    return sorted(
        os.path.join(folder, n) for n in os.listdir(path) if n.endswith(SOURCE_SUFFIXES)
    )


def includes(source):
    """(line number, header folder, header, angled) of each include that names a
    header of this tree; system headers only as angled names."""
    here = os.path.dirname(source)
    with open(os.path.join(ROOT, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            angled, name = m.group(1) == "<", m.group(2)
            if angled:
                yield number, None, name, True
                continue
            for candidate in (os.path.join(here, name), name):
                if os.path.isfile(os.path.join(ROOT, candidate)):
                    header = os.path.normpath(candidate)
                    yield number, os.path.dirname(header), header, False
                    break


def allowed_for_leaf(folder, stands_on, own):
    if folder in stands_on or folder in own:
        return True
    for base in stands_on | own:
        mirror = base if base.startswith("tests/") else "tests/" + base
        if folder == mirror or folder.startswith(mirror + "/"):
            return True
    return False


def check_sources(rows, below, errors):
    folders = set()
    for row in rows:
        if row.pattern:
            parent = os.path.dirname(row.folder)
            if os.path.isdir(os.path.join(ROOT, parent)):
                for n in sorted(os.listdir(os.path.join(ROOT, parent))):
                    if row.matches(os.path.join(parent, n)):
                        folders.add((os.path.join(parent, n), row))
        else:
            folders.add((row.folder, row))
    for folder, row in sorted(folders, key=lambda x: x[0]):
        stands_on = below[row.folder]
        for source in sources_in(folder):
            for number, header_folder, header, angled in includes(source):
                if angled:
                    if row.qt == "no" and re.match(r"Q[A-Za-z]", header):
                        errors.append(
                            f"{source}:{number}: includes <{header}>, but {row.folder} "
                            f"uses no Qt in the layer table of {TABLE}"
                        )
                    continue
                if header_folder != folder and header_folder not in stands_on:
                    errors.append(
                        f"{source}:{number}: includes {header}, but {row.folder} does not "
                        f"stand on {header_folder} in the layer table of {TABLE}"
                    )


def read_map(build):
    path = os.path.join(build, "layers.txt")
    records = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 4:
                continue
            kind, target, sources, links = parts
            records.append((kind, target, sources.split(), links.split()))
    return records


def closure_of(folders, below):
    c = set()
    for f in folders:
        c.add(f)
        c |= below.get(f, set())
    return c


def check_map(rows, below, records, errors):
    built = set()
    for kind, target, sources, links in records:
        linked = closure_of(links, below)
        if kind in ("layer", "plugin"):
            folder = sources[0]
            built.add(folder)
            row = row_of(rows, folder)
            if row is None:
                errors.append(f"target {target}: {folder} is no row of the layer table of {TABLE}")
                continue
            wanted = below[row.folder]
            if kind == "plugin" and not linked <= wanted:
                errors.append(
                    f"target {target} links {', '.join(sorted(linked - wanted))}, which "
                    f"{row.folder} does not stand on in {TABLE}"
                )
            if kind == "layer" and linked != wanted:
                differences = []
                if linked - wanted:
                    differences.append("links " + ", ".join(sorted(linked - wanted)))
                if wanted - linked:
                    differences.append("lacks " + ", ".join(sorted(wanted - linked)))
                errors.append(
                    f"target {target} of {folder} {' and '.join(differences)}, "
                    f"unlike the layer table of {TABLE}"
                )
            continue
        own = set()
        for path in sources:
            own.add(path if os.path.isdir(os.path.join(ROOT, path)) else os.path.dirname(path))
        tested = None
        for row in rows:
            for path in own:
                if not row.pattern and (path + "/").startswith("tests/" + row.folder + "/"):
                    if tested is None or len(row.folder) > len(tested.folder):
                        tested = row
        if tested:
            # A test may link collaborators beside its layer, never above it.
            order = [row.folder for row in rows]
            rank = order.index(tested.folder)
            above = sorted(f for f in linked if f in order and order.index(f) > rank)
            if above:
                errors.append(
                    f"target {target} tests {tested.folder} but links {', '.join(above)}, "
                    f"above it in {TABLE}"
                )
        for path in sources:
            for source in sources_in(path):
                for number, header_folder, header, angled in includes(source):
                    if angled:
                        # A model's test starts no Qt application.
                        if tested and tested.qt == "no" and re.match(r"Q[A-Za-z]", header):
                            errors.append(
                                f"{source}:{number}: includes <{header}>, but "
                                f"{tested.folder} uses no Qt in {TABLE}"
                            )
                        continue
                    if allowed_for_leaf(header_folder, linked, own):
                        continue
                    errors.append(
                        f"{source}:{number}: includes {header}, but target {target} does not "
                        f"link {header_folder}"
                    )
    for row in rows:
        if not row.pattern and sources_in(row.folder) and row.folder not in built:
            errors.append(f"{row.folder}: a row of {TABLE} with sources but no target")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", help="a configured build tree, to check its layer map")
    parser.add_argument("--root", help="the source tree (by default the one holding this script)")
    args = parser.parse_args()
    if args.root:
        global ROOT
        ROOT = os.path.abspath(args.root)
    errors = []
    rows = read_table(errors)
    below = closures(rows)
    check_sources(rows, below, errors)
    if args.build:
        check_map(rows, below, read_map(args.build), errors)
    for e in errors:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
