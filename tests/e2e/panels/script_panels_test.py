#!/usr/bin/python3
"""A console page's alert(), confirm() and prompt() in the real window: native modal
dialogs over the page's window, with the program's button texts in the UI language,
the page's text alone, and the answers the page gets for each way a dialog ends. Each
call is a command to the page (corvella_e2e.remote_page), answered once the test has
dealt with the dialog through the accessibility bus and the keyboard."""

import subprocess
import unittest

import pyatspi

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

START_S = 40
# alert's only button, then confirm's and prompt's first and second, per UI language.
LABELS = {
    "zh_CN": ("好", "确定", "取消"),
    "zh_TW": ("好", "確定", "取消"),
    "en_US": ("OK", "OK", "Cancel"),
}


def field_of(dialog):
    """The dialog's text field, or None."""
    return next((n for n in a11y.descendants(dialog.accessible) if a11y.ask(n.getRoleName) == "text"), None)


def focused(node):
    return a11y.ask(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), False)


def keys(*names):
    """Keys pressed on the real keyboard: they go to the window that has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=10)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, timeout=10)


class ScriptPanelsTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(page_scripts={name: SCRIPT for name in ("console", "login")})
        self.page = RemotePage(self.fixture)

    def start(self, language):
        started = Fixture.now()
        app = start_app(language=language, name=f"corvella-{language}")
        self.fixture.wait_for_report("page-main", started, timeout=START_S)
        return app

    def ask(self, code, where="main"):
        """Sends a panel call to the page; returns the command id and its dialog, once
        that is up and has the keyboard."""
        # The last dialog is gone first, so that it cannot be taken for this one.
        a11y.wait_for_no_dialog()
        command = self.page.send(code, where)
        dialog = a11y.wait_for_dialog(timeout=20)
        wait_until(lambda: x11.active_window() == dialog.window, 10, "the dialog to take the keyboard")
        return command, dialog

    def answer(self, code, button, where="main"):
        """What the page's call returns when the dialog's `button` is pressed."""
        command, dialog = self.ask(code, where)
        dialog.press(button)
        return self.page.wait(command)["value"]

    def test_button_texts_follow_the_ui_language(self):
        for language, (ok, panel_ok, panel_cancel) in LABELS.items():
            with self.subTest(language=language), self.start(language) as app:
                main = x11.wait_for_window(pid=app.pid)
                command, alert = self.ask('alert("Saved.")')
                # The page's text alone: no address, no origin, no title of its own.
                self.assertEqual((alert.title, alert.texts, alert.buttons), ("", ["Saved."], [ok]))
                self.assertEqual(x11.transient_for(alert.window), main)
                alert.press(ok)
                self.assertIsNone(self.page.wait(command)["value"])

                command, confirm = self.ask('confirm("Delete the order?")')
                # The first button is the default one and sits rightmost.
                self.assertEqual((confirm.texts, confirm.buttons), (["Delete the order?"], [panel_cancel, panel_ok]))
                confirm.press(panel_ok)
                self.assertIs(self.page.wait(command)["value"], True)

                command, prompt = self.ask('prompt("Your name?", "Ada")')
                self.assertEqual((prompt.texts, prompt.buttons), (["Your name?"], [panel_cancel, panel_ok]))
                prompt.press(panel_ok)
                self.assertEqual(self.page.wait(command)["value"], "Ada")

    def test_each_way_a_panel_ends_gives_the_page_its_answer(self):
        with self.start("en_US"):
            self.assertIs(self.answer('confirm("Leave?")', "Cancel"), False)
            command, dialog = self.ask('confirm("Leave?")')
            keys("Escape")
            self.assertIs(self.page.wait(command)["value"], False)
            command, dialog = self.ask('confirm("Leave?")')
            keys("Return")
            self.assertIs(self.page.wait(command)["value"], True)

            # The default text is in the field, which has the focus: typing replaces it.
            command, dialog = self.ask('prompt("Your name?", "Ada")')
            field = field_of(dialog)
            self.assertEqual(a11y.text(field), "Ada")
            self.assertTrue(focused(field))
            keys("ctrl+a", "BackSpace")
            wait_until(lambda: a11y.text(field) == "", 5, "the field to be emptied")
            dialog.press("OK")
            self.assertEqual(self.page.wait(command)["value"], "")

            # Without a default text the field starts empty; Cancel answers null even
            # after typing.
            command, dialog = self.ask('prompt("Your name?")')
            field = field_of(dialog)
            self.assertEqual(a11y.text(field), "")
            self.assertTrue(focused(field))
            type_text("Grace")
            wait_until(lambda: a11y.text(field) == "Grace", 5, "the typed text in the field")
            dialog.press("Cancel")
            self.assertIsNone(self.page.wait(command)["value"])

            # Return in the field answers with the default button.
            command, dialog = self.ask('prompt("Your name?")')
            type_text("Grace")
            wait_until(lambda: a11y.text(field_of(dialog)) == "Grace", 5, "the typed text in the field")
            keys("Return")
            self.assertEqual(self.page.wait(command)["value"], "Grace")

    def test_a_pop_up_gets_the_same_panels_over_its_own_window(self):
        with self.start("zh_CN") as app:
            since = Fixture.now()
            self.assertEqual(self.page.run('window.open("/login") === null')["value"], False)
            self.fixture.wait_for_report("page-popup", since)
            popup = wait_until(lambda: next((w for w in x11.find_windows(pid=app.pid) if x11.role(w) == "popup-1"), None),
                               20, "the pop-up window")
            command, confirm = self.ask('confirm("In the pop-up?")', where="popup")
            self.assertEqual((confirm.texts, confirm.buttons), (["In the pop-up?"], ["取消", "确定"]))
            self.assertEqual(x11.transient_for(confirm.window), popup)
            confirm.press("确定")
            self.assertIs(self.page.wait(command)["value"], True)
            self.assertIsNone(self.answer('alert("x")', "好", where="popup"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
