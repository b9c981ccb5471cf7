#!/usr/bin/python3
"""Saved-login calls from a page that the window is leaving. A webview reports a
navigation's address as soon as the navigation starts, while the page it leaves still
runs; the bridge judges each call by the document that made it and refuses one whose
document is no longer the one the webview shows. Each call is judged here by when the
page made it: before or after the navigation was asked for, and, for a navigation the
page starts itself, before or after the new page was requested from the server.

A navigation that a page starts itself (location.assign) stops that page's requests as
soon as the webview switches: WebKit fails its calls from then on ("Load failed") before
they reach the program, so that test shows only that no call gets the login and that
calls made before leaving do reach the program. A navigation that starts on the
program's side (the navigation probe), and whose allowing answer is carried out a
second late, lets the leaving page's calls through meanwhile: those the program itself
must refuse as stale."""

import json
import unittest
from collections import Counter

from corvella_e2e import navigation_probe
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

from credential_pages import (NOT_LOGIN_PAGE, items_in_keyring, put_in_keyring, saved_text,
                              secret_in_keyring)

SAVED = saved_text("13800138000", "never handed out")
STALE_PAGE = ("Command credentials_load refused: the calling page is no longer the window's "
              "current page")
ENGINE_REFUSED = "command bridge failure: TypeError: Load failed"
CONSOLE = "https://corvella.test/"
SLOW_PAGE_S = 5

# The racing page calls load every 10 ms for CALM_MS, then leaves (LEAVE, given the
# target address), at once makes a burst of calls, and keeps calling every 20 ms until
# it is replaced. Each call reports when it was made ("before" or "after" the page asked to
# leave, and the page's clock) and its answer; "made" says how many calls there were.
# Reports go out as beacons, which WebKit lets a leaving page send.
RACE = """
(() => {
  if (window.top !== window) return;
  let calls = 0, when = "before";
  const unsettled = new Set();
  function report(name, data) {
    navigator.sendBeacon("/report", JSON.stringify({name, data}));
  }
  function call() {
    const n = ++calls, made = Date.now(), phase = when;
    unsettled.add(n);
    function settled(outcome) {
      unsettled.delete(n);
      report("call", {n, when: phase, made, ...outcome});
    }
    __CORVELLA_SHELL__.credentials.load().then(
      value => settled({ok: true, text: JSON.stringify(value)}),
      error => settled({ok: false, error: String(error)}));
  }
  function keep_calling() { call(); setTimeout(keep_calling, when === "before" ? 10 : 20); }
  function leave() {
    when = "after";
    LEAVE(TARGET);
    for (let i = 0; i < 20; i++) call();
  }
  addEventListener("pagehide", () => report("made", {calls, unsettled: [...unsettled]}));
  function start() { keep_calling(); setTimeout(leave, CALM_MS); }
  if (document.readyState === "complete") start(); else addEventListener("load", start);
})();
"""
CALM_MS = 400
BY_THE_PAGE = "address => location.assign(address)"
BY_THE_PROGRAM = "address => " + navigation_probe.load_from_program("address")
# The console root's script when the login page races: enter /login once.
ENTER_LOGIN_ONCE = """
if (window.top === window && !sessionStorage.getItem("entered")) {
  sessionStorage.setItem("entered", "1");
  location.assign("/login");
}
"""


def race(leave, target):
    return (RACE.replace("LEAVE", f"({leave})").replace("TARGET", json.dumps(target))
            .replace("CALM_MS", str(CALM_MS)))


def slow_page(title):
    return {"body": ('<!doctype html><html><head><meta charset="utf-8">'
                     f"<title>{title}</title></head><body></body></html>"),
            "delay": SLOW_PAGE_S}


