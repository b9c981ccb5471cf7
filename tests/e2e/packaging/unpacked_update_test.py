#!/usr/bin/python3
"""The program as its .deb installs it, in a folder that its user cannot write (as
/usr/bin is after a system-wide install): when the service host publishes a newer,
validly signed version, the program finds it, downloads nothing, leaves its executable
as the package put it and offers the download page instead."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "updater"))

import update_release  # noqa: E402 - the update tests' helpers, found through the path above
import updater_case  # noqa: E402
from corvella_e2e import opener  # noqa: E402
from unpacked_root import UnpackedRoot  # noqa: E402

NEXT_VERSION = "1.1.0"


class ReadOnlyInstallTest(updater_case.UpdaterCase):
    def test_offers_the_download_page_instead_of_updating_itself(self):
        folder, manifest, _ = update_release.make_release(NEXT_VERSION)
        self.fixture.scenario(manifest=manifest, packages_dir=folder)
        root = UnpackedRoot(self)
        program = root.program()
        packaged = update_release.read_bytes(program)
        update_release.make_read_only(self, root.path)
        app = self.launch(program, PATH=root.search_path())

        # Nobody asks: the background loop's first check finds the new version.
        shown = self.dialog(timeout=updater_case.FIRST_AUTOMATIC_CHECK + 30)
        self.assertEqual(self.message(shown), updater_case.readonly_notice(NEXT_VERSION))
        self.assertEqual(shown.buttons, ["Open Download Page", "Close"])
        asked = time.time()
        self.answer(shown, "Open Download Page")
        call = opener.wait_for_call(since=asked)
        self.assertEqual(call["argv"], [updater_case.DOWNLOAD_PAGE])

        self.assertEqual(self.requests_for("/packages/"), [])
        self.assertEqual(self.updater_lines(app), [f"[updater] portable-readonly:{NEXT_VERSION}"])
        self.assertEqual(update_release.read_bytes(program), packaged)


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
