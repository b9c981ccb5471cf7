#!/usr/bin/python3
"""The GTK application's facilities on real windows, through the smoke program: a
second launch hands its arguments to the running instance and ends with 0; the opener
that the application hands out runs the desktop's xdg-open; the main window's geometry
is saved at exit and restored before the window is first shown; a corrupt state file
means the builder's defaults."""

import json
import os
import sys
import time
import unittest

from corvella_e2e import a11y, opener, window_state, x11
from corvella_e2e.process import start_app

SMOKE = "corvella_framework_smoke"
IDENTIFIER = "org.example.corvella-smoke"
TITLE = "^Corvella smoke$"


def state_file():
    return window_state.path(identifier=IDENTIFIER)


def run_to_completion(name):
    """One smoke run without the dialog; returns its stdout."""
    with start_app("--skip-dialog", target=SMOKE, name=name) as program:
        program.wait_for_clean_end(40)
        return program.stdout()


def first_geometry(name):
    """The main window's geometry as it first shows, in a run without the dialog."""
    with start_app("--skip-dialog", target=SMOKE, name=name) as program:
        window = x11.wait_for_window(title=TITLE, pid=program.pid, timeout=30)
        geometry = x11.geometry(window)
        program.wait_for_clean_end(40)
        return geometry


class SingleInstanceTest(unittest.TestCase):
    def test_second_launch_hands_over_its_arguments_and_exits_zero(self):
        with start_app(target=SMOKE, name="first") as first:
            dialog = a11y.wait_for_dialog(title="Smoke test", timeout=40)
            with start_app("one", "two", target=SMOKE, name="second") as second:
                second.wait_for_clean_end(20)
                self.assertNotIn("SMOKE ", second.stdout(), "the second launch opens nothing")
            first.wait_for_output("SMOKE second_launch_arguments=3\n")
            dialog.press("Continue")
            first.wait_for_clean_end(20)


class OpenerTest(unittest.TestCase):
    def test_the_application_hands_out_its_opener_which_runs_xdg_open(self):
        address = "https://foreign.test/page?from=smoke#part"
        started = time.time()
        with start_app("--skip-dialog", "--open", address, target=SMOKE, name="opener") as program:
            program.wait_for_clean_end(40)
            self.assertIn(f"SMOKE opened={address}\n", program.stdout())
        self.assertEqual(opener.wait_for_call(since=started)["argv"], [address])


class WindowStateTest(unittest.TestCase):
    def setUp(self):
        window_state.forget(identifier=IDENTIFIER)

    def test_saved_at_exit_and_restored_before_the_first_show(self):
        run_to_completion("save")
        main = window_state.saved(identifier=IDENTIFIER)["main"]
        self.assertEqual((main["width"], main["height"]), (800, 600))
        self.assertFalse(main["maximized"])

        main.update(width=640, height=480, x=30, y=40)
        with open(state_file(), "w", encoding="utf-8") as edited:
            json.dump({"main": main}, edited)
        geometry = first_geometry("restore")
        self.assertEqual((geometry.width, geometry.height), (640, 480))
        # The window manager's frame may offset the client area a little.
        self.assertLess(abs(geometry.x - 30), 40)
        self.assertLess(abs(geometry.y - 40), 60)

    def test_corrupt_file_means_the_builders_defaults(self):
        os.makedirs(os.path.dirname(state_file()), exist_ok=True)
        with open(state_file(), "w", encoding="utf-8") as corrupt:
            corrupt.write('{"main": {"width": ')
        geometry = first_geometry("corrupt")
        self.assertEqual((geometry.width, geometry.height), (800, 600))
        screen_width, _ = x11.screen_size()
        self.assertLess(abs(geometry.x + geometry.width / 2 - screen_width / 2), 40)


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
