#!/usr/bin/python3
"""The message dialog on a real GTK display, read and answered through AT-SPI: three
dialogs asked for at once appear one at a time, in the order asked for, each answering
with the index of its pressed button; one with a parent is modal to and transient for
the main window, one without stands alone; no labels give the plain "OK" in every
language; closing a dialog without a button answers its last index."""

import sys
import time
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

FAULT_BUILD = "corvella-e2e-faults"
# parent|title|labels, in the order they are asked for (see the fault build's
# dialog requests).
THREE_AT_ONCE = ";".join([
    "main|First|Restart Now,Later",
    "none|Second|",
    "main|Third|OK,Open File,Show in Folder",
])
# How long a dialog that should not be there yet gets to (wrongly) appear.
SETTLE_SECONDS = 1.5


class MessageDialogTest(unittest.TestCase):
    def setUp(self):
        Fixture().reset()

    def only_dialog(self, title):
        """The dialog titled `title` once it shows, after checking that it stays the only
        one of the program on screen."""
        dialog = a11y.wait_for_dialog(title=title, timeout=30)
        time.sleep(SETTLE_SECONDS)
        self.assertEqual([shown.title for shown in a11y.find_dialogs()], [title])
        return dialog

    def answer(self, app, title):
        """Waits for the program to report the answer of dialog `title`."""
        app.wait_for_output(f"DIALOG {title}=", timeout=10)
        lines = [line for line in app.stdout().splitlines() if line.startswith("DIALOG ")]
        return lines[-1]

    def test_dialogs_asked_for_at_once_appear_one_at_a_time_in_order(self):
        env = {"CORVELLA_TEST_DIALOGS": THREE_AT_ONCE}
        with start_app(language="zh_TW", target=FAULT_BUILD, env=env, name="dialogs") as app:
            main = x11.wait_for_window(pid=app.pid, role="main", timeout=40)

            first = self.only_dialog("First")
            x11.screenshot("first-dialog")
            self.assertEqual(first.texts, ["First", "Message of First"])
            self.assertEqual(first.buttons, ["Restart Now", "Later"])
            self.assertEqual(x11.transient_for(first.window), main)
            self.assertTrue(first.is_modal())
            self.assertNotIn("DIALOG ", app.stdout(), "nobody answered yet")
            first.press("Later")
            self.assertEqual(self.answer(app, "First"), "DIALOG First=1")

            second = self.only_dialog("Second")
            self.assertEqual(second.buttons, ["OK"], "the plain OK, also in Chinese")
            self.assertIsNone(x11.transient_for(second.window), "no parent: it stands alone")
            self.assertFalse(second.is_modal())
            second.press("OK")
            self.assertEqual(self.answer(app, "Second"), "DIALOG Second=0")

            third = self.only_dialog("Third")
            self.assertEqual(third.buttons, ["OK", "Open File", "Show in Folder"])
            self.assertEqual(x11.transient_for(third.window), main)
            x11.close(third.window)
            self.assertEqual(self.answer(app, "Third"), "DIALOG Third=2")

            a11y.wait_for_no_dialog(timeout=10)
            self.assertTrue(app.running())


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
