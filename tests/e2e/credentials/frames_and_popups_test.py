#!/usr/bin/python3
"""Only the login page's own document in the main window reaches the saved login:
frames inside that page (of its own origin or another) find no bridge, cannot make the
program's relay carry a call and cannot post one themselves; a pop-up showing the login
page is refused by the permission table, and none of their calls changes the item."""

import json
import unittest
import urllib.parse

from corvella_e2e.process import start_app

from credential_pages import (CLEAR, CONSOLE, LOAD, ConsolePages, driven_page,
                              items_in_keyring, put_in_keyring, refused, save, saved_text,
                              secret_in_keyring)

# In a frame: what it can find and what its attempts to call bring back, sent as a
# beacon to the console host (a frame of an opaque origin has no fixtureReport).
FRAME_PROBE = """
(async () => {
  if (window.top === window) return;
  const result = {href: location.href, shell: typeof window.__CORVELLA_SHELL__,
                  bridge: typeof window.__CORVELLA_IPC__};
  // A call handed to a relay the way the page bridge does it: none listens here.
  result.relay_answered = await new Promise(resolve => {
    addEventListener("corvella-ipc-response", () => resolve(true));
    dispatchEvent(new CustomEvent("corvella-ipc-request", {
      detail: JSON.stringify({id: 1, command: "credentials_load", args: {}})}));
    setTimeout(() => resolve(false), 1500);
  });
  // A call posted to the program's scheme, with a guessed secret and the login page's address.
  const forged = "0".repeat(32) + "\\n" + JSON.stringify(
    {address: "https://corvella.test/login", command: "credentials_load", args: {}});
  result.posted = await fetch("corvella-ipc://localhost/", {method: "POST", body: forged})
    .then(response => response.text(), error => "failed");
  try {
    result.parent_bridge = typeof parent.__CORVELLA_IPC__;
  } catch (error) {
    result.parent_bridge = error.name;
  }
  navigator.sendBeacon("https://corvella.test/report",
                       JSON.stringify({name: "frame", data: result}));
})();
"""
# A frame of the page's own origin, and one of an opaque origin (a data: document).
FRAMES = ('<iframe id="same" src="/frame"></iframe>'
          '<iframe id="opaque" src="data:text/html;charset=utf-8,'
          + urllib.parse.quote("<script>" + FRAME_PROBE + "</script>") + '"></iframe>')
POSTED_REFUSAL = json.dumps({"ok": False, "value": "invalid command bridge call"},
                            separators=(",", ":"))
ACL = "Command {} not allowed by ACL"


class FramesAndPopupsTest(unittest.TestCase):
    def setUp(self):
        self.saved = saved_text("13800138000", "kept")
        put_in_keyring(self.saved.encode())
        self.pages = ConsolePages({"/login": driven_page("Sign in", FRAMES)},
                                  page_scripts={"frame": FRAME_PROBE})
        app = start_app()
        self.addCleanup(app.stop)
        self.pages.wait_for_page(CONSOLE, since=0)

    def assert_item_kept(self):
        self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(secret_in_keyring(), self.saved.encode())

    def test_frames_of_the_login_page_cannot_call(self):
        since = self.pages.fixture.now()
        self.pages.go("/login", "https://corvella.test/login")
        reports = {}
        for _ in range(2):
            report = self.pages.fixture.wait_for_report("frame", since=since, timeout=30)
            reports[report["data"]["href"]] = report["data"]
            since = report["time"] + 1e-6
        same = reports.pop("https://corvella.test/frame")
        [opaque] = reports.values()
        for frame in (same, opaque):
            self.assertEqual((frame["shell"], frame["bridge"]), ("undefined", "undefined"))
            self.assertFalse(frame["relay_answered"])
            self.assertIn(frame["posted"], (POSTED_REFUSAL, "failed"))
        # A frame of its own origin may reach its page, and so acts as the page does;
        # one of another origin may not.
        self.assertEqual(same["parent_bridge"], "object")
        self.assertEqual(opaque["parent_bridge"], "SecurityError")
        # The page that holds them may: it is the login page.
        self.assertEqual(self.pages.run(LOAD), {"ok": True, "text": self.saved})
        self.assert_item_kept()


    def test_a_pop_up_showing_the_login_page_is_refused_by_the_permission_table(self):
        self.pages.go("/login", "https://corvella.test/login")
        since = self.pages.fixture.now()
        self.assertIs(self.pages.run('window.open("/login", "_blank") !== null'), True)
        self.pages.wait_for_page("https://corvella.test/login", since, where="popup")
        for command, call in (("credentials_load", LOAD),
                              ("credentials_save", save("13900139000", "valid")),
                              ("credentials_clear", CLEAR)):
            self.assertEqual(self.pages.run(call, where="popup"), refused(ACL.format(command)))
        self.assert_item_kept()


if __name__ == "__main__":
    unittest.main(verbosity=2)
