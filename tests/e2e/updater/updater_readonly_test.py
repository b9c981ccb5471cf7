#!/usr/bin/python3
"""A program in a folder it cannot write (as a system-wide install is): the check
downloads nothing and offers the download page instead, which "Open Download Page"
opens in the browser through xdg-open; the background loop's check shows it too."""

import os
import sys
import time
import unittest

from corvella_e2e import opener

import update_release
from updater_case import DOWNLOAD_PAGE, UpdaterCase, readonly_notice

NEXT_VERSION = "1.1.0"
NOTICE = readonly_notice(NEXT_VERSION)


class ReadOnlyFolderTest(UpdaterCase):
    def test_offers_the_download_page_instead(self):
        folder, manifest, _ = update_release.make_release(NEXT_VERSION)
        self.fixture.scenario(manifest=manifest, packages_dir=folder)
        program = update_release.install_program("read-only-app")
        update_release.make_read_only(self, os.path.dirname(program))
        original = update_release.read_bytes(program)
        app = self.launch(program)

        shown = self.dialog(timeout=45)  # the loop's first check
        self.assertEqual(self.message(shown), NOTICE)
        self.assertEqual(shown.buttons, ["Open Download Page", "Close"])
        asked = time.time()
        self.answer(shown, "Open Download Page")
        call = opener.wait_for_call(since=asked)
        self.assertEqual(call["argv"], [DOWNLOAD_PAGE])

        self.check_for_updates()
        shown = self.dialog(timeout=20)
        self.assertEqual(self.message(shown), NOTICE)
        self.answer(shown, "Close")

        self.assertEqual(self.requests_for("/packages/"), [])
        self.assertEqual(self.updater_lines(app),
                         [f"[updater] portable-readonly:{NEXT_VERSION}"] * 2)
        self.assertEqual(update_release.read_bytes(program), original)
        self.assertEqual(os.listdir(os.path.dirname(program)), ["corvella"])


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
