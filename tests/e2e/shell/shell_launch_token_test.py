#!/usr/bin/python3
"""A second launch that a launcher started brings the running window forward from behind
another program's focused window, in the name of that launch: the launcher's token
(XDG_ACTIVATION_TOKEN where the launcher sets it, DESKTOP_STARTUP_ID where it sets only
that) travels to the running instance, which presents its window with it. A Wayland
compositor lets a window take the focus only so; on X11 the token is the startup id.
The focus is the desktop's own report; the token comes from a launcher probe that asks
GDK for one after a real key press, as a dock does.

Runs on X11 and under Wayland (CORVELLA_E2E_DISPLAY)."""

import os
import unittest

from corvella_e2e import desktop
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import Program, environment, start_app
from corvella_e2e.waits import wait_until

from shell_pages import main_window

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "probes", "launcher.py")
TOKEN_VARIABLES = ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID")


def new_token(launcher, launcher_window):
    """Presses a key in the focused launcher and returns the token it asked for."""
    before = launcher.stdout().count("token: ")
    desktop.key(launcher_window, "Return")
    wait_until(lambda: launcher.stdout().count("token: ") > before, 10, "the launcher's token")
    return launcher.stdout().splitlines()[-1].removeprefix("token: ")


class LaunchTokenTest(unittest.TestCase):
    def setUp(self):
        Fixture().reset()

    def test_a_launchers_second_launch_brings_the_window_forward_from_behind_another(self):
        # The second process needs no display of its own to pass the token on.
        cases = [("XDG_ACTIVATION_TOKEN", {}),
                 ("DESKTOP_STARTUP_ID", {"DISPLAY": None, "WAYLAND_DISPLAY": None})]
        with start_app(language="en_US", name="first") as first, \
                Program(["/usr/bin/python3", LAUNCHER], env=environment(), name="launcher") as launcher:
            window = main_window(first)
            launcher_window = desktop.wait_for_window(title="^Launcher$", pid=launcher.pid)
            for variable, display in cases:
                with self.subTest(variable):
                    token = new_token(launcher, launcher_window)
                    self.assertEqual(desktop.active_window(), launcher_window)
                    env = {name: None for name in TOKEN_VARIABLES} | {variable: token} | display
                    with start_app("--ignored-argument", language="en_US", env=env,
                                   name=f"second-{variable}") as second:
                        self.assertEqual(second.wait(30), 0, second.stderr())
                    wait_until(lambda: desktop.active_window() == window, 10,
                               "the first window to get the focus")
                    self.assertEqual(desktop.find_windows(pid=second.pid), [])
                    self.assertTrue(first.running())


if __name__ == "__main__":
    unittest.main()
