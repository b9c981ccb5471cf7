#!/usr/bin/python3
"""A download from the console as the user meets it: the file lands in ~/Downloads
under the server's name (a taken name gets a counter, a name that tries to leave the
folder does not), the completion notice says where and opens or shows the file, and a
transfer that breaks off leaves nothing behind and says so."""

import os
import time
import unittest
import urllib.parse

from corvella_e2e import opener, x11
from corvella_e2e.file_manager import RecordingFileManager
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from downloads_pages import (DOWNLOADS, DownloadPlan, attachment, empty_downloads, main_window,
                            page_downloading, wait_for_files, wait_for_notice, window_labelled)

REPORT = b"%PDF-1.4 quarterly report\n"


class DownloadNoticesTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        empty_downloads()

    def test_completed_downloads_land_under_free_names_and_their_notice_acts(self):
        plan = DownloadPlan(self.fixture, {
            "/files/report": attachment("report.pdf", REPORT.decode()),
            "/files/climbing": attachment("../../escape.txt", "climbing\n"),
            "/files/absolute": attachment("/etc/x", "absolute\n"),
        })
        report_path = os.path.join(DOWNLOADS, "report.pdf")
        second_path = os.path.join(DOWNLOADS, "report (1).pdf")
        with RecordingFileManager() as file_manager, start_app(language="en_US") as app:
            window = main_window(app)

            plan.start("/files/report")
            notice = wait_for_notice(app, "Download Complete")
            self.assertEqual(notice.texts, ["Download Complete", f"Saved to:\n{report_path}"])
            self.assertEqual(notice.buttons, ["OK", "Open File", "Show in Folder"])
            self.assertEqual(notice.name, "Information", "GTK names the dialog after its kind")
            self.assertEqual(x11.transient_for(notice.window), window)
            self.assertEqual(wait_for_files(["report.pdf"])["report.pdf"], REPORT)
            pressed = time.time()
            notice.press("Open File")
            self.assertEqual(opener.wait_for_call(pressed)["argv"], [report_path])

            # The same name again: a counter before the extension, the first file kept.
            plan.start("/files/report")
            notice = wait_for_notice(app, "Download Complete", [notice.texts[-1]])
            self.assertEqual(notice.texts[-1], f"Saved to:\n{second_path}")
            files = wait_for_files(["report.pdf", "report (1).pdf"])
            self.assertEqual(files, {"report.pdf": REPORT, "report (1).pdf": REPORT})
            pressed = time.time()
            notice.press("Show in Folder")
            call = file_manager.wait_for_call(pressed)
            self.assertEqual(call["method"], "ShowItems")
            self.assertEqual([urllib.parse.unquote(uri) for uri in call["uris"]],
                             ["file://" + second_path])

            # Names that try to leave the folder stay in it; OK does nothing further.
            plan.start("/files/climbing", "/files/absolute")
            answered = [notice.texts[-1]]
            for _ in range(2):
                pressed = time.time()
                notice = wait_for_notice(app, "Download Complete", answered)
                answered.append(notice.texts[-1])
                notice.press("OK")
            files = wait_for_files(["report.pdf", "report (1).pdf", "escape.txt", "x"])
            self.assertEqual((files["escape.txt"], files["x"]), (b"climbing\n", b"absolute\n"))
            self.assertFalse(os.path.exists("/etc/x"))
            # Nothing of theirs anywhere else in the run's folder, home included.
            run_folder = os.path.dirname(os.path.expanduser("~"))
            strays = [os.path.join(folder, name)
                      for folder, _, names in os.walk(run_folder) if folder != DOWNLOADS
                      for name in names if name in ("escape.txt", "x")]
            self.assertEqual(strays, [])
            time.sleep(1)
            self.assertEqual([c for c in opener.calls() if c["time"] >= pressed], [])
            self.assertEqual([c for c in file_manager.calls() if c["time"] >= pressed], [])

    def test_a_transfer_that_breaks_off_leaves_no_file_and_says_so_in_chinese(self):
        plan = DownloadPlan(self.fixture, {
            "/files/broken": attachment("broken.bin", "B" * 200000, stop_after=50000),
        })
        with start_app(language="zh_CN") as app:
            window = main_window(app)
            plan.start("/files/broken")
            notice = wait_for_notice(app, "下载失败")
            self.assertEqual(notice.texts, ["下载失败", "文件没有下载下来，请重试。"])
            self.assertEqual(notice.buttons, ["好"])
            self.assertEqual(notice.name, "警告", "a warning, as GTK names it in Chinese")
            self.assertEqual(x11.transient_for(notice.window), window)
            self.assertEqual(os.listdir(DOWNLOADS), [])
            notice.press("好")

    def test_the_notices_of_a_pop_ups_downloads_belong_to_the_pop_up(self):
        plan = DownloadPlan(self.fixture, {
            "/fixture/popup-page": page_downloading("/files/popup-report", "/files/popup-broken"),
            "/files/popup-report": attachment("from-popup.txt", "from the pop-up\n"),
            "/files/popup-broken": attachment("broken.bin", "B" * 200000, stop_after=50000),
        })
        with start_app(language="en_US") as app:
            main = main_window(app)
            plan.start("popup:/fixture/popup-page")
            popup = window_labelled(app, "popup-1")
            self.assertNotEqual(popup, main)
            answered = []
            for _ in range(2):
                notice = wait_for_notice(app, ("Download Complete", "Download Failed"), answered)
                self.assertEqual(x11.transient_for(notice.window), popup, notice.title)
                answered.append(notice.texts[-1])
                notice.press("OK")
            self.assertEqual(sorted(answered), [
                f"Saved to:\n{os.path.join(DOWNLOADS, 'from-popup.txt')}",
                "The file could not be downloaded. Please try again.",
            ])
            self.assertEqual(wait_for_files(["from-popup.txt"]), {"from-popup.txt": b"from the pop-up\n"})


if __name__ == "__main__":
    unittest.main()
