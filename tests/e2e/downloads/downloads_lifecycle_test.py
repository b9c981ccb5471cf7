#!/usr/bin/python3
"""Downloads that outlive what started them: a pop-up closed while its downloads run
still ends in their notices, standing free, and the program that ends mid-transfer
leaves nothing of the transfer behind."""

import os
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

from downloads_pages import (DOWNLOADS, DownloadPlan, attachment, bytes_on_disk, empty_downloads,
                            main_window, page_downloading, wait_for_files, wait_for_notice,
                            window_labelled)

BODY = "S" * 200000
FAILED_TEXT = "The file could not be downloaded. Please try again."


def wait_for_names(names, timeout=30):
    """Waits until the Downloads folder holds at least these names (a running
    download's reserved name is there from its start)."""
    return wait_until(lambda: set(names) <= set(os.listdir(DOWNLOADS)), timeout,
                      f"{sorted(names)} in the Downloads folder", interval=0.1)


class DownloadLifecycleTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        empty_downloads()

    def answer_notices(self, app, count, parent):
        """Answers the next `count` notices with OK and returns their last texts, sorted;
        each must be attached to `parent` (None: standing free)."""
        answered = []
        for _ in range(count):
            notice = wait_for_notice(app, ("Download Complete", "Download Failed"), answered)
            self.assertEqual(x11.transient_for(notice.window), parent, notice.texts)
            answered.append(notice.texts[-1])
            notice.press("OK")
        a11y.wait_for_no_dialog()
        return sorted(answered)

    def test_a_pop_up_closed_mid_download_still_gets_its_notices_and_frees_the_address(self):
        plan = DownloadPlan(self.fixture, {
            "/fixture/popup-page": page_downloading("/files/slow", "/files/slow-broken"),
            "/files/slow": attachment("slow.bin", BODY, gate="finish"),
            "/files/slow-broken": attachment("broken.bin", BODY, stop_after=50000, gate="finish"),
        })
        with start_app(language="en_US") as app:
            main = main_window(app)
            plan.start("popup:/fixture/popup-page")
            popup = window_labelled(app, "popup-1")
            # Both transfers hold their names and wait midway for the gate.
            wait_for_names(["slow.bin", "broken.bin"])
            x11.close(popup)
            wait_until(lambda: popup not in x11.find_windows(pid=app.pid), 15,
                       "the pop-up to close")
            self.fixture.scenario(open_gates=["finish"])

            self.assertEqual(self.answer_notices(app, 2, parent=None), sorted([
                FAILED_TEXT, f"Saved to:\n{os.path.join(DOWNLOADS, 'slow.bin')}"]))
            self.assertEqual(wait_for_files(["slow.bin"]), {"slow.bin": BODY.encode()})

            # The same addresses again, from the main window: each starts afresh.
            plan.start("/files/slow", "/files/slow-broken")
            self.assertEqual(self.answer_notices(app, 2, parent=main), sorted([
                FAILED_TEXT, f"Saved to:\n{os.path.join(DOWNLOADS, 'slow (1).bin')}"]))
            files = wait_for_files(["slow.bin", "slow (1).bin"])
            self.assertEqual(files, {"slow.bin": BODY.encode(), "slow (1).bin": BODY.encode()})

    def test_a_program_that_ends_mid_transfer_leaves_nothing_of_it(self):
        def quit_from_the_menu(window):
            x11.key(window, "ctrl+q")

        plan = DownloadPlan(self.fixture, {
            "/files/endless": attachment("endless.bin", BODY, trickle=4000),
        })
        for end in (quit_from_the_menu, x11.close):
            with self.subTest(end.__name__):
                empty_downloads()
                with start_app(language="en_US") as app:
                    window = main_window(app)
                    plan.start("/files/endless")
                    # Bytes have arrived: the partial file holds some.
                    wait_until(bytes_on_disk, 20, "part of the transfer on disk")
                    end(window)
                    app.wait_for_clean_end()
                self.assertEqual(os.listdir(DOWNLOADS), [])
                plan.clear()


if __name__ == "__main__":
    unittest.main()
