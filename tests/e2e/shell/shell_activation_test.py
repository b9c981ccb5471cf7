#!/usr/bin/python3
"""A second launch brings the running instance's window forward and ends at once with
exit code 0, with a display or without one of its own:
- MinimizedWindowTest: the window was minimized (X11 only: sway, the Wayland runs'
  compositor, minimizes nothing);
- LaunchTokenTest: another program's window has the focus, and a launcher started the
  second launch with its token (XDG_ACTIVATION_TOKEN where it sets one,
  DESKTOP_STARTUP_ID where it sets only that). The token travels to the running
  instance, which presents its window with it: a Wayland compositor lets a window take
  the focus only so; on X11 the token is the startup id. The token comes from a
  launcher probe that asks GDK for one after a real key press, as a dock does.

The focus is the desktop's own report. Runs on X11 and under Wayland
(CORVELLA_E2E_DISPLAY)."""

import os
import unittest

from corvella_e2e import desktop
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import Program, environment, start_app
from corvella_e2e.waits import wait_until

from shell_pages import main_window

LAUNCHER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "probes", "launcher.py")
TOKEN_VARIABLES = ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID")
# A launch that could not open a window of its own still reaches the running instance.
WITHOUT_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None}


class ActivationTest(unittest.TestCase):
    def setUp(self):
        Fixture().reset()

    def launch_again(self, first, window, env, name):
        """A second launch ends with 0, opens nothing and gives `window` the focus."""
        with start_app("--ignored-argument", language="en_US", env=env, name=name) as second:
            self.assertEqual(second.wait(30), 0, second.stderr())
        wait_until(lambda: desktop.active_window() == window, 10, "the first window to get the focus")
        self.assertEqual(desktop.find_windows(pid=second.pid), [])
        self.assertTrue(first.running())


class MinimizedWindowTest(ActivationTest):
    def test_a_second_launch_brings_the_minimized_window_forward_and_exits_0(self):
        cases = [("with-display", {}), ("without-display", WITHOUT_DISPLAY)]
        with start_app(language="en_US", name="first") as first:
            window = main_window(first)
            for name, env in cases:
                with self.subTest(name):
                    desktop.minimize(window)
                    self.launch_again(first, window, env, name)
                    self.assertFalse(desktop.is_minimized(window))
                    self.assertTrue(desktop.is_viewable(window))


class LaunchTokenTest(ActivationTest):
    def new_token(self, launcher, launcher_window):
        """Presses a key in the launcher (which takes the focus) and returns its token."""
        before = launcher.stdout().count("token: ")
        desktop.key(launcher_window, "Return")
        wait_until(lambda: launcher.stdout().count("token: ") > before, 10, "the launcher's token")
        self.assertEqual(desktop.active_window(), launcher_window)
        return launcher.stdout().splitlines()[-1].removeprefix("token: ")

    def test_a_launchers_second_launch_brings_the_window_forward_from_behind_another(self):
        cases = [("XDG_ACTIVATION_TOKEN", {}), ("DESKTOP_STARTUP_ID", WITHOUT_DISPLAY)]
        with start_app(language="en_US", name="first") as first, \
                Program(["/usr/bin/python3", LAUNCHER], env=environment(), name="launcher") as launcher:
            window = main_window(first)
            launcher_window = desktop.wait_for_window(title="^Launcher$", pid=launcher.pid)
            for variable, display in cases:
                with self.subTest(variable):
                    token = self.new_token(launcher, launcher_window)
                    env = {name: None for name in TOKEN_VARIABLES} | {variable: token} | display
                    self.launch_again(first, window, env, f"second-{variable}")


if __name__ == "__main__":
    unittest.main()
