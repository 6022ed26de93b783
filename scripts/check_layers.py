#!/usr/bin/env python3
"""Checks the layers: every #include of a project header against docs/architecture.md's graph.

The project root is on every target's include path, so the compiler lets any file include any
header; this check keeps to the graph instead. It reads
  - the table of docs/architecture.md (target, folders, the targets it depends on),
  - the targets the CMake files declare (sv_library, sv_test, sv_bench, sv_fuzz, add_library,
    add_executable with target_link_libraries),
and fails when
  - a library's dependencies or folders in CMake differ from the table (the table is the map),
  - a file includes a header of another target that its own target does not reach through
    its dependencies (the missing edge is named).
A dependency that no include uses is printed as a note (a target under construction may declare
edges ahead of its code).
Usage: python3 scripts/check_layers.py [repository root]
"""

import os
import re
import subprocess
import sys

HEADER_EXTS = (".h", ".hpp")
SOURCE_EXTS = (".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CMAKE_CALL = re.compile(r"\b(sv_library|sv_test|sv_bench|sv_fuzz|add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"DIRS", "DEPS", "SOURCES", "STATIC", "SHARED", "INTERFACE", "PUBLIC", "PRIVATE", "OBJECT"}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def tracked_files(root):
    """The repository's files: git's list in a clone, else every file below the root."""
    if os.path.exists(os.path.join(root, ".git")):
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
        return sorted(p for p in out.decode().split("\0") if p)
    found = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d != "build" and not d.startswith(".")]
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


def parse_architecture(root, cmake_folders):
    """{target: (folders, deps)} from the table of docs/architecture.md."""
    table = {}
    for line in read(os.path.join(root, "docs/architecture.md")).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        target = cells[0].strip("`")
        folders = re.findall(r"`([^`]+)`", cells[1])
        # "`foundation/base`, `json`": a later folder without a slash sits beside the first, unless
        # the target's CMake folders hold it at the top ("`app/core`, `views`").
        if folders and "/" in folders[0]:
            parent = folders[0].rsplit("/", 1)[0]
            known = cmake_folders.get(target, [])
            folders = [folders[0]] + [f if "/" in f or (f in known and parent + "/" + f not in known) else
                                      parent + "/" + f for f in folders[1:]]
        deps = [d.strip() for d in cells[2].split(",")]
        table[target] = (folders, deps)
    return table


