"""Checks that every #include of the sources runs down the layers.

The layers come from the build (layers.txt, written by CMake from the krt_add_layer calls):
for each layer its folder and the layers it uses. A file may include headers of its own
folder and of the layers its layer uses, directly or through them; anything else is an arrow
running back up or sideways and fails, named by file and line. The layers themselves must form
no circle. A pure layer includes only standard C++ headers; only edge layers may use the
operating system's. Files outside every layer (main.cpp) sit on top and may include anything.

usage: check_includes.py BUILD/layers.txt SOURCE_DIR
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_layers(path):
    layers = {}
    with open(path) as f:
        for line in f:
            if not line.strip():
                continue
            head, _, uses = line.partition(":")
            name, kind, folder_path, folder = head.split()
            layers[name] = {"kind": kind, "path": folder_path, "folder": folder,
                            "uses": uses.split()}
    return layers


def find_circle(layers):
    """A list of layer names that form a circle, or None."""
    state = {}

    def visit(name, trail):
        state[name] = "open"
        for used in layers[name]["uses"]:
            if state.get(used) == "open":  # the open layers are those on the trail
                return trail[trail.index(used):] + [used]
            if used not in state:
                found = visit(used, trail + [used])
                if found:
                    return found
        state[name] = "done"
        return None

    for name in layers:
        if name not in state:
            found = visit(name, [name])
            if found:
                return found
    return None


def reachable(layers, name):
    seen, todo = set(), [name]
    while todo:
        for used in layers[todo.pop()]["uses"]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


# A file named for an edge (files_windows.cpp beside files_posix.cpp) is the part of its layer
# that only a build with that edge compiles; another build knows nothing of that edge.
EDGE_SUFFIXES = ("posix", "windows")


def belongs_to_another_build(file_name, layers):
    stem = os.path.splitext(file_name)[0]
    return any(stem.endswith("_" + edge) and edge not in layers for edge in EDGE_SUFFIXES)


def check(layers, source_dir):
    problems = []
    unknown = [u for l in layers.values() for u in l["uses"] if u not in layers]
    if unknown:
        problems.append(f"layers.txt: unknown layers used: {', '.join(sorted(set(unknown)))}")
        return problems
    circle = find_circle(layers)
    if circle:
        problems.append("the layers form a circle: " + " -> ".join(circle))
    by_folder = {l["folder"]: name for name, l in layers.items()}
    for name, layer in sorted(layers.items()):
        allowed = reachable(layers, name) | {name}
        directory = os.path.join(source_dir, layer["path"])
        for file_name in sorted(os.listdir(directory)):
            if not file_name.endswith((".h", ".cpp")):
                continue
            if belongs_to_another_build(file_name, layers):
                continue
            path = os.path.join(directory, file_name)
            shown = os.path.join(layer["path"], file_name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, header = match.groups()
                    closing = ">" if bracket == "<" else '"'
                    where = f"{shown}:{number}: #include {bracket}{header}{closing}"
                    if bracket == "<":
                        if layer["kind"] == "pure" and (header.endswith(".h") or "/" in header):
                            problems.append(f"{where}: layer '{name}' is pure C++; only the "
                                            "edges may use the operating system's headers")
                        continue
                    first = header.split("/")[0] if "/" in header else None
                    target = by_folder.get(first)
                    if target is None:
                        problems.append(f"{where}: not a header of any layer (include it as "
                                        "'folder/file.h')")
                    elif target not in allowed:
                        problems.append(f"{where}: layer '{name}' may not use layer "
                                        f"'{target}' (it uses: {', '.join(sorted(allowed - {name})) or 'nothing'})")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    layers = read_layers(sys.argv[1])
    problems = check(layers, sys.argv[2])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    print(f"{len(layers)} layers, every include runs down them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
