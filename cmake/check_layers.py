#!/usr/bin/env python3
"""check_layers.py: holds every #include of the program's sources to the edges its libraries link.

A source may include a header of its own library or of a library its library links, directly or
through others; anything else is an include against the layering (a lower folder reaching up) and
fails the build. Above the links, the folders of the front ends hold on their own: what lies in ui/
(shared by every front end) is included only from ui/ and its front ends, and what lies in a front
end's folder (ui/qt/, ui/win32/) only from that same folder, so that no link added later lets the
core reach up into a front end or one front end into another. The layers file, written by CMake, has
one line per library:

    target<TAB>links (;-separated)<TAB>source files (;-separated, absolute)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_layers(path):
    layers = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if not line:
                continue
            target, links, sources = line.split("\t")
            layers[target] = ([link for link in links.split(";") if link],
                              [source for source in sources.split(";") if source])
    return layers


def reachable(layers, target):
    """The libraries `target` may use: itself and every library its links lead to."""
    seen, todo = set(), [target]
    while todo:
        current = todo.pop()
        if current in seen or current not in layers:
            continue
        seen.add(current)
        todo.extend(layers[current][0])
    return seen


def front_end_problem(source, header):
    """Why `source` may not include `header` by the front ends' folders; None when it may."""
    header_parts = header.split("/")
    if header_parts[0] != "ui":
        return None
    source_parts = source.split("/")
    if source_parts[0] != "ui":
        return "is in ui/, which only the front ends include"
    if len(header_parts) > 2 and header_parts[:2] != source_parts[:2]:
        return f"is of the front end in ui/{header_parts[1]}/, which only that front end includes"
    return None


def violations(layers, root):
    owner = {}
    for target, (_, sources) in layers.items():
        for source in sources:
            owner[os.path.normpath(source)] = target
    problems = []
    for target, (_, sources) in sorted(layers.items()):
        allowed = reachable(layers, target)
        for source in sources:
            with open(source, encoding="utf-8") as file:
                text = file.read()
            for included in INCLUDE.findall(text):
                candidates = [os.path.normpath(os.path.join(base, included))
                              for base in (root, os.path.dirname(source))]
                found = [candidate for candidate in candidates if os.path.exists(candidate)]
                if not found:
                    continue  # a file the build generates
                header = found[0]
                where = os.path.relpath(source, root)
                if header not in owner:
                    problems.append(f'{where}: "{included}" belongs to no library')
                elif owner[header] not in allowed:
                    problems.append(f'{where} ({target}): "{included}" is in {owner[header]}, '
                                    f'which {target} does not link')
                elif (reason := front_end_problem(where, os.path.relpath(header, root))):
                    problems.append(f'{where} ({target}): "{included}" {reason}')
    return problems


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py LAYERS_FILE SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = violations(read_layers(argv[1]), argv[2])
    for problem in problems:
        print(f"check_layers: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
