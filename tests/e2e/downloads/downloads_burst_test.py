#!/usr/bin/python3
"""Many downloads at once: notices that end together appear one after another, and
downloads of one name never share a file."""

import os
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from downloads_pages import DOWNLOADS, DownloadPlan, attachment, empty_downloads, main_window, wait_for_files, wait_for_notice


class DownloadBurstTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        empty_downloads()

    def test_three_notices_that_end_together_come_one_after_another(self):
        names = ["alpha.txt", "beta.txt", "gamma.txt"]
        plan = DownloadPlan(self.fixture, {f"/files/{n}": attachment(n, n) for n in names})
        with start_app(language="en_US") as app:
            window = main_window(app)
            plan.start(*(f"/files/{n}" for n in names))
            wait_for_files(names)
            announced = []
            for _ in names:
                # wait_for_notice checks that no second notice is up beside it.
                notice = wait_for_notice(app, "Download Complete", announced)
                self.assertEqual(x11.transient_for(notice.window), window)
                announced.append(notice.texts[-1])
                notice.press("OK")
            self.assertEqual(sorted(announced),
                             [f"Saved to:\n{os.path.join(DOWNLOADS, n)}" for n in names])
            a11y.wait_for_no_dialog()

    def test_fifty_downloads_of_one_name_get_fifty_files(self):
        count = 50
        routes = {f"/files/same/{i}": attachment("same.txt", f"file {i}\n") for i in range(count)}
        plan = DownloadPlan(self.fixture, routes)
        expected_names = ["same.txt"] + [f"same ({n}).txt" for n in range(1, count)]
        with start_app(language="en_US") as app:
            main_window(app)
            plan.start(*routes)
            files = wait_for_files(expected_names, timeout=60)
            self.assertEqual(sorted(files.values()),
                             sorted(f"file {i}\n".encode() for i in range(count)))


if __name__ == "__main__":
    unittest.main()
