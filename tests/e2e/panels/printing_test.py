#!/usr/bin/python3
"""A console page's window.print() in the real window: the system's print dialog
opens for the page, printing to a file with the "Print to File" printer writes a PDF
of the page, cancelling prints nothing, and what one print changed in the dialog does
not carry over to the next. The dialog is read and driven through the accessibility
bus; the PDF's text is read with pdftotext."""

import glob
import os
import subprocess
import tempfile
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.environment import artifacts_dir
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

START_S = 40
# The console root's own text (fixture_host.py).
PAGE_TEXT = "Corvella console"


def role_nodes(dialog, role):
    return [n for n in a11y.descendants(dialog.accessible) if a11y.ask(n.getRoleName) == role]


def choose_print_to_file(dialog):
    """Selects the "Print to File" printer in the dialog's printer list."""
    table = role_nodes(dialog, "table")[0]
    cells = list(table)
    index = next(i for i, cell in enumerate(cells) if a11y.ask(lambda: cell.name) == "Print to File")
    rows = table.queryTable()
    rows.addRowSelection(rows.getRowAtIndex(index))
    wait_until(lambda: any(a11y.ask(lambda: n.name) == "File:" for n in role_nodes(dialog, "label")),
               10, "the file printer's options")


def copies_field(dialog):
    """The "Copies" spin button of the dialog's General tab."""
    return next(n for n in role_nodes(dialog, "spin button") if a11y.text(n) in ("1", "2", "3"))


class PrintingTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={"console": SCRIPT})
        self.page = RemotePage(self.fixture)
        # The file printer writes "output.pdf" into the program's working folder: a
        # fresh one per run, kept with the artifacts.
        self.folder = tempfile.mkdtemp(prefix="prints-", dir=artifacts_dir())

    def pdfs(self):
        return sorted(glob.glob(os.path.join(self.folder, "*.pdf")))

    def open_print_dialog(self, app):
        # The last dialog is gone first, so that it cannot be taken for this one.
        a11y.wait_for_no_dialog()
        command = self.page.send('print(); "returned"')
        dialog = a11y.wait_for_dialog(title="Print", timeout=20)
        self.assertEqual(x11.transient_for(dialog.window), x11.find_windows(pid=app.pid, title="^Corvella Console$")[0])
        return command, dialog

    def test_print_opens_the_print_dialog_prints_to_a_file_and_cancels_cleanly(self):
        started = Fixture.now()
        with start_app(language="en_US", cwd=self.folder) as app:
            self.fixture.wait_for_report("page-main", started, timeout=START_S)

            # Cancelled: the page's print() returns and nothing is printed.
            command, dialog = self.open_print_dialog(app)
            choose_print_to_file(dialog)
            dialog.press("Cancel")
            self.assertEqual(self.page.wait(command)["value"], "returned")
            self.assertEqual(self.pdfs(), [])

            # Printed to a file with two copies chosen in the dialog.
            command, dialog = self.open_print_dialog(app)
            choose_print_to_file(dialog)
            copies = copies_field(dialog)
            self.assertEqual(a11y.text(copies), "1")
            copies.queryValue().currentValue = 2
            wait_until(lambda: a11y.text(copies) == "2", 5, "two copies in the dialog")
            dialog.press("Print")
            self.assertEqual(self.page.wait(command, timeout=30)["value"], "returned")
            pdf = wait_until(lambda: self.pdfs(), 20, "the printed PDF")[0]
            text = wait_until(lambda: subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                                                     timeout=20).stdout, 20, "a complete PDF")
            self.assertEqual(text.count(PAGE_TEXT), 2, text)

            # The next print starts from the shared settings, not from the last one's.
            command, dialog = self.open_print_dialog(app)
            self.assertEqual(a11y.text(copies_field(dialog)), "1")
            dialog.press("Cancel")
            self.page.wait(command)
            self.assertEqual(self.pdfs(), [pdf])


if __name__ == "__main__":
    unittest.main(verbosity=2)
