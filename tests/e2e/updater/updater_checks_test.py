#!/usr/bin/python3
"""Update checks against a manifest of the running version, manual and automatic, and
checks that overlap: an automatic check shows and logs nothing; a manual one says the
program is up to date; checks made while another still waits for the manifest say a
version is downloading at once and ask nothing, and the automatic check ends silently."""

import json
import sys
import time
import unittest

import update_release
from updater_case import DOWNLOADING, LATEST, MANIFEST_PATH, UpdaterCase


class UpdateCheckTest(UpdaterCase):
    def setUp(self):
        super().setUp()
        # A release of the running version: the check finds nothing newer.
        _, self.manifest, _ = update_release.make_release(update_release.RUNNING_VERSION)
        self.fixture.scenario(manifest=self.manifest)
        self.program = update_release.install_program()

    def test_equal_version_automatic_then_manual(self):
        app = self.launch(self.program)
        self.wait_for_automatic_check()
        self.assert_no_dialog()
        self.assertEqual(self.updater_lines(app), [])

        self.check_for_updates()
        shown = self.dialog()
        self.assertEqual(self.message(shown), LATEST)
        self.assertEqual(shown.buttons, ["OK"])
        self.answer(shown, "OK")
        self.assertEqual(self.updater_lines(app), [])
        self.assertEqual(len(self.requests_for(MANIFEST_PATH)), 2)

    def test_checks_while_one_waits_for_the_manifest_ask_nothing(self):
        # The manifest answers only after the loop's first check is due.
        slow = {"status": 200, "body": json.dumps(self.manifest), "delay": 25,
                "content_type": "application/json"}
        self.fixture.scenario(routes={MANIFEST_PATH: slow})
        app = self.launch(self.program)
        started = time.time()
        # Three quick activations: the first asks the host, the others say a version is
        # downloading, one after the other.
        self.check_for_updates(times=3)
        for _ in range(2):
            shown = self.dialog(timeout=10)
            self.assertEqual(self.message(shown), DOWNLOADING)
            self.answer(shown, "OK")

        # The loop's check came meanwhile and ended silently; then the first check's
        # own outcome, also when there is no update.
        shown = self.dialog(timeout=40)
        self.assertEqual(self.message(shown), LATEST)
        self.assertGreater(time.time() - started, 20)
        self.answer(shown, "OK")
        self.assertEqual(len(self.requests_for(MANIFEST_PATH)), 1)
        self.assertEqual(self.updater_lines(app), [])


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
