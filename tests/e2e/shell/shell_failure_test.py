#!/usr/bin/python3
"""Start-up failures: a build error (no display) ends with exit code 1, a panic on the
context thread with one line on standard error and exit code 101, a panic on the main
thread before the loop with the start-up failure dialog and exit code 101, and a panic
in a runtime task shows that dialog while the program keeps running. The dialog is read
and answered through AT-SPI, in English and simplified Chinese, in both variants; its
first button runs xdg-open with its page, Close runs nothing."""

import time
import unittest

from corvella_e2e import a11y, opener
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app

from shell_pages import main_window

FAULT_BUILD = "corvella-e2e-faults"
DOWNLOAD_PAGE = "https://corvella.test/api/public/desktop"
WEBVIEW2_PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"

GENERIC = {
    "en_US": ("Corvella could not start.\n\n{error}\n\nPlease send us a screenshot, or download it "
              "again from the download page.", ["Open Download Page", "Close"]),
    "zh_CN": ("Corvella没能启动。\n\n{error}\n\n请截图发给我们，或者到下载页重新下载。",
              ["打开下载页", "关闭"]),
}
WEBVIEW2 = {
    "en_US": ("This computer is missing the Microsoft Edge WebView2 Runtime, which Corvella needs "
              "to show its pages.\n\nClick Download WebView2 to install it (free, about 2 minutes), "
              "then open the app again.", ["Download WebView2", "Close"]),
    "zh_CN": ("这台电脑缺少 Microsoft Edge WebView2 运行库，Corvella需要它来显示页面。\n\n点「下载 "
              "WebView2」安装（免费，约 2 分钟），装好后再打开本程序。", ["下载 WebView2", "关闭"]),
}


def startup_lines(app):
    """The program's own start-up lines on standard error."""
    return [line for line in app.stderr().splitlines() if line.startswith("[startup]")]


class StartupFailureTest(unittest.TestCase):
    def setUp(self):
        Fixture().reset()

    def test_a_build_error_without_a_display_ends_with_exit_code_1_and_one_line(self):
        cases = [
            (None, "[startup] cannot open display: (DISPLAY is not set)"),
            # A line break in the error text does not break the report's line.
            (":97\nelsewhere", "[startup] cannot open display: :97\\nelsewhere"),
        ]
        for display, line in cases:
            with self.subTest(display=display):
                with start_app(language="en_US", env={"DISPLAY": display, "WAYLAND_DISPLAY": None},
                               name="no-display") as app:
                    self.assertEqual(app.wait(30), 1)
                    self.assertEqual(startup_lines(app), [line])

    def test_a_panic_while_building_the_context_ends_with_exit_code_101(self):
        with start_app(language="en_US", target=FAULT_BUILD,
                       env={"CORVELLA_TEST_FAULT": "context-thread"}) as app:
            self.assertEqual(app.wait(30), 101)
            self.assertEqual(startup_lines(app), ["[startup] building the application context panicked"])
            self.assertIn("thread 'context' panicked at ", app.stderr())
            self.assertIn("injected fault on the context thread", app.stderr())

    def test_a_panic_on_the_main_thread_in_start_up_shows_the_dialog_and_ends_with_101(self):
        with start_app(language="en_US", target=FAULT_BUILD,
                       env={"CORVELLA_TEST_FAULT": "main-thread"}) as app:
            dialog = a11y.wait_for_dialog(title="Corvella", timeout=30)
            self.assertTrue(dialog.texts[1].endswith(":\ninjected fault on the main thread" +
                                                     GENERIC["en_US"][0].split("{error}")[1]))
            dialog.press("Close")
            # Not SIGABRT from std::terminate: the exit of a panicking main thread.
            self.assertEqual(app.wait(20), 101)
            self.assertIn("thread 'main' panicked at ", app.stderr())

    def test_a_panic_in_a_runtime_task_shows_the_failure_dialog_and_the_program_goes_on(self):
        cases = [
            ("en_US", "injected fault in a runtime task", GENERIC, 0),
            ("zh_CN", "injected fault in a runtime task", GENERIC, 1),
            ("en_US", "CoreWebView2 environment failed", WEBVIEW2, 1),
            ("zh_CN", "0X80070002 WebView2 missing", WEBVIEW2, 0),
        ]
        for language, message, variant, button in cases:
            with self.subTest(language=language, message=message):
                env = {"CORVELLA_TEST_FAULT": "runtime-task", "CORVELLA_TEST_FAULT_MESSAGE": message}
                with start_app(language=language, target=FAULT_BUILD, env=env,
                               name=f"faults-{language}") as app:
                    main_window(app)
                    dialog = a11y.wait_for_dialog(title="Corvella", timeout=30)
                    text, buttons = variant[language]
                    self.assertEqual(dialog.buttons, buttons)
                    self.assertEqual(dialog.texts[0], "Corvella")
                    shown = dialog.texts[1]
                    if variant is GENERIC:
                        before, after = text.split("{error}")
                        self.assertTrue(shown.startswith(before + "panicked at "), shown)
                        self.assertTrue(shown.endswith(":\n" + message + after), repr(shown))
                    else:
                        self.assertEqual(shown, text)
                    pressed = time.time()
                    dialog.press(buttons[button])
                    a11y.wait_for_no_dialog(timeout=10)
                    if button == 0:
                        call = opener.wait_for_call(since=pressed, timeout=10)
                        link = DOWNLOAD_PAGE if variant is GENERIC else WEBVIEW2_PAGE
                        self.assertEqual(call["argv"], [link])
                    else:
                        time.sleep(1)
                        self.assertEqual([c for c in opener.calls() if c["time"] >= pressed], [])
                    self.assertTrue(app.running())
                    main_window(app, timeout=5)


if __name__ == "__main__":
    unittest.main()
