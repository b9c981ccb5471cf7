#!/usr/bin/python3
"""The harness itself: every service that later end-to-end tests lean on, checked from
inside run-hermetic with the same tools those tests use."""

import os
import subprocess
import sys
import time
import unittest
import urllib.request

from corvella_e2e import a11y, opener, x11
from corvella_e2e.file_manager import RecordingFileManager
from corvella_e2e.fixture import Fixture, url
from corvella_e2e.process import Program, environment

PROBES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probes")
PYTHON = "/usr/bin/python3"


def curl(*args):
    """curl's exit code and the HTTP status (with the system trust only: no -k)."""
    result = subprocess.run(
        ["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", *args],
        capture_output=True, text=True, timeout=20,
    )
    return result.returncode, result.stdout


def probe(script, *args, name=None):
    return Program([PYTHON, os.path.join(PROBES, script), *args], env=environment(), name=name)


class FixtureHostTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()

    def test_every_fixture_name_and_port_is_trusted_without_exceptions(self):
        for address in (url("/"), url("/login", host="sub.corvella.test"), url("/", port=8443),
                        url("/frame", host="foreign.test"), url("/", scheme="http")):
            with self.subTest(address=address):
                self.assertEqual(curl(address), (0, "200"))
        # OpenSSL through Python's default context reads the same bundle.
        with urllib.request.urlopen(url("/"), timeout=10) as response:
            self.assertIn(b"/assets/index-a1b2c3d4.js", response.read())

    def test_modes_refuse_hang_fail_and_recover(self):
        self.fixture.scenario(mode="down")
        self.assertEqual(curl(url("/"))[0], 7)  # connection refused
        self.fixture.scenario(mode="error")
        self.assertEqual(curl(url("/")), (0, "500"))
        self.fixture.scenario(mode="hang", hang_seconds=20)
        started = time.monotonic()
        self.assertEqual(curl("-m", "2", url("/"))[0], 28)  # timed out, unanswered
        self.assertLess(time.monotonic() - started, 10)
        self.fixture.scenario(mode="up", port_modes={"8443": "down"})
        self.assertEqual(curl(url("/")), (0, "200"))
        self.assertEqual(curl(url("/", port=8443))[0], 7)

    def test_console_update_manifest_routes_and_reports(self):
        since = Fixture.now()
        self.fixture.scenario(console_hash="feedbeef", manifest={"version": "1.0.10"},
                              routes={"/custom": {"status": 201, "body": "made"}})
        with urllib.request.urlopen(url("/"), timeout=10) as response:
            self.assertIn(b'src="/assets/index-feedbeef.js"', response.read())
        self.fixture.scenario(console_entry="/assets/index-feedbeef.js?v=2")
        with urllib.request.urlopen(url("/"), timeout=10) as response:
            self.assertIn(b'src="/assets/index-feedbeef.js?v=2"', response.read())
        with urllib.request.urlopen(url("/api/public/desktop/latest.json"), timeout=10) as response:
            self.assertEqual(response.read(), b'{"version": "1.0.10"}')
        self.assertEqual(curl(url("/custom")), (0, "201"))
        self.assertEqual(curl(url("/status/503")), (0, "503"))
        self.assertEqual(curl(url("/nothing-here")), (0, "404"))
        headers = subprocess.run(["curl", "-sS", "-D", "-", "-o", "/dev/null", url("/download/a%20b.csv")],
                                 capture_output=True, text=True, timeout=20).stdout
        self.assertIn("attachment; filename*=UTF-8''a%20b.csv", headers)
        self.assertEqual(curl("-X", "POST", "-H", "Content-Type: application/json",
                              "--data", '{"name": "probe", "data": [1]}', url("/report", port=8443)),
                         (0, "204"))
        self.assertEqual(self.fixture.wait_for_report("probe", since)["data"], [1])
        # A form post on a kept-alive connection: its body is logged and the next
        # request on the same connection is read whole.
        self.assertEqual(curl("--data", "phone=138&password=x", url("/login"), url("/status/204")),
                         (0, "200204"))
        self.assertEqual(self.fixture.wait_for_request("/login", since)["body"], "phone=138&password=x")
        self.assertEqual(self.fixture.wait_for_request(r"/status/\d+", since)["status"], 503)