def parse_cmake(root, files):
    """{target: {"kind", "folders", "files", "deps"}} from every CMakeLists.txt."""
    targets = {}
    for rel in files:
        if os.path.basename(rel) != "CMakeLists.txt":
            continue
        here = os.path.dirname(rel)
        text = re.sub(r"#[^\n]*", "", read(os.path.join(root, rel)))
        for call, body in CMAKE_CALL.findall(text):
            words = body.split()
            if not words or "$" in words[0]:
                continue
            name, args = words[0], words[1:]
            groups, key = {"": []}, ""
            for w in args:
                if w in KEYWORDS:
                    key = w if w in ("DIRS", "DEPS", "SOURCES") else key
                    groups.setdefault(key, [])
                    continue
                groups.setdefault(key, []).append(w)
            t = targets.setdefault(name, {"kind": call, "folders": [], "files": [], "deps": []})
            if call == "target_link_libraries":
                t["deps"] += [w for w in args if w not in KEYWORDS]
                continue
            t["kind"] = call
            t["deps"] += groups.get("DEPS", [])
            t["folders"] += [os.path.normpath(os.path.join(here, d)) for d in groups.get("DIRS", [])]
            srcs = groups.get("SOURCES", []) + (groups[""] if call in ("add_library", "add_executable") else [])
            t["files"] += [os.path.normpath(os.path.join(here, s)) for s in srcs if "$" not in s]
            if call == "add_library":  # its headers sit beside its sources
                t["folders"] += sorted({os.path.dirname(f) for f in t["files"]})
    return targets


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked_files(root)
    cmake = parse_cmake(root, files)
    table = parse_architecture(root, {name: t["folders"] for name, t in cmake.items()})
    ours = set(cmake)
    problems = []

    # The table and the CMake libraries agree.
    for name, t in sorted(cmake.items()):
        if t["kind"] != "sv_library":
            continue
        if name not in table:
            problems.append(f"docs/architecture.md: target {name} is built but missing from the table")
            continue
        folders, deps = table[name]
        if sorted(folders) != sorted(t["folders"]):
            problems.append(f"docs/architecture.md: {name} holds {', '.join(sorted(t['folders']))} in CMake "
                            f"but {', '.join(sorted(folders))} in the table")
        doc_deps = {d for d in deps if d in ours}
        cm_deps = {d for d in t["deps"] if d in ours}
        for d in sorted(cm_deps - doc_deps):
            problems.append(f"docs/architecture.md: {name} depends on {d} in CMake but not in the table")
        for d in sorted(doc_deps - cm_deps):
            problems.append(f"docs/architecture.md: {name} depends on {d} in the table but not in CMake")
    for name in sorted(table):
        if name not in cmake and table[name][1] != ["everything"]:
            problems.append(f"docs/architecture.md: target {name} is in the table but CMake builds none")

    # Which target owns a file: its own listed sources, else the longest folder holding it.
    owner_by_file, owner_by_folder = {}, []
    for name, t in cmake.items():
        for f in t["files"]:
            owner_by_file[f] = name
        for d in t["folders"]:
            owner_by_folder.append((d.rstrip("/") + "/", name))
    owner_by_folder.sort(key=lambda p: -len(p[0]))

    def owner(rel):
        if rel in owner_by_file:
            return owner_by_file[rel]
        for folder, name in owner_by_folder:
            if rel.startswith(folder):
                return name
        return None

    reach_cache = {}

    def reach(name):
        """The target itself and every project target it reaches through its dependencies."""
        if name not in reach_cache:
            reach_cache[name] = {name}
            for d in cmake.get(name, {}).get("deps", []):
                if d in ours:
                    reach_cache[name] |= reach(d)
        return reach_cache[name]

    tracked = set(files)
    used = {name: set() for name in cmake}
    for rel in files:
        if not rel.endswith(SOURCE_EXTS):
            continue
        mine = owner(rel)
        if mine is None:
            continue
        for inc in INCLUDE.findall(read(os.path.join(root, rel))):
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
            header = beside if beside in tracked else os.path.normpath(inc)
            if header not in tracked:
                continue
            theirs = owner(header)
            if theirs is None:
                # Shared test helpers (tests/support) serve tests only, and the tests' own
                # programs (executables built from tests/ alone).
                test_tool = cmake[mine]["kind"] == "add_executable" and all(
                    f.startswith("tests/") for f in cmake[mine]["files"])
                if not cmake[mine]["kind"] in ("sv_test", "sv_bench", "sv_fuzz") and not test_tool:
                    problems.append(f"{rel}: includes {header}, which belongs to no library target")
                continue
            if cmake[theirs]["kind"] == "sv_test" and theirs != mine:
                # A test helper of another folder stands for the library that folder tests: the
                # tests of a higher layer may build on the helpers of a lower one.
                tested = owner(header[len("tests/"):])
                theirs = tested if tested is not None else theirs
            used[mine].add(theirs)
            if theirs not in reach(mine):
                problems.append(f"{rel}: includes {header} of target {theirs}, but {mine} does not depend on "
                                f"{theirs} (missing edge {mine} -> {theirs})")

    # A dependency no include uses is noted, not failed: a target being built may declare the
    # edges it is about to use; once it is done, a noted edge is dead weight to remove.
    for name, t in sorted(cmake.items()):
        if t["kind"] != "sv_library":
            continue
        for d in sorted({d for d in t["deps"] if d in ours} - used[name]):
            print(f"note: {name}: depends on {d}, but none of its files includes a header of {d}")

    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"layer check: {len(problems)} problem(s); docs/architecture.md holds the graph", file=sys.stderr)
        return 1
    print("layer check: every include follows docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
