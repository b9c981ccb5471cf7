#!/usr/bin/python3
"""A locked keyring: each command makes the keyring ask the user to unlock it. Refused,
the command rejects with "Couldn't access platform secure storage: ..." and the item
stays; unlocked, the command goes on and answers as usual."""

import os
import subprocess
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.process import start_app

from credential_pages import (CLEAR, CONSOLE, LOAD, ConsolePages, items_in_keyring,
                              lock_keyring, put_in_keyring, refused, save, saved_text)

PROMPT_TITLE = "Unlock Login Keyring"
OUT_OF_REACH = ("Couldn't access platform secure storage: the collection that holds the item "
                "is locked")


class LockedKeyringTest(unittest.TestCase):
    def setUp(self):
        self.pages = ConsolePages()

    def answer_prompt_then_wait(self, call, answer):
        """Sends `call`, answers the keyring's unlock prompt with `answer` (a function of
        the dialog) and returns the page's answer to the call."""
        command = self.pages.remote.send(call)
        prompt = a11y.wait_for_dialog(application="gcr-prompter", title=PROMPT_TITLE,
                                      timeout=30)
        answer(prompt)
        a11y.wait_for_no_dialog(application="gcr-prompter")
        answer_data = self.pages.remote.wait(command, timeout=30)
        self.assertIsNone(answer_data["error"])
        return answer_data["value"]

    @staticmethod
    def refuse(prompt):
        prompt.press("Cancel")

    @staticmethod
    def unlock(prompt):
        # The password field takes only typed keys (it keeps its text in secure
        # memory); it has the focus when the prompt opens.
        x11.activate(prompt.window)
        subprocess.run(["xdotool", "type", "--delay", "20",
                        os.environ["CORVELLA_E2E_KEYRING_PASSWORD"]], check=True, timeout=30)
        prompt.press("Unlock")

    def test_a_refused_unlock_prompt_rejects_and_an_accepted_one_goes_on(self):
        saved = saved_text("13800138000", "locked away")
        put_in_keyring(saved.encode())
        app = start_app()
        self.addCleanup(app.stop)
        self.pages.wait_for_page(CONSOLE, since=0)
        self.pages.go("/login", "https://corvella.test/login")
        lock_keyring()
        for call in (LOAD, save("13900139000", "new"), CLEAR):
            with self.subTest(call=call):
                self.assertEqual(self.answer_prompt_then_wait(call, self.refuse),
                                 refused(OUT_OF_REACH))
                self.assertEqual(items_in_keyring(), 1)
        self.assertEqual(self.answer_prompt_then_wait(LOAD, self.unlock),
                         {"ok": True, "text": saved})


if __name__ == "__main__":
    unittest.main(verbosity=2)
