#!/usr/bin/python3
"""Where a download lands when the Downloads folder is not there to take it, and names
as long as the file system allows."""

import os
import shutil
import stat
import unittest

from corvella_e2e import a11y
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from downloads_pages import (DOWNLOADS, DownloadPlan, attachment, empty_downloads, main_window,
                            wait_for_files, wait_for_notice)

HOME = os.path.expanduser("~")
CONTENT = "placed\n"


class DownloadPlacesTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        empty_downloads()
        self.addCleanup(self.restore_downloads)

    @staticmethod
    def restore_downloads():
        """Puts back the empty Downloads folder the other tests of the run expect."""
        if os.path.isfile(DOWNLOADS):
            os.remove(DOWNLOADS)
        os.makedirs(DOWNLOADS, exist_ok=True)
        empty_downloads()

    def download(self, app, plan, address, title):
        """Has the console download `address` and returns its notice's last text."""
        plan.start(address)
        notice = wait_for_notice(app, title)
        text = notice.texts[-1]
        notice.press("OK")
        a11y.wait_for_no_dialog()
        return text

    def test_a_missing_downloads_folder_is_made_and_one_that_cannot_be_gives_home(self):
        plan = DownloadPlan(self.fixture, {"/files/placed": attachment("placed.txt", CONTENT)})

        shutil.rmtree(DOWNLOADS)
        with start_app(language="en_US") as app:
            main_window(app)
            self.assertEqual(self.download(app, plan, "/files/placed", "Download Complete"),
                             f"Saved to:\n{os.path.join(DOWNLOADS, 'placed.txt')}")
            self.assertEqual(stat.S_IMODE(os.stat(DOWNLOADS).st_mode), 0o700)
            self.assertEqual(wait_for_files(["placed.txt"]), {"placed.txt": CONTENT.encode()})

        # A file where the folder should be: it stays as it is, the download goes home.
        shutil.rmtree(DOWNLOADS)
        with open(DOWNLOADS, "w") as blocker:
            blocker.write("not a folder\n")
        in_home = os.path.join(HOME, "placed.txt")
        self.addCleanup(lambda: os.path.exists(in_home) and os.remove(in_home))
        plan.clear()
        with start_app(language="en_US") as app:
            main_window(app)
            self.assertEqual(self.download(app, plan, "/files/placed", "Download Complete"),
                             f"Saved to:\n{in_home}")
        with open(in_home) as placed, open(DOWNLOADS) as blocker:
            self.assertEqual((placed.read(), blocker.read()), (CONTENT, "not a folder\n"))

    def test_a_name_the_file_system_takes_is_kept_whole_and_a_longer_one_fails_cleanly(self):
        longest = "n" * 246 + ".txt"  # 250 bytes: under the limit of 255
        too_long = "o" * 296 + ".txt"  # 300 bytes
        plan = DownloadPlan(self.fixture, {
            "/files/longest": attachment(longest, CONTENT),
            "/files/too-long": attachment(too_long, CONTENT),
        })
        with start_app(language="en_US") as app:
            main_window(app)
            self.assertEqual(self.download(app, plan, "/files/longest", "Download Complete"),
                             f"Saved to:\n{os.path.join(DOWNLOADS, longest)}")
            self.assertEqual(wait_for_files([longest]), {longest: CONTENT.encode()})

            empty_downloads()
            self.assertEqual(self.download(app, plan, "/files/too-long", "Download Failed"),
                             "The file could not be downloaded. Please try again.")
            self.assertEqual(os.listdir(DOWNLOADS), [])


if __name__ == "__main__":
    unittest.main()