class NavigationRaceTest(unittest.TestCase):
    def setUp(self):
        put_in_keyring(SAVED.encode())
        self.fixture = Fixture()
        self.fixture.reset()

    def run_race(self, env, **scenario):
        """Runs the program until the racing page is gone and every call that it saw
        answered has reported; returns those calls and the time the race started."""
        self.fixture.scenario(**scenario)
        started = Fixture.now()
        with start_app(env=env):
            made = self.fixture.wait_for_report("made", since=started, timeout=60)["data"]
            answered = set(range(1, made["calls"] + 1)) - set(made["unsettled"])

            def all_reported():
                calls = [r["data"] for r in self.fixture.reports(started) if r["name"] == "call"]
                return calls if answered <= {c["n"] for c in calls} else None

            calls = wait_until(all_reported, 20, f"the reports of {len(answered)} answered calls")
        self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(secret_in_keyring(), SAVED.encode())
        return calls, started

    def assert_answers(self, calls, allowed, required):
        """Every call's answer is in `allowed` for its phase, and each answer in
        `required` (phase to answer) was given at least once."""
        seen = Counter((c["when"], answer(c)) for c in calls)
        for (phase, text), count in sorted(seen.items()):
            self.assertIn(text, allowed[phase], f"{count} call(s) {phase} leaving: {seen}")
        for phase, text in required:
            self.assertGreater(seen[(phase, text)], 0, f"no call {phase} leaving got {text}: {seen}")

    def test_the_console_leaving_for_login_by_itself_never_gets_the_login(self):
        calls, started = self.run_race(
            {}, page_scripts={"console": race(BY_THE_PAGE, "/login")},
            routes={"/login": slow_page("Sign in")})
        login_asked = self.fixture.wait_for_request(r"/login", since=started)
        self.assert_answers(calls, allowed={
            "before": {NOT_LOGIN_PAGE, ENGINE_REFUSED},
            # Made after location.assign but maybe before WebKit took the navigation up:
            # the console may still be the current page then.
            "after": {NOT_LOGIN_PAGE, STALE_PAGE, ENGINE_REFUSED},
        }, required=[("before", NOT_LOGIN_PAGE)])
        # The server saw /login only once the webview had switched to it: calls made
        # later come from a page that the window was leaving.
        while_login_loads = [answer(c) for c in calls if c["made"] / 1000 >= login_asked["time"]]
        self.assertGreaterEqual(len(while_login_loads), 20, "the race ran while /login loaded")
        self.assertLessEqual(set(while_login_loads), {STALE_PAGE, ENGINE_REFUSED})

    def test_the_console_that_the_program_takes_to_login_is_refused_as_stale(self):
        calls, _ = self.run_race(
            navigation_probe.environment(),
            page_scripts={"console": race(BY_THE_PROGRAM, CONSOLE + "login")},
            routes={"/login": slow_page("Sign in")})
        # From the moment it asked, the webview reports /login: the console's calls
        # would pass as the login page's if the program judged them by that address.
        self.assert_answers(calls, allowed={
            "before": {NOT_LOGIN_PAGE, ENGINE_REFUSED},
            "after": {STALE_PAGE, ENGINE_REFUSED},
        }, required=[("before", NOT_LOGIN_PAGE), ("after", STALE_PAGE)])

    def test_the_login_page_that_the_program_takes_away_is_refused_as_stale(self):
        calls, _ = self.run_race(
            navigation_probe.environment(),
            page_scripts={"console": ENTER_LOGIN_ONCE,
                          "login": race(BY_THE_PROGRAM, CONSOLE + "orders")},
            routes={"/orders": slow_page("Orders")})
        # The login page gets the saved login while it is shown, and nothing once the
        # webview has moved on, although its calls still name /login.
        self.assert_answers(calls, allowed={
            "before": {SAVED, ENGINE_REFUSED},
            "after": {STALE_PAGE, ENGINE_REFUSED},
        }, required=[("before", SAVED), ("after", STALE_PAGE)])


def answer(call):
    """A resolved call's JSON text, or a refused call's error text."""
    return call["text"] if call["ok"] else call["error"]


if __name__ == "__main__":
    unittest.main(verbosity=2)
