"""The frame of the update tests: a copy of the program that an update may replace, its
menu's "Check for Updates…" item and its update dialogs, used through AT-SPI."""

import time
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import Program, environment
from corvella_e2e.waits import wait_until


TITLE = "Software Update"
CHECK_FOR_UPDATES = "Check for Updates\u2026"
MANIFEST_PATH = "/api/public/desktop/latest.json"
LATEST = "You are on the latest version (1.0.9)."
DOWNLOADING = "A new version is downloading. You will be asked to restart when it is ready."
FAILED = "Could not check for updates. Please try again later."
DOWNLOAD_PAGE = "https://corvella.test/api/public/desktop"
# The background loop's first check comes 15 s after the main window is set up.
FIRST_AUTOMATIC_CHECK = 15
# How long a dialog that should not be there gets to (wrongly) appear.
SETTLE_SECONDS = 2


def restart_prompt(version):
    return (f"Version {version} has been downloaded and will take effect after a restart.\n\n"
            "Please save anything you are editing first. If you choose Later, the new version "
            "starts next time you open the app.")


def readonly_notice(version):
    return (f"Version {version} is available, but the folder this app is in can't be written "
            "to, so it can't update itself.\n\nMove the app to your Desktop or Downloads "
            "folder, or download the new version from the download page.")


class UpdaterCase(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()

    def launch(self, program, language="en_US", **env):
        """Starts the program copy at `program` (with the environment variables `env` set
        besides the harness's); waits for its window."""
        app = Program([program], env=environment(language, **env), name="corvella")
        self.addCleanup(app.stop)
        self.window = x11.wait_for_window(pid=app.pid, role="main", timeout=40)
        self.pid = app.pid
        return app

    def check_for_updates(self, times=1):
        """Activates the menu's "Check for Updates…" item, `times` times in a row."""
        item = a11y.wait_for_node(pid=self.pid, role="menu item", name=CHECK_FOR_UPDATES,
                                  timeout=30)
        for _ in range(times):
            a11y.press(item)

    def dialog(self, timeout=30):
        """The update dialog once it is on screen."""
        return a11y.wait_for_dialog(title=TITLE, timeout=timeout)

    @staticmethod
    def message(shown):
        """The dialog's message: its texts without the title."""
        return "\n".join(text for text in shown.texts if text != TITLE)

    def answer(self, shown, label):
        """Presses `label` and waits until that dialog has gone (the next one may
        follow at once)."""
        shown.press(label)
        wait_until(lambda: all(d.window != shown.window for d in a11y.find_dialogs()), 10,
                   "the dialog to close", interval=0.25)

    def assert_no_dialog(self, seconds=SETTLE_SECONDS):
        time.sleep(seconds)
        self.assertEqual([d.title for d in a11y.find_dialogs()], [])

    @staticmethod
    def updater_lines(app):
        return [line for line in app.stderr().splitlines() if line.startswith("[updater] ")]

    def requests_for(self, prefix, since=0.0):
        return [r for r in self.fixture.requests(since) if r["path"].startswith(prefix)]

    def wait_for_automatic_check(self, since=0.0):
        """The loop's first check's manifest request, once it came."""
        return self.fixture.wait_for_request(MANIFEST_PATH, since=since,
                                             timeout=FIRST_AUTOMATIC_CHECK + 25)
