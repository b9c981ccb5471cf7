#!/usr/bin/python3
"""A second launch, with a display or without one, brings the running instance's
minimized window forward and ends at once with exit code 0. (X11: sway, the Wayland
runs' compositor, minimizes nothing; shell_launch_token_test brings the window forward
on both desktops.)"""

import unittest

from corvella_e2e import x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

from shell_pages import main_window


class ActivationTest(unittest.TestCase):
    def setUp(self):
        Fixture().reset()

    def test_a_second_launch_brings_the_minimized_window_forward_and_exits_0(self):
        # With a display and without one: a launch that could not open a window
        # of its own still reaches the running instance.
        cases = [("with-display", {}), ("without-display", {"DISPLAY": None, "WAYLAND_DISPLAY": None})]
        with start_app(language="en_US", name="first") as first:
            window = main_window(first)
            for name, env in cases:
                with self.subTest(name):
                    x11.minimize(window)
                    wait_until(lambda: x11.is_minimized(window), 10, "the window to minimize")
                    with start_app("--ignored-argument", language="en_US", env=env, name=name) as second:
                        self.assertEqual(second.wait(30), 0, second.stderr())
                    wait_until(lambda: not x11.is_minimized(window) and x11.is_viewable(window), 10,
                               "the first window to come back")
                    wait_until(lambda: x11.active_window() == window, 10,
                               "the first window to get the focus")
                    self.assertEqual(x11.find_windows(pid=second.pid), [])
                    self.assertTrue(first.running())


if __name__ == "__main__":
    unittest.main()
