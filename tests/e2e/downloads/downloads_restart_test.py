#!/usr/bin/python3
"""A restart into a newly installed version while a download runs: the program that
goes cancels the transfer and leaves nothing of it in the Downloads folder."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "updater"))

import update_release  # noqa: E402 - found through the path above
from updater_case import UpdaterCase  # noqa: E402

from corvella_e2e.waits import wait_until  # noqa: E402

from downloads_pages import (DOWNLOADS, DownloadPlan, attachment, bytes_on_disk,  # noqa: E402
                            empty_downloads)


class DownloadRestartTest(UpdaterCase):
    def test_a_restart_into_a_new_version_leaves_nothing_of_a_running_transfer(self):
        empty_downloads()
        folder, manifest, _ = update_release.make_release("1.1.0")
        self.fixture.scenario(manifest=manifest, packages_dir=folder)
        plan = DownloadPlan(self.fixture, {
            "/files/endless": attachment("endless.bin", "E" * 200000, trickle=4000),
        })
        self.launch(update_release.install_program())
        plan.start("/files/endless")
        wait_until(bytes_on_disk, 30, "part of the transfer on disk")
        plan.clear()  # the new version's console starts nothing

        self.check_for_updates()
        prompt = self.dialog(timeout=60)
        restarted = time.time()
        prompt.press("Restart Now")
        # The new program loads the console afresh.
        self.fixture.wait_for_request(r"/", since=restarted, timeout=60)
        self.assertEqual(os.listdir(DOWNLOADS), [])


if __name__ == "__main__":
    unittest.main()