class DesktopTest(unittest.TestCase):
    def test_webkit_loads_the_console_over_https_and_the_page_reports(self):
        fixture = Fixture()
        fixture.reset()
        fixture.scenario(page_scripts={
            "console": 'fixtureReport("console", {href: location.href, entry: window.fixtureConsoleEntry});'
        })
        with probe("webkit_page.py", url("/"), name="webkit-probe") as page:
            report = fixture.wait_for_report("console", timeout=40)
            self.assertEqual(report["data"], {"href": "https://corvella.test/", "entry": "a1b2c3d4"})
            page.wait_for_output("loaded https://corvella.test/", timeout=10)
            self.assertNotIn("failed", page.stdout())
            fixture.wait_for_request(r"/assets/index-a1b2c3d4\.js")
            window = x11.wait_for_window(title="^webkit probe$", pid=page.pid)
            x11.wait_until_drawn(window)
            x11.screenshot("webkit-console")

    def test_accessibility_reads_and_presses_web_content(self):
        fixture = Fixture()
        fixture.reset()
        button_page = ('<!doctype html><title>Offline</title><script src="/fixture/report.js"></script>'
                       '<p id="status">You are offline</p>'
                       '<button id="retry" onclick="fixtureReport(\'retry\')">Retry</button>')
        fixture.scenario(routes={"/offline": {"body": button_page}})
        with probe("webkit_page.py", url("/offline"), name="webkit-a11y"):
            paragraph = a11y.wait_for_node(role="paragraph", element_id="status", timeout=40)
            self.assertEqual(a11y.text(paragraph), "You are offline")
            since = Fixture.now()
            a11y.press(a11y.wait_for_node(role="push button", name="Retry"))
            fixture.wait_for_report("retry", since)
            request = fixture.wait_for_request("/offline")
            self.assertIn("WebKit", request["headers"]["user-agent"])

    def test_keyring_stores_and_finds_a_secret_without_a_prompt(self):
        default = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
             "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.ReadAlias", "default"],
            capture_output=True, text=True, timeout=15)
        self.assertEqual(default.stdout.strip(), "(objectpath '/org/freedesktop/secrets/collection/login',)")
        store = subprocess.run(["secret-tool", "store", "--label=Corvella e2e", "service", "corvella-e2e",
                                "account", "13800000000"], input="s3cret", text=True, timeout=15)
        self.assertEqual(store.returncode, 0)
        lookup = subprocess.run(["secret-tool", "lookup", "service", "corvella-e2e", "account", "13800000000"],
                                capture_output=True, text=True, timeout=15)
        self.assertEqual(lookup.stdout, "s3cret")

    def test_accessibility_reads_and_answers_a_gtk_dialog(self):
        with probe("gtk_dialog.py", "Update ready", "Restart now?", "Later", "Restart",
                   name="gtk-dialog") as dialog_program:
            dialog = a11y.wait_for_dialog(title="Update ready", timeout=30)
            self.assertEqual(dialog.name, "Information")
            self.assertEqual(dialog.texts, ["Update ready", "Restart now?"])
            self.assertEqual(dialog.buttons, ["Later", "Restart"])
            dialog.press("Restart")
            self.assertEqual(dialog_program.wait(15), 0)
            self.assertEqual(dialog_program.stdout(), "response: Restart\n")

    def test_window_manager_minimizes_and_restores(self):
        with probe("gtk_dialog.py", "Window probe", "text", "OK", name="gtk-window") as program:
            window = x11.wait_for_window(title="^Window probe$", pid=program.pid)
            self.assertFalse(x11.is_minimized(window))
            x11.minimize(window)
            x11.activate(window)
            a11y.wait_for_dialog(title="Window probe", timeout=10)
            self.assertFalse(x11.is_minimized(window))
            self.assertGreater(x11.geometry(window).width, 0)

    def test_window_search_matches_every_criterion_given(self):
        with probe("gtk_dialog.py", "Search probe", "text", "OK", name="gtk-search") as program:
            window = x11.wait_for_window(title="^Search probe$", pid=program.pid)
            cases = [
                ({"pid": program.pid, "title": "^Search probe$", "role": "harness-probe"}, [window]),
                # Any one criterion the window fails leaves it out.
                ({"pid": program.pid, "title": "^Another title$"}, []),
                ({"pid": os.getpid(), "title": "^Search probe$"}, []),
                ({"pid": program.pid, "role": "main"}, []),
            ]
            for criteria, expected in cases:
                with self.subTest(criteria=criteria):
                    self.assertEqual(x11.find_windows(**criteria), expected)

    def test_xdg_open_is_recorded_and_opens_nothing(self):
        since = time.time()
        subprocess.run(["xdg-open", "https://corvella.test/download?a=1&b=2"], check=True, timeout=10)
        self.assertEqual(opener.wait_for_call(since)["argv"], ["https://corvella.test/download?a=1&b=2"])

    def test_reveal_in_folder_reaches_the_recording_file_manager(self):
        with RecordingFileManager() as file_manager:
            since = time.time()
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1",
                            "--object-path", "/org/freedesktop/FileManager1", "--method",
                            "org.freedesktop.FileManager1.ShowItems", "['file:///tmp/a%20b.csv']", ""],
                           check=True, capture_output=True, timeout=15)
            call = file_manager.wait_for_call(since)
            self.assertEqual((call["method"], call["uris"]), ("ShowItems", ["file:///tmp/a%20b.csv"]))


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
