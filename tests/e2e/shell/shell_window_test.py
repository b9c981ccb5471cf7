#!/usr/bin/python3
"""The main window as the user first meets it: centred, 1440 x 900, never smaller than
1180 x 700, titled with the product name, whatever the UI language; and as the user left
it: as large, where it was (where the desktop tells a program where its window is), and
maximized or in full screen when it was quit so (keeping the size it returns to). Its
zoom keys zoom the page in, out (never below 30%) and back to its normal size.

Runs on X11 and under Wayland (CORVELLA_E2E_DISPLAY), through corvella_e2e.desktop."""

import json
import os
import tempfile
import time
import unittest

from corvella_e2e import desktop
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

from shell_pages import IDENTIFIER, INNER_SIZE, MIN_INNER_SIZE, REPORT_SIZE, main_window


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        # A blank page title leaves the window's own title in place.
        self.fixture.scenario(console_title="\u3000 \t", page_scripts={"console": REPORT_SIZE})

    def test_opens_centred_at_its_size_with_the_product_name_in_every_language(self):
        screen_width, screen_height = desktop.screen_size()
        for language in ("zh_TW", "en_US", None):
            with self.subTest(language=language):
                since = self.fixture.now()
                with start_app(language=language, name=f"corvella-{language}") as app:
                    window = main_window(app)
                    report = self.fixture.wait_for_report("size", since, timeout=40)
                    self.assertEqual((report["data"]["w"], report["data"]["h"]), INNER_SIZE)
                    self.assertEqual(desktop.title(window), "Corvella")
                    g = desktop.geometry(window)
                    # Centred: the window manager's frame may shift it by a few points.
                    self.assertLessEqual(abs(g.x + g.width / 2 - screen_width / 2), 16, g)
                    self.assertLessEqual(abs(g.y + g.height / 2 - screen_height / 2), 40, g)

    def test_cannot_be_made_smaller_than_its_minimum(self):
        since = self.fixture.now()
        with start_app(language="en_US") as app:
            window = main_window(app)
            self.fixture.wait_for_report("size", since, timeout=40)
            desktop.resize(window, 1300, 800)
            self.fixture.wait_for_report("resize", since, timeout=10)
            desktop.resize(window, 600, 400)

            def settled():
                sizes = [r["data"] for r in self.fixture.reports(since) if r["name"] == "resize"]
                return sizes[-1] if sizes and (sizes[-1]["w"], sizes[-1]["h"]) != (1300, 800) else None

            smallest = wait_until(settled, 10, "the resize to reach the page")
            self.assertGreaterEqual(smallest["w"], MIN_INNER_SIZE[0])
            self.assertGreaterEqual(smallest["h"], MIN_INNER_SIZE[1])
            self.assertTrue(app.running())

    def test_comes_back_in_the_state_it_was_quit_in(self):
        for state in desktop.SAVED_STATES:
            with self.subTest(state), tempfile.TemporaryDirectory() as config:
                # A config folder of its own: the geometry saved here must reach no other test.
                env = {"XDG_CONFIG_HOME": config}
                since = self.fixture.now()
                with start_app(language="en_US", env=env, name=f"corvella-{state}") as app:
                    window = main_window(app)
                    self.fixture.wait_for_report("size", since, timeout=40)
                    desktop.enter_state(window, state)
                    width = desktop.geometry(window).width

                    def in_state_on_the_page():
                        sizes = [r["data"] for r in self.fixture.reports(since) if r["name"] == "resize"]
                        return sizes[-1] if sizes and sizes[-1]["w"] == width else None

                    left = wait_until(in_state_on_the_page, 10, f"the {state} size on the page")
                    self.assertGreater(left["w"], INNER_SIZE[0])
                    self.assertGreater(left["h"], INNER_SIZE[1])
                    # Quit as the user does: close the only window.
                    desktop.close(window)
                    app.wait_for_clean_end(20)

                since = self.fixture.now()
                with start_app(language="en_US", env=env, name=f"corvella-{state}-relaunched") as app:
                    window = main_window(app)
                    report = self.fixture.wait_for_report("size", since, timeout=40)
                    self.assertTrue(desktop.in_state(window, state))
                    self.assertEqual(report["data"], left)

    def test_comes_back_as_large_as_it_was_left_and_where_if_the_desktop_tells(self):
        with tempfile.TemporaryDirectory() as config:
            env = {"XDG_CONFIG_HOME": config}
            since = self.fixture.now()
            with start_app(language="en_US", env=env, name="before") as app:
                window = main_window(app)
                # As the other tests do: the user moves a window that has settled on
                # its page, not one the compositor is still placing.
                self.fixture.wait_for_report("size", since, timeout=40)
                desktop.resize(window, 1300, 800)
                desktop.move(window, 60, 40)
                wait_until(lambda: (desktop.geometry(window).width, desktop.geometry(window).height)
                           == (1300, 800) and desktop.geometry(window).x < 200, 10, "the move and resize")
                left = desktop.geometry(window)
                desktop.close(window)
                app.wait_for_clean_end(20)
            # Under Wayland the program never learns where its window is: it saves no
            # position rather than a wrong one.
            with open(os.path.join(config, IDENTIFIER, ".window-state.json"), encoding="utf-8") as file:
                saved = json.load(file)["main"]
            self.assertEqual(("x" in saved, "y" in saved), (desktop.REPORTS_POSITIONS,) * 2, saved)

            with start_app(language="en_US", env=env, name="after") as app:
                window = main_window(app)
                if desktop.REPORTS_POSITIONS:
                    wait_until(lambda: desktop.geometry(window) == left, 10, f"the geometry {left}")
                else:
                    wait_until(lambda: (desktop.geometry(window).width, desktop.geometry(window).height)
                               == (left.width, left.height), 10, f"the size of {left}")

    def test_quit_maximized_or_in_full_screen_it_keeps_the_size_it_returns_to(self):
        state = desktop.SAVED_STATES[0]
        with tempfile.TemporaryDirectory() as config:
            env = {"XDG_CONFIG_HOME": config}
            since = self.fixture.now()
            with start_app(language="en_US", env=env, name=f"corvella-{state}-size") as app:
                window = main_window(app)
                self.fixture.wait_for_report("size", since, timeout=40)
                normal = desktop.geometry(window)
                desktop.enter_state(window, state)
                wait_until(lambda: desktop.in_state(window, state)
                           and desktop.geometry(window).width > normal.width, 10, f"the {state} window")
                desktop.close(window)
                app.wait_for_clean_end(20)
            with open(os.path.join(config, IDENTIFIER, ".window-state.json"), encoding="utf-8") as file:
                saved = json.load(file)["main"]
        self.assertTrue(saved[state], saved)
        self.assertEqual((saved["width"], saved["height"]), (normal.width, normal.height), saved)

    def test_zoom_keys_zoom_the_page_in_out_and_back_within_bounds(self):
        # Each step: the keys typed, then the zoom the page is shown at.
        steps = [(["ctrl+plus", "ctrl+equal"], 1.2), (["ctrl+minus"], 1.1), (["ctrl+0"], 1.0),
                 (["ctrl+minus"] * 8, 0.3), (["ctrl+KP_Add"], 0.4), (["ctrl+underscore"], 0.3)]
        self.fixture.scenario(page_scripts={"console": SCRIPT})
        page = RemotePage(self.fixture)
        since = self.fixture.now()
        with start_app(language="en_US") as app:
            window = main_window(app)
            # The page takes commands sent once it has loaded.
            self.fixture.wait_for_report("page-main", since, timeout=40)
            normal = page.run("innerWidth")["value"]
            for keys, zoom in steps:
                with self.subTest(keys=keys):
                    desktop.key(window, *keys)
                    # The page's width in CSS pixels shrinks as the zoom grows.
                    wait_until(lambda: abs(page.run("innerWidth")["value"] - normal / zoom) <= 2, 10,
                               f"the page at {zoom:.0%}")

    def test_title_follows_page_titles_and_ignores_blank_ones(self):
        # WebKit itself strips and collapses the white space of document titles;
        # keeping a title untrimmed is checked by the unit tests.
        since = self.fixture.now()
        self.fixture.scenario(page_scripts={"console": (
            'document.title = "  Orders  "; fixtureReport("titled", {});'
            'setTimeout(() => { document.title = " \\u3000\\t"; fixtureReport("blanked", {}); }, 1500);'
        )})
        with start_app(language="en_US") as app:
            window = desktop.wait_for_window(pid=app.pid, timeout=40)
            self.fixture.wait_for_report("titled", since, timeout=40)
            wait_until(lambda: desktop.title(window) == "Orders", 10, "the page title on the window")
            self.fixture.wait_for_report("blanked", since, timeout=10)
            time.sleep(0.5)  # the title signal comes right after the page's change
            self.assertEqual(desktop.title(window), "Orders")


if __name__ == "__main__":
    unittest.main()
