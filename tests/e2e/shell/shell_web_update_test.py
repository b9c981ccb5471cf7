#!/usr/bin/python3
"""The web-app update detector against the fixture console: a newly published entry
script makes the page stale at the forced first check and refreshes the cached root
page; the next pushState to another path or query then loads as a full page, while
fragment-only changes, pushState without an address and replaceState stay in-page. An
entry that differs only in its query does not count as new."""

import unittest

from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from shell_pages import CONSOLE

# The console page waits for the detector to call it stale, tries the in-page kinds
# of history change, then one that must become a full load.
FOLLOW_THE_DETECTOR = r"""
(() => {
  if (sessionStorage.getItem("phase")) {
    fixtureReport("reloaded", {href: location.href, stale: __CORVELLA_SHELL_WEB_UPDATE__.stale()});
    return;
  }
  sessionStorage.setItem("phase", "watching");
  fixtureReport("loaded", {href: location.href});
  setTimeout(() => fixtureReport("after-first-check",
                                 {stale: __CORVELLA_SHELL_WEB_UPDATE__.stale()}), 8000);
  const poll = setInterval(() => {
    if (!__CORVELLA_SHELL_WEB_UPDATE__.stale()) return;
    clearInterval(poll);
    history.pushState({}, "", "#details");
    const afterFragment = location.href;
    history.pushState({}, "");
    history.pushState({}, "", null);
    const afterNoAddress = location.href;
    history.replaceState({}, "", "/replaced?x=1");
    const afterReplace = location.href;
    fixtureReport("stale", {afterFragment, afterNoAddress, afterReplace});
    setTimeout(() => history.pushState({}, "", "/?page=2"), 300);
  }, 100);
})();
"""


class WebUpdateTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={"console": FOLLOW_THE_DETECTOR})

    def root_requests(self, since):
        return [r for r in self.fixture.requests(since)
                if r["host"] == "corvella.test" and r["path"].split("?")[0] == "/"]

    def test_a_new_entry_makes_the_page_stale_and_the_next_navigation_a_full_load(self):
        since = self.fixture.now()
        with start_app(language="en_US"):
            self.fixture.wait_for_report("loaded", since, timeout=40)
            published = self.fixture.now()
            # Published before the forced check 5 s after the page started.
            self.fixture.scenario(console_hash="feedbeef")
            stale = self.fixture.wait_for_report("stale", since, timeout=20)["data"]
            self.assertEqual(stale["afterFragment"], CONSOLE + "#details")
            self.assertEqual(stale["afterNoAddress"], CONSOLE + "#details")
            self.assertEqual(stale["afterReplace"], CONSOLE + "replaced?x=1")
            # The check and the cache-refreshing request, both for the root page.
            checks = self.root_requests(published)
            self.assertGreaterEqual(len(checks), 2, checks)
            self.assertTrue(all(r["path"] == "/" for r in checks[:2]), checks)

            reloaded = self.fixture.wait_for_report("reloaded", since, timeout=20)["data"]
            self.assertEqual(reloaded, {"href": CONSOLE + "?page=2", "stale": False})
            paths = [r["path"] for r in self.fixture.requests(since)]
            self.assertIn("/?page=2", paths)
            self.assertIn("/assets/index-feedbeef.js", paths)
            self.assertNotIn("/replaced?x=1", paths)

    def test_an_entry_that_differs_only_in_its_query_is_not_new(self):
        since = self.fixture.now()
        with start_app(language="en_US"):
            self.fixture.wait_for_report("loaded", since, timeout=40)
            published = self.fixture.now()
            # The root page now names /assets/index-a1b2c3d4.js?v=2.js: same path.
            self.fixture.scenario(console_hash="a1b2c3d4.js?v=2")
            report = self.fixture.wait_for_report("after-first-check", since, timeout=20)
            self.assertEqual(report["data"], {"stale": False})
            self.assertEqual(len(self.root_requests(published)), 1)


if __name__ == "__main__":
    unittest.main()
