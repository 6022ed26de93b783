#!/usr/bin/env python3
"""The layer check passes on the tree as it stands and fails, naming the file and the edge, on a
crossing planted in a copy of the files it reads (every CMakeLists.txt, the C++ sources and
docs/architecture.md)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="sv_layers_")
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True, check=True).stdout
        for rel in listed.decode().split("\0"):
            if rel.endswith((".cpp", ".h", "CMakeLists.txt")) or rel == "docs/architecture.md":
                os.makedirs(os.path.join(self.tmp, os.path.dirname(rel)), exist_ok=True)
                shutil.copyfile(os.path.join(ROOT, rel), os.path.join(self.tmp, rel))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def edit(self, rel, old, new):
        path = os.path.join(self.tmp, rel)
        with open(path) as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, "w") as f:
            f.write(text.replace(old, new, 1))

    def test_the_tree_passes(self):
        result = run_check(self.tmp)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_planted_crossings_fail_naming_file_and_edge(self):
        cases = [
            # A model header reaching up into the audio layer.
            ("document/model/Document.h", "#pragma once\n", '#pragma once\n#include "audio/AudioMixer.h"\n',
             "document/model/Document.h: includes audio/AudioMixer.h of target audio, "
             "but document does not depend on audio (missing edge document -> audio)"),
            # An edge CMake declares that the map does not show.
            ("import/CMakeLists.txt", "DEPS gpdoc playorder document)", "DEPS gpdoc playorder document config)",
             "docs/architecture.md: import depends on config in CMake but not in the table"),
        ]
        for rel, old, new, expected in cases:
            with self.subTest(rel=rel):
                self.edit(rel, old, new)
                result = run_check(self.tmp)
                self.edit(rel, new, old)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(expected, result.stderr)

    def test_an_edge_no_include_uses_is_noted(self):
        self.edit("foundation/CMakeLists.txt", "DEPS foundation engine_assets)", "DEPS foundation engine_assets platform)")
        self.edit("docs/architecture.md", "| `config` | `foundation/config` | foundation, engine_assets |",
                  "| `config` | `foundation/config` | foundation, engine_assets, platform |")
        result = run_check(self.tmp)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("note: config: depends on platform, but none of its files includes a header of platform",
                      result.stdout)


if __name__ == "__main__":
    unittest.main()
