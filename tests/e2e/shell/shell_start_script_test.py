#!/usr/bin/python3
"""What a console page of the fixture host sees of the start script: the read-only
__CORVELLA_SHELL__ object, the detector's global on the console's own top-level pages
only, the same launch id in every window of a run and a new one in the next run, and
no start script in sub-frames."""

import re
import unittest

from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from shell_pages import CONSOLE

# Runs in the console's root page: everything the page can tell about the globals.
INSPECT_CONSOLE = r"""
(() => {
  const info = window.__CORVELLA_SHELL__;
  const attributes = (name) => {
    const d = Object.getOwnPropertyDescriptor(window, name);
    return d ? [d.enumerable, d.writable, d.configurable] : null;
  };
  const throwsTypeError = (change) => {
    try { change(); return false; } catch (e) { return e instanceof TypeError; }
  };
  const listed = [];
  for (const key in window) if (key.startsWith("__CORVELLA_SHELL")) listed.push(key);
  const report = {
    keys: Object.keys(info),
    credentials: Object.keys(info.credentials),
    frozen: Object.isFrozen(info) && Object.isFrozen(info.credentials),
    shell: attributes("__CORVELLA_SHELL__"),
    update: attributes("__CORVELLA_SHELL_WEB_UPDATE__"),
    ownKeys: Object.keys(window).filter((key) => key.startsWith("__CORVELLA_SHELL")),
    forIn: listed,
    assignThrows: throwsTypeError(() => { "use strict"; window.__CORVELLA_SHELL__ = {}; }),
    deleteThrows: throwsTypeError(() => { "use strict"; delete window.__CORVELLA_SHELL__; }),
    unchanged: window.__CORVELLA_SHELL__ === info,
    version: info.version, platform: info.platform, remote: info.remote, launch: info.launch,
    pushStateTaken: Object.prototype.hasOwnProperty.call(history, "pushState"),
  };
  info.credentials.load().then(
    (value) => fixtureReport("shell", {...report, load: {resolved: true, value}}),
    (error) => fixtureReport("shell", {...report, load: {resolved: false,
                                                         text: String(error && error.message || error)}}));
  if (!sessionStorage.getItem("framesVisited")) {
    sessionStorage.setItem("framesVisited", "1");
    setTimeout(() => location.assign("/frames"), 300);
  }
})();
"""

WHAT_A_DOCUMENT_HAS = (
    '{shell: typeof window.__CORVELLA_SHELL__, update: typeof window.__CORVELLA_SHELL_WEB_UPDATE__,'
    ' top: window.top === window, href: location.href}'
)


class StartScriptTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={
            "console": INSPECT_CONSOLE,
            "frames": f'fixtureReport("frames", {WHAT_A_DOCUMENT_HAS});',
            "frame": f'fixtureReport("frame", {WHAT_A_DOCUMENT_HAS});',
        })

    def run_once(self):
        since = self.fixture.now()
        with start_app(language="en_US") as app:
            shell = self.fixture.wait_for_report("shell", since, timeout=40)["data"]
            frames = self.fixture.wait_for_report("frames", since, timeout=20)["data"]
            frame = self.fixture.wait_for_report("frame", since, timeout=20)["data"]
            return app.pid, shell, frames, frame

    def test_pages_get_the_read_only_object_and_frames_get_nothing(self):
        pid, shell, frames, frame = self.run_once()
        self.assertEqual(shell["keys"], ["version", "platform", "remote", "launch", "credentials"])
        self.assertEqual(shell["credentials"], ["load", "save", "clear"])
        self.assertTrue(shell["frozen"])
        self.assertEqual(shell["shell"], [False, False, False])
        self.assertEqual(shell["update"], [False, False, False])
        self.assertEqual(shell["ownKeys"], [])
        self.assertEqual(shell["forIn"], [])
        self.assertTrue(shell["assignThrows"])
        self.assertTrue(shell["deleteThrows"])
        self.assertTrue(shell["unchanged"])
        self.assertEqual(shell["version"], "1.0.9")
        self.assertEqual(shell["platform"], "linux")
        self.assertEqual(shell["remote"], CONSOLE)
        self.assertTrue(shell["pushStateTaken"])
        self.assertRegex(shell["launch"], r"^[0-9a-f]+-[0-9a-f]+$")
        self.assertEqual(shell["launch"].split("-")[1], format(pid, "x"))
        # The bridge is there: the call gets an answer from the program, not the
        # script's own "desktop bridge unavailable".
        self.assertFalse(shell["load"]["resolved"])
        self.assertNotEqual(shell["load"]["text"], "desktop bridge unavailable")

        # Another console page's main frame gets the script too; its frames do not.
        self.assertEqual(frames, {"shell": "object", "update": "object", "top": True,
                                  "href": CONSOLE + "frames"})
        self.assertEqual(frame["shell"], "undefined")
        self.assertEqual(frame["update"], "undefined")
        self.assertFalse(frame["top"])

        # The next run has a launch id of its own.
        _, next_shell, _, _ = self.run_once()
        self.assertRegex(next_shell["launch"], r"^[0-9a-f]+-[0-9a-f]+$")
        self.assertNotEqual(next_shell["launch"], shell["launch"])


if __name__ == "__main__":
    unittest.main()
