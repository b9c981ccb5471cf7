#!/usr/bin/env python3
"""check-layers' rule against circles between the units of a folder: a
circle is found however long, named once with all its members, and includes
of other folders or of a unit's own header make none. The last case runs the
whole script over a tree whose src/framework/gtk has a back-include.

Usage: unit_cycles_test.py <check-layers script>
"""
import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(sys.argv.pop(1)).resolve()


def load_check_layers():
    loader = importlib.machinery.SourceFileLoader("check_layers", str(SCRIPT))
    spec = importlib.util.spec_from_loader("check_layers", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


check_layers = load_check_layers()


def write_tree(root: pathlib.Path, files: dict[str, list[str]]) -> None:
    """Each file with one quoted include per listed header."""
    for name, includes in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f'#include "{header}"\n' for header in includes))


GTK = "src/framework/gtk"

CASES = [
    # (name, files, expected lines)
    ("layered units", {
        f"{GTK}/a.hpp": ["framework/gtk/b.hpp"],
        f"{GTK}/a.cpp": ["framework/gtk/a.hpp", "framework/gtk/c.hpp"],
        f"{GTK}/b.hpp": [],
        f"{GTK}/b.cpp": ["framework/gtk/b.hpp", "framework/gtk/c.hpp"],
        f"{GTK}/c.hpp": [],
    }, []),
    ("a source includes back the header of its includer", {
        f"{GTK}/app.hpp": [],
        f"{GTK}/app.cpp": ["framework/gtk/app.hpp", "framework/gtk/window.hpp"],
        f"{GTK}/window.hpp": [],
        f"{GTK}/window.cpp": ["framework/gtk/window.hpp", "framework/gtk/app.hpp"],
    }, [f"{GTK}: the units app, window include each other in a circle "
        "(app -> window -> app)"]),
    ("a circle through three units, one unit outside it", {
        f"{GTK}/a.cpp": ["framework/gtk/b.hpp"],
        f"{GTK}/b.hpp": [],
        f"{GTK}/b.cpp": ["framework/gtk/c.hpp", "framework/gtk/d.hpp"],
        f"{GTK}/c.hpp": ["a.hpp"],
        f"{GTK}/a.hpp": [],
        f"{GTK}/d.hpp": [],
    }, [f"{GTK}: the units a, b, c include each other in a circle (a -> b -> c -> a)"]),
    ("two separate circles", {
        f"{GTK}/a.hpp": [],
        f"{GTK}/a.cpp": ["framework/gtk/b.hpp"],
        f"{GTK}/b.hpp": [],
        f"{GTK}/b.cpp": ["framework/gtk/a.hpp"],
        f"{GTK}/x.hpp": ["framework/gtk/y.hpp"],
        f"{GTK}/y.hpp": ["framework/gtk/x.hpp"],
    }, [f"{GTK}: the units a, b include each other in a circle (a -> b -> a)",
        f"{GTK}: the units x, y include each other in a circle (x -> y -> x)"]),
    ("units of another folder make no circle", {
        f"{GTK}/a.cpp": ["framework/api/b.hpp"],
        "src/framework/api/b.hpp": ["framework/gtk/a.hpp"],
        f"{GTK}/a.hpp": [],
    }, []),
]


class UnitCyclesTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                root = pathlib.Path(work)
                write_tree(root, files)
                found = list(check_layers.unit_cycles(root, root / GTK))
                self.assertEqual(sorted(found), sorted(expected))

    def test_script_refuses_a_back_include_in_the_gtk_layer(self):
        with tempfile.TemporaryDirectory() as work:
            root = pathlib.Path(work)
            write_tree(root, {
                f"{GTK}/gtk_app.cpp": ["framework/gtk/menu_bar.hpp"],
                f"{GTK}/menu_bar.hpp": [],
                f"{GTK}/menu_bar.cpp": ["framework/gtk/gtk_app.hpp"],
                f"{GTK}/gtk_app.hpp": [],
            })
            run = subprocess.run([sys.executable, str(SCRIPT), str(root)],
                                 capture_output=True, text=True, check=False)
            self.assertEqual(run.returncode, 1)
            self.assertIn("the units gtk_app, menu_bar include each other", run.stdout)


if __name__ == "__main__":
    unittest.main()
