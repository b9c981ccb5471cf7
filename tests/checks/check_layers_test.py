#!/usr/bin/env python3
"""The layering check on a copy of the real tree with one fault planted at a
time: each plant must be refused with a line naming it, and the tree as it is
must pass.

    check_layers_test.py <check-layers> <repository root> <library-links.txt>
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, ROOT, LINKS = (pathlib.Path(argument) for argument in sys.argv[1:4])


def run_check(root: pathlib.Path, links: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECK), str(root), "--links", str(links)],
                          capture_output=True, text=True, check=False)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        for folder in ("src", "config", "bootstrap"):
            shutil.copytree(ROOT / folder, self.work / folder, symlinks=True)
        self.links = self.work / "library-links.txt"
        shutil.copy(LINKS, self.links)

    def plant_include(self, file: str, header: str):
        path = self.work / file
        path.write_text(f'#include "{header}"\n' + path.read_text(encoding="utf-8"))

    def test_the_tree_as_it_is_passes(self):
        result = run_check(self.work, self.links)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_planted_back_includes_are_refused(self):
        cases = [
            # a subsystem reaching into the shell
            ("src/updater/update_check.cpp", "shell/windows/setup_app.hpp", "the shell"),
            ("src/downloads/notifications.cpp", "shell/startup/run.hpp", "the shell"),
            # the texts layer reaching up into a subsystem
            ("src/ui_text/ui_language.cpp", "updater/state.hpp", "(updater)"),
            # the main-window lookup reaching up into the texts
            ("src/main_window/main_window.cpp", "ui_text/shared_labels.hpp", "(ui_text)"),
            # the framework reaching up into the program
            ("src/framework/api/app.cpp", "main_window/main_window.hpp", "(main_window)"),
        ]
        for file, header, reason in cases:
            with self.subTest(file=file, header=header):
                self.setUp()
                self.plant_include(file, header)
                result = run_check(self.work, self.links)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{file}:1: {header}", result.stdout)
                self.assertIn(reason, result.stdout)

    def test_libraries_linking_each_other_are_refused(self):
        with self.links.open("a", encoding="utf-8") as links:
            # the updater linking the shell back, as it once did
            links.write("corvella_updater: corvella_shell\n")
        result = run_check(self.work, self.links)
        self.assertEqual(result.returncode, 1)
        self.assertIn("corvella_shell <-> corvella_updater", result.stdout)

    def test_a_longer_circle_is_refused(self):
        with self.links.open("a", encoding="utf-8") as links:
            links.write("corvella_base: corvella_ui_text\n")
        result = run_check(self.work, self.links)
        self.assertEqual(result.returncode, 1)
        self.assertIn("corvella_base <-> corvella_ui_text", result.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
