#!/usr/bin/python3
"""A newer version on the service host: a manual check downloads, verifies and installs
it in place of the running program, which runs on; the restart prompt names it; "Later"
keeps the old process and the next check prompts again without asking the host;
"Restart Now" brings up the new program, whose pages see its version."""

import sys
import time
import unittest

from corvella_e2e import x11

import update_release
from updater_case import MANIFEST_PATH, UpdaterCase, restart_prompt

NEXT_VERSION = "1.1.0"
VERSION_REPORT = "fixtureReport('shell-version', window.__CORVELLA_SHELL__.version);"


class UpdateInstallTest(UpdaterCase):
    def test_install_later_and_restart_into_the_new_version(self):
        folder, manifest, _ = update_release.make_release(NEXT_VERSION)
        self.fixture.scenario(manifest=manifest, packages_dir=folder,
                              page_scripts={"console": VERSION_REPORT})
        program = update_release.install_program()
        new_program = update_release.read_bytes(update_release.executable(update_release.NEXT_BUILD))
        app = self.launch(program)
        first_report = self.fixture.wait_for_report("shell-version", timeout=40)
        self.assertEqual(first_report["data"], update_release.RUNNING_VERSION)

        self.check_for_updates()
        shown = self.dialog(timeout=60)
        x11.screenshot("restart-prompt")
        self.assertEqual(self.message(shown), restart_prompt(NEXT_VERSION))
        self.assertEqual(shown.buttons, ["Restart Now", "Later"])
        self.assertEqual(x11.transient_for(shown.window), self.window)
        self.assertEqual(update_release.read_bytes(program), new_program, "installed in place")
        self.answer(shown, "Later")
        self.assertTrue(app.running())

        asked = time.time()
        self.check_for_updates()
        shown = self.dialog(timeout=10)
        self.assertEqual(self.message(shown), restart_prompt(NEXT_VERSION))
        self.assertEqual(self.requests_for(MANIFEST_PATH, asked), [])
        self.assertEqual(self.requests_for("/packages/", asked), [])

        restarted = time.time()
        shown.press("Restart Now")
        report = self.fixture.wait_for_report("shell-version", since=restarted, timeout=60)
        self.assertEqual(report["data"], NEXT_VERSION)
        x11.wait_for_window(pid=app.pid, role="main", timeout=20)
        x11.screenshot("new-version")
        self.assertEqual(self.updater_lines(app), [])


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
