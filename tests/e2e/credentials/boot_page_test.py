#!/usr/bin/python3
"""The boot page passes the permission table (it is the program's own page) but not the
commands' login-page check: a script running in it (the fault build runs one, as a
compromised boot page would) gets "only available on the login page" from every
command, and a valid save stores nothing."""

import json
import unittest

from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from credential_pages import (NOT_LOGIN_PAGE, items_in_keyring, put_in_keyring,
                              secret_in_keyring, saved_text)

FAULT_BUILD = "corvella-e2e-faults"

# Calls the three commands once, in order, and reports how each ended. The boot page's
# policy lets it reach the service host, so the report goes there as a beacon.
PROBE = """
(async () => {
  if (location.protocol !== "corvella:" || window.__credentialsProbe) return;
  window.__credentialsProbe = true;
  const credentials = window.__CORVELLA_SHELL__.credentials;
  const calls = [() => credentials.load(), () => credentials.save("13900139000", "valid"),
                 () => credentials.clear()];
  const results = [];
  for (const call of calls) {
    results.push(await call().then(value => ({ok: true, text: JSON.stringify(value)}),
                                   error => ({ok: false, error: String(error)})));
  }
  navigator.sendBeacon("https://corvella.test/report",
                       JSON.stringify({name: "boot-page", data: {href: location.href, results}}));
})();
"""


class BootPageTest(unittest.TestCase):
    def test_the_boot_page_may_call_but_every_command_refuses_it(self):
        saved = saved_text("13800138000", "kept").encode()
        put_in_keyring(saved)
        fixture = Fixture()
        fixture.reset()
        # The console never answers: the window stays on the boot page.
        fixture.scenario(mode="hang")
        started = Fixture.now()
        env = {"CORVELLA_TEST_FAULT": "boot-page-script", "CORVELLA_TEST_BOOT_PAGE_SCRIPT": PROBE}
        with start_app(target=FAULT_BUILD, env=env):
            report = fixture.wait_for_report("boot-page", since=started, timeout=40)
        self.assertEqual(report["data"]["href"], "corvella://localhost/index.html")
        self.assertEqual(report["data"]["results"],
                         [{"ok": False, "error": NOT_LOGIN_PAGE}] * 3, json.dumps(report))
        self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(secret_in_keyring(), saved)


if __name__ == "__main__":
    unittest.main(verbosity=2)
