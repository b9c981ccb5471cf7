#!/usr/bin/python3
"""The main window across launches: a second launch, with a display or without one,
brings the running instance's minimized window forward and ends at once with exit
code 0; after a move and a resize the window comes back where it was left."""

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
                        second.wait_for_clean_end(30)
                    wait_until(lambda: not x11.is_minimized(window) and x11.is_viewable(window), 10,
                               "the first window to come back")
                    wait_until(lambda: x11.active_window() == window, 10,
                               "the first window to get the focus")
                    self.assertEqual(x11.find_windows(pid=second.pid), [])
                    self.assertTrue(first.running())

    def test_the_window_comes_back_where_it_was_left(self):
        with start_app(language="en_US", name="before") as app:
            window = main_window(app)
            x11.resize(window, 1300, 800)
            x11.move(window, 60, 40)
            wait_until(lambda: (x11.geometry(window).width, x11.geometry(window).height) == (1300, 800)
                       and x11.geometry(window).x < 200, 10, "the move and resize")
            left = x11.geometry(window)
            x11.close(window)
            app.wait_for_clean_end(20)
        with start_app(language="en_US", name="after") as app:
            window = main_window(app)
            wait_until(lambda: x11.geometry(window) == left, 10, f"the geometry {left}")


if __name__ == "__main__":
    unittest.main()
