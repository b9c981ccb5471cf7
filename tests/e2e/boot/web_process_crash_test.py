#!/usr/bin/python3
"""A web process that crashes does not leave the window frozen: the program reloads the
page in a fresh one, and the boot page carries on (here: shows its offline state again)."""

import os
import signal
import unittest

import boot_page
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until


def web_processes(pid):
    """The process ids of the WebKit web processes that `pid` started."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as stat:
                fields = stat.read().rpartition(")")[2].split()
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                program = cmdline.read().split(b"\0")[0]
        except OSError:  # it ended while we looked
            continue
        if int(fields[1]) == pid and program.endswith(b"WebKitWebProcess"):
            found.add(int(entry))
    return found


class WebProcessCrashTest(unittest.TestCase):
    def test_a_crashed_web_process_is_replaced_and_the_page_reloaded(self):
        fixture = Fixture()
        fixture.reset()
        fixture.scenario(mode="down")
        with start_app(language="en-US") as app:
            boot_page.wait_offline(app.pid)
            crashed = web_processes(app.pid)
            self.assertTrue(crashed, "no web process found")
            # SIGKILL: its JavaScript engine handles SIGSEGV itself.
            for pid in crashed:
                os.kill(pid, signal.SIGKILL)

            wait_until(lambda: web_processes(app.pid) - crashed, boot_page.STARTUP_S,
                       "a fresh web process")
            state = boot_page.wait_offline(app.pid)
            self.assertEqual(state.status, boot_page.OFFLINE_TEXT["en"])
            self.assertTrue(app.running())
            self.assertIn("the web process crashed", app.stderr())


if __name__ == "__main__":
    unittest.main(verbosity=2)
