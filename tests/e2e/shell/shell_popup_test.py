#!/usr/bin/python3
"""New windows that console pages ask for, through the real webview: which become
pop-up windows of the program (labelled "popup-1", "popup-2", ... as X11 window
roles), which go to the system's handler (the recording xdg-open) and which are
refused; where pop-ups open and how large; what a pop-up's page shares with the main
window and what it may not do."""

import json
import unittest

from corvella_e2e import opener, window_state, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

CONSOLE = "https://corvella.test/"
START_S = 40
PAGES = ("console", "login", "links")
ACL = "Command {} not allowed by ACL"
CREDENTIAL_COMMANDS = ("credentials_load", "credentials_save", "credentials_clear")

# Opens a window and keeps it in `popups`; answers "opened" or "denied" (window.open
# gives null for a refused window).
OPEN = """
(() => {
  window.popups = window.popups || [];
  const w = window.open(%s);
  window.popups.push(w);
  return w === null ? "denied" : "opened";
})()
"""

# The page as the pop-up test reads it.
DESCRIBE = """
({href: location.href, title: document.title, width: innerWidth, height: innerHeight,
  shell: window.__CORVELLA_SHELL__ && {version: __CORVELLA_SHELL__.version,
    platform: __CORVELLA_SHELL__.platform, remote: __CORVELLA_SHELL__.remote,
    launch: __CORVELLA_SHELL__.launch}})
"""

# How each saved-login call ends, through a given bridge object.
CALL_ALL = """
(async () => {
  const results = {};
  for (const name of %s) {
    try {
      results[name] = {ok: true, value: await %s.invoke(name, {})};
    } catch (error) {
      results[name] = {ok: false, error: String(error)};
    }
  }
  return results;
})()
"""


def open_args(*args):
    return ", ".join(json.dumps(arg) for arg in args)


class PopupTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={name: SCRIPT for name in PAGES})
        self.page = RemotePage(self.fixture)

    def start(self):
        started = Fixture.now()
        app = start_app(language="en_US")
        self.fixture.wait_for_report("page-main", started, timeout=START_S)
        return app

    def open(self, *args):
        return self.page.run(OPEN % open_args(*args))["value"]

    def popup_window(self, app, label, timeout=20):
        """The X11 window of the pop-up with this label, once it is shown."""
        return wait_until(lambda: next((w for w in x11.find_windows(pid=app.pid) if x11.role(w) == label), None),
                          timeout, f"the pop-up {label}")

    def popup_page(self, href, since, timeout=20):
        """The report of the pop-up page at `href`."""
        return wait_until(lambda: next((r["data"] for r in self.fixture.reports(since)
                                        if r["name"] == "page-popup" and r["data"]["href"] == href), None),
                          timeout, f"a pop-up page at {href}")

    def close_popup(self, app, window):
        self.page.run("null", where="popup", after="close()")
        wait_until(lambda: window not in x11.find_windows(pid=app.pid), 10, "the pop-up to close")

    def opened_since(self, since):
        return [call["argv"] for call in opener.calls() if call["time"] >= since]

    def test_new_windows_become_pop_ups_only_for_the_console_blobs_and_about_blank(self):
        with self.start() as app:
            since = Fixture.now()
            blob_page = ('URL.createObjectURL(new Blob([`<title>Blob pop-up</title><script>'
                         'fetch("https://corvella.test/report", {method: "POST", body: JSON.stringify('
                         '{name: "blob-popup", data: location.protocol})})</` + `script>`], {type: "text/html"}))')
            opened = self.page.run(OPEN % blob_page)["value"]
            self.assertEqual(opened, "opened")
            self.assertEqual(self.fixture.wait_for_report("blob-popup", since)["data"], "blob:")
            self.page.run("popups.pop().close()")
            wait_until(lambda: len(x11.find_windows(pid=app.pid)) == 1, 10, "the blob pop-up to close")

            self.assertEqual(self.open("about:blank"), "opened")
            self.page.run('popups.at(-1).document.title = "Written by the console"')
            blank = self.popup_window(app, "popup-2")
            wait_until(lambda: x11.title(blank) == "Written by the console", 10, "the pop-up's title")
            self.page.run("popups.pop().close()")

            for refused in ("about:blank#x", "about:srcdoc", "data:text/html,<p>x</p>",
                            "file:///etc/hostname", "corvella://localhost/index.html", "slack://open"):
                self.assertEqual(self.open(refused), "denied", refused)
            for address in ("https://foreign.test/page", "http://corvella.test/",
                            "https://corvella.localhost/", "mailto:support@corvella.test", "tel:+15550100"):
                self.assertEqual(self.open(address), "denied", address)

            # Only the web, mail and telephone addresses went to the system. Each
            # xdg-open is a process of its own and they may record in any order: a
            # last one, seen to arrive, leaves time for any earlier one to show.
            wait_until(lambda: len(self.opened_since(since)) >= 5, 10, "the system's five calls")
            self.assertEqual(self.open("https://foreign.test/marker"), "denied")
            wait_until(lambda: ["https://foreign.test/marker"] in self.opened_since(since), 10, "the marker")
            self.assertEqual(sorted(self.opened_since(since)),
                             [["http://corvella.test/"], ["https://corvella.localhost/"],
                              ["https://foreign.test/marker"], ["https://foreign.test/page"],
                              ["mailto:support@corvella.test"], ["tel:+15550100"]])

            # Refusals use no number: the next pop-up is the third.
            opened_at = Fixture.now()
            self.assertEqual(self.open("/login"), "opened")
            self.popup_page(CONSOLE + "login", opened_at)
            self.popup_window(app, "popup-3")

    def test_pop_ups_open_where_and_as_large_as_asked_and_the_system_places_the_rest(self):
        with self.start() as app:
            main = x11.wait_for_window(pid=app.pid)
            since = Fixture.now()
            self.assertEqual(self.open("/login", "_blank", "left=200,top=150"), "opened")
            window = self.popup_window(app, "popup-1")
            self.popup_page(CONSOLE + "login", since)
            page = wait_until(lambda: (lambda d: d if (d["width"], d["height"]) == (1200, 820) else None)(
                self.page.run(DESCRIBE, where="popup")["value"]), 10, "the pop-up at 1200 x 820")
            self.assertEqual(page["title"], "Sign in")
            g = x11.geometry(window)
            # The window manager's frame lies around the client area.
            self.assertTrue(200 <= g.x <= 216 and 150 <= g.y <= 200, g)
            self.close_popup(app, window)

            since = Fixture.now()
            self.assertEqual(self.open("/login", "_blank", "width=640,height=480"), "opened")
            window = self.popup_window(app, "popup-2")
            self.popup_page(CONSOLE + "login", since)
            wait_until(lambda: (lambda d: (d["width"], d["height"]) == (640, 480))(
                self.page.run(DESCRIBE, where="popup")["value"]), 10, "the pop-up at 640 x 480")
            self.close_popup(app, window)

            # Neither: the window manager places it; the program does not centre it.
            since = Fixture.now()
            self.assertEqual(self.open("/login"), "opened")
            window = self.popup_window(app, "popup-3")
            self.popup_page(CONSOLE + "login", since)
            self.assertTrue(x11.placed_by_program(main), "the main window is centred by the program")
            self.assertFalse(x11.placed_by_program(window))
            self.assertEqual((x11.geometry(window).width, x11.geometry(window).height), (1200, 820 + self.menu_height(main)))

    def menu_height(self, main):
        """The menu bar's height above the main window's page (1440 x 900)."""
        return x11.geometry(main).height - 900

    def test_a_console_pop_up_shares_the_start_script_follows_its_title_and_is_not_saved(self):
        with self.start() as app:
            main = x11.wait_for_window(pid=app.pid)
            in_main = self.page.run(DESCRIBE)["value"]
            since = Fixture.now()
            self.assertEqual(self.open("/login"), "opened")
            window = self.popup_window(app, "popup-1")
            self.popup_page(CONSOLE + "login", since)
            in_popup = self.page.run(DESCRIBE, where="popup")["value"]
            self.assertEqual(in_popup["shell"], in_main["shell"])
            self.assertEqual(in_popup["shell"]["remote"], CONSOLE)
            wait_until(lambda: x11.title(window) == "Sign in", 10, "the pop-up's page title")
            self.page.run('document.title = "Order 17"', where="popup")
            wait_until(lambda: x11.title(window) == "Order 17", 10, "the pop-up's new title")

            x11.close(window)
            wait_until(lambda: window not in x11.find_windows(pid=app.pid), 10, "the pop-up to close")
            x11.close(main)
            app.wait_for_clean_end(20)
        self.assertEqual(list(window_state.saved()), ["main"])

    def test_a_pop_up_cannot_call_commands_and_reaches_the_bridge_only_as_its_opener(self):
        with self.start() as app:
            since = Fixture.now()
            self.page.navigate("/login")
            self.fixture.wait_for_report("page-main", since)
            since = Fixture.now()
            self.assertEqual(self.open("/login"), "opened")
            self.popup_window(app, "popup-1")
            self.popup_page(CONSOLE + "login", since)

            # Its own bridge: refused by the permission table before any command runs.
            own = self.page.run(CALL_ALL % (json.dumps(CREDENTIAL_COMMANDS), "window.__CORVELLA_IPC__"),
                                where="popup")["value"]
            for name in CREDENTIAL_COMMANDS:
                self.assertEqual(own[name], {"ok": False, "error": ACL.format(name)}, name)

            # A same-origin pop-up can script its opener; a call through the opener's
            # bridge is the opener's call, judged by the main window's page.
            through = self.page.run(CALL_ALL % (json.dumps(CREDENTIAL_COMMANDS), "window.opener.__CORVELLA_IPC__"),
                                    where="popup")["value"]
            for name in CREDENTIAL_COMMANDS:
                self.assertNotEqual(through[name].get("error"), ACL.format(name), name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
