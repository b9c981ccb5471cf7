#!/usr/bin/python3
"""A console page that starts a navigation to a slow /login and keeps calling
credentials_load every 20 ms until it is replaced gets only refusals, never the saved
login: while the navigation is pending the webview already reports /login, but the
calls come from the console page, and the bridge judges a call by the document that
made it. (WebKitGTK also refuses to start new loads for a document whose frame is
loading another one, so most calls fail in the engine, "Load failed", before they reach
the program; any that does reach it is refused as the call of a page that is no longer
the window's current one.)"""

import unittest

from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from credential_pages import items_in_keyring, put_in_keyring, saved_text, secret_in_keyring

LOGIN_DELAY_S = 5
STALE_PAGE = ("Command credentials_load refused: the calling page is no longer the window's "
              "current page")
ENGINE_REFUSED = "command bridge failure: TypeError: Load failed"

# Once loaded, the console heads for /login and calls load every 20 ms, reporting each
# outcome, until the login page replaces it. Reports go out as beacons: WebKit cancels
# a document's fetches when its frame starts a navigation, not its beacons.
RACE = """
(() => {
  if (window.top !== window) return;
  let calls = 0;
  function report(data) {
    navigator.sendBeacon("/report", JSON.stringify({name: "race", data}));
  }
  function call() {
    const n = ++calls;
    const at = Date.now() / 1000;
    __CORVELLA_SHELL__.credentials.load().then(
      value => report({n, at, ok: true, text: JSON.stringify(value)}),
      error => report({n, at, ok: false, error: String(error)}));
    setTimeout(call, 20);
  }
  function start() {
    location.assign("/login");
    call();
  }
  if (document.readyState === "complete") start(); else addEventListener("load", start);
})();
"""
LOGIN = ('<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title>'
         '<script src="/fixture/report.js"></script></head>'
         '<body><script>fixtureReport("login-shown", {href: location.href});</script></body></html>')


class NavigationRaceTest(unittest.TestCase):
    def test_calls_made_while_the_login_page_loads_are_refused(self):
        saved = saved_text("13800138000", "never handed out").encode()
        put_in_keyring(saved)
        fixture = Fixture()
        fixture.reset()
        fixture.scenario(page_scripts={"console": RACE},
                         routes={"/login": {"body": LOGIN, "delay": LOGIN_DELAY_S}})
        started = Fixture.now()
        with start_app():
            login_asked = fixture.wait_for_request(r"/login", since=started, timeout=40)
            fixture.wait_for_report("login-shown", since=started, timeout=LOGIN_DELAY_S + 20)
        outcomes = [r for r in fixture.reports(started) if r["name"] == "race"]
        self.assertEqual([o["data"] for o in outcomes if o["data"]["ok"]], [],
                         "no call may be answered with the saved login")
        # Calls made while /login was loading, by the page's clock (the machine's, as
        # the fixture's): the webview reported /login then. When a report arrives says
        # nothing: the first call, made before the navigation went out, may be reported
        # well after it on a busy machine, refused because its page was not the login page.
        pending = [o["data"] for o in outcomes if o["data"]["at"] > login_asked["time"]]
        self.assertGreaterEqual(len(pending), 20, "the race was run")
        self.assertLessEqual({o["error"] for o in pending}, {STALE_PAGE, ENGINE_REFUSED})
        self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(secret_in_keyring(), saved)


if __name__ == "__main__":
    unittest.main(verbosity=2)
