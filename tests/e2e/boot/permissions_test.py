#!/usr/bin/python3
"""Who may call the saved-login commands, each call through the real command bridge:
pages of the console in the main window are admitted (the command's own check then
decides), everything else is refused with the bridge's ACL text."""

import json
import unittest

import boot_page
from corvella_e2e import a11y
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

ADMITTED_IN_MAIN = ["credentials_load", "credentials_save", "credentials_clear"]
NEVER_ADMITTED = ["Credentials_load", "CREDENTIALS_SAVE", "credentials-clear",
                  "credentials_load ", "window_close", "app_exit"]

# Calls every command through the page bridge and reports how each call ended.
PROBE = """
async function probeCommands(report) {
  const names = %s;
  const results = {};
  for (const name of names) {
    try {
      results[name] = {ok: true, value: await window.__CORVELLA_IPC__.invoke(name, {})};
    } catch (error) {
      results[name] = {ok: false, error: String(error)};
    }
  }
  await fixtureReport(report, {href: location.href, results: results});
}
""" % json.dumps(ADMITTED_IN_MAIN + NEVER_ADMITTED)

# The console root (main window): probe, try the console host's other origins (the
# navigation policy hands them to the system), then go to a console page with a query
# and a fragment.
CONSOLE = PROBE + """
const elsewhere = ["http://corvella.test/login", "https://corvella.test:8443/login",
                   "https://sub.corvella.test/login", "/login?next=%2F#top"];
probeCommands("console-root").then(() => {
  elsewhere.forEach((address, i) => setTimeout(() => { location.href = address; }, 400 * i));
});
"""

# /login: with a query in the main window (then on to the links page), without one in
# the pop-up that the links page's same-origin pop-up link opens.
LOGIN = PROBE + """
const inMain = location.search !== "";
probeCommands(inMain ? "main-login" : "popup-login").then(() => {
  if (inMain) location.href = "/links";
});
"""

ACL = "Command {} not allowed by ACL"


class PermissionsTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={"console": CONSOLE, "login": LOGIN})

    def assert_refused(self, results, names):
        for name in names:
            self.assertEqual(results[name], {"ok": False, "error": ACL.format(name)}, name)

    def assert_admitted(self, results, names):
        # Past admission the command's own check answers; never the ACL text.
        for name in names:
            self.assertNotEqual(results[name].get("error"), ACL.format(name), name)

    def press_link(self, pid, link_text):
        a11y.wait_and_press(timeout=15, pid=pid, role="link", name=link_text)

    def test_console_pages_in_main_are_admitted_and_everything_else_refused(self):
        started = Fixture.now()
        with start_app() as app:
            root = self.fixture.wait_for_report("console-root", since=started, timeout=30)
            self.assertEqual(root["data"]["href"], "https://corvella.test/")
            self.assert_admitted(root["data"]["results"], ADMITTED_IN_MAIN)
            self.assert_refused(root["data"]["results"], NEVER_ADMITTED)

            login = self.fixture.wait_for_report("main-login", since=started, timeout=15)
            self.assertEqual(login["data"]["href"], "https://corvella.test/login?next=%2F#top")
            self.assert_admitted(login["data"]["results"], ADMITTED_IN_MAIN)
            self.assert_refused(login["data"]["results"], NEVER_ADMITTED)

            # The console host over http, on another port or a sub-domain never becomes
            # a page of the window (the navigation policy keeps it out), so no page of
            # those origins can call anything; admit_call's unit test covers them too.
            served = [(r["host"], r["port"]) for r in self.fixture.requests(started)]
            self.assertNotIn(8443, [port for _, port in served])
            self.assertNotIn(80, [port for _, port in served])
            self.assertNotIn("sub.corvella.test", [host for host, _ in served])


    def test_a_console_page_in_a_pop_up_may_call_nothing(self):
        started = Fixture.now()
        with start_app() as app:
            self.fixture.wait_for_request(r"/links", since=started, timeout=30)
            pressed = Fixture.now()
            self.press_link(app.pid, "same-origin pop-up")
            # The pop-up is a new web view, maybe a new web process: it may take as
            # long as a start-up on a busy machine.
            self.fixture.wait_for_request(r"/login", since=pressed, timeout=boot_page.STARTUP_S)
            popup = self.fixture.wait_for_report("popup-login", since=started, timeout=15)
            self.assertEqual(popup["data"]["href"], "https://corvella.test/login")
            self.assert_refused(popup["data"]["results"], ADMITTED_IN_MAIN + NEVER_ADMITTED)

if __name__ == "__main__":
    unittest.main(verbosity=2)
