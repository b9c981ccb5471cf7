#!/usr/bin/python3
"""The program as its .deb installs it: unpacked into a throwaway root, started from
there with nothing of the build tree on its path, it shows the boot page and enters the
console as the build tree's program does, in a window that its desktop entry claims;
started by a launcher as the entry asks, its window ends the launcher's busy cursor."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "boot"))

import boot_page  # noqa: E402 - the boot tests' view of the page, found through the path above
from corvella_e2e import x11  # noqa: E402
from corvella_e2e.fixture import Fixture  # noqa: E402
from corvella_e2e.process import Program, environment  # noqa: E402
from corvella_e2e.startup_notification import StartupMonitor  # noqa: E402
from unpacked_root import UnpackedRoot  # noqa: E402

CONSOLE_SCRIPT = 'fixtureReport("console", {href: location.href});'


def window_class(window):
    """The (instance, class) pair of the window's WM_CLASS."""
    output = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], capture_output=True,
                            text=True, timeout=10, check=True).stdout
    return tuple(re.findall(r'"([^"]*)"', output))


class UnpackedPackageTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.root = UnpackedRoot(self)
        self.entry = self.root.entry

    def start(self, **env):
        """The packaged program, started as the desktop entry says, from inside the root."""
        env = environment(PATH=self.root.search_path(), **env)
        return Program([self.root.program()], env=env, cwd=self.root.path,
                       name="corvella-unpacked")

    def test_boots_into_the_console_in_the_window_of_its_desktop_entry(self):
        self.fixture.scenario(mode="down", page_scripts={"console": CONSOLE_SCRIPT})
        with self.start() as app:
            # The embedded boot page, served by the packaged program itself.
            state = boot_page.wait_offline(app.pid)
            self.assertEqual(state.document, self.entry["Name"])
            self.assertEqual(state.status, boot_page.OFFLINE_TEXT["en"])

            window = x11.wait_for_window(pid=app.pid, title=f"^{re.escape(self.entry['Name'])}$")
            x11.screenshot("unpacked-boot-page", window)
            self.assertEqual(window_class(window),
                             (self.entry["StartupWMClass"], self.entry["StartupWMClass"]))

            since = Fixture.now()
            self.fixture.scenario(mode="up")
            boot_page.press(state.retry)
            report = self.fixture.wait_for_report("console", since, timeout=30)
            self.assertEqual(report["data"]["href"], "https://corvella.test/")

    def test_completes_the_startup_notification_that_its_desktop_entry_asks_for(self):
        # With StartupNotify a launcher starts the program with a startup id and shows a
        # busy cursor until the program says, once its first window is up, that the
        # launch is complete.
        self.assertEqual(self.entry["StartupNotify"], "true")
        self.fixture.scenario(mode="down")
        startup_id = f"corvella-e2e-launcher-{os.getpid()}"
        with StartupMonitor() as monitor, self.start(DESKTOP_STARTUP_ID=startup_id) as app:
            x11.wait_for_window(pid=app.pid, role="main")
            monitor.wait_for("remove", ID=startup_id)


if __name__ == "__main__":
    unittest.main(verbosity=2)
