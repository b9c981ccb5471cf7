#!/usr/bin/python3
"""The application menu on the real window: read and used through AT-SPI as a screen
reader would, and through its keys. In traditional Chinese the program's own items and
submenu titles are Chinese while the standard items keep their English titles; Ctrl+R
reloads the main window, Ctrl+Shift+H loads the console root as a new history entry,
Ctrl+[ and Ctrl+] move back and forward; About shows the product name and version; the
editing items copy and paste within a page's input; the window items minimize, zoom,
go full screen, hide and close; Quit and closing the last window end the program with
exit code 0 and its window state saved."""

import unittest

from corvella_e2e import a11y, window_state, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.waits import wait_until

from shell_pages import CONSOLE, INNER_SIZE, main_window

# Reports every page shown with its address, the history's length and how the page was
# reached: "navigate", "reload" or "back_forward" (a page restored from the back-forward
# cache keeps its first load's type, so it counts as "back_forward" here). The first
# visit of the console root moves on to "/?start", so that back and forward have two
# distinct pages to go between.
HISTORY_SCRIPT = """
addEventListener("pageshow", (event) => fixtureReport("page", {
  href: location.href,
  length: history.length,
  type: event.persisted ? "back_forward" : performance.getEntriesByType("navigation")[0].type,
}));
if (!sessionStorage.getItem("started")) {
  sessionStorage.setItem("started", "1");
  location.assign("/?start");
}
"""

# Two inputs: the first focused with a text in it, the second empty. Once the page
# sees a copy, the focus moves to the second (later, so that the copy itself still
# reads the first one's selection).
INPUTS_SCRIPT = """
const source = document.createElement("input");
source.id = "source";
source.value = "moved text";
const target = document.createElement("input");
target.id = "target";
document.body.append(source, target);
source.focus();
document.addEventListener("copy", () => setTimeout(() => {
  const selected = source.value.slice(source.selectionStart, source.selectionEnd);
  target.focus();
  fixtureReport("copied", {selected: selected});
}, 100));
target.addEventListener("input", () => fixtureReport("pasted", {value: target.value}));
fixtureReport("inputs", {});
"""

START = CONSOLE + "?start"


def menus(pid):
    """The menu bar as [(submenu title, [item names, "---" for a separator])]."""
    bar = a11y.wait_for_node(pid=pid, role="menu bar", timeout=40)
    read = []
    for submenu in bar:
        items = ["---" if item.getRoleName() == "separator" else item.name for item in submenu]
        read.append((submenu.name, items))
    return read


def press_item(app, name):
    """Activates the menu item named `name` through its accessible action."""
    a11y.wait_and_press(pid=app.pid, role="menu item", name=name)


class MenuTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()

    def next_page(self, since):
        """The next page the main window shows after `since`."""
        return self.fixture.wait_for_report("page", since, timeout=20)["data"]

    def test_reads_in_traditional_chinese_with_english_standard_items(self):
        with start_app(language="zh_TW") as app:
            main_window(app)
            self.assertEqual(menus(app.pid), [
                ("Corvella", ["About", "檢查更新\u2026", "---", "Hide", "---", "Quit"]),
                ("編輯", ["Undo", "Redo", "---", "Cut", "Copy", "Paste", "Select All"]),
                ("顯示", ["重新載入", "返回首頁", "---", "返回", "前進", "---", "Toggle Full Screen"]),
                ("視窗", ["Minimize", "Zoom", "---", "Close Window"]),
            ])

    def test_keys_and_items_reload_go_home_back_and_forward_in_the_main_window(self):
        self.fixture.scenario(page_scripts={"console": HISTORY_SCRIPT})
        since = self.fixture.now()
        with start_app(language="zh_TW") as app:
            window = main_window(app)
            first = wait_until(
                lambda: next((r["data"] for r in self.fixture.reports(since)
                              if r["name"] == "page" and r["data"]["href"] == START), None),
                40, "the console's start page")
            entries = first["length"]

            def step(keys, href, length, kind):
                since = self.fixture.now()
                if keys.startswith("menu:"):
                    press_item(app, keys[len("menu:"):])
                else:
                    x11.key(window, keys)
                page = self.next_page(since)
                self.assertEqual((page["href"], page["length"], page["type"]), (href, length, kind), keys)

            step("ctrl+r", START, entries, "reload")
            # A full navigation: the history gains an entry.
            step("ctrl+shift+h", CONSOLE, entries + 1, "navigate")
            step("ctrl+bracketleft", START, entries + 1, "back_forward")
            step("ctrl+bracketright", CONSOLE, entries + 1, "back_forward")
            # The same items clicked in the menu. Going home from "/?start" drops the
            # forward entry it replaces, so the length stays.
            step("menu:返回", START, entries + 1, "back_forward")
            step("menu:前進", CONSOLE, entries + 1, "back_forward")
            step("menu:重新載入", CONSOLE, entries + 1, "reload")
            step("menu:返回", START, entries + 1, "back_forward")
            step("menu:返回首頁", CONSOLE, entries + 1, "navigate")
            self.assertTrue(app.running())

    def test_about_shows_the_product_name_and_version(self):
        with start_app(language="zh_TW") as app:
            window = main_window(app)
            press_item(app, "About")
            # GTK words the dialog's own title and button in the UI language.
            about = a11y.wait_for_dialog(title="關於 Corvella", timeout=20)
            x11.screenshot("about")
            self.assertEqual(about.texts, ["Corvella", "1.0.9"], "the name and version, nothing else")
            self.assertEqual(x11.transient_for(about.window), window)
            x11.close(about.window)
            a11y.wait_for_no_dialog(timeout=10)
            self.assertTrue(app.running())

    def test_copy_and_paste_move_text_within_a_page(self):
        self.fixture.scenario(page_scripts={"console": INPUTS_SCRIPT})
        since = self.fixture.now()
        with start_app(language="en_US") as app:
            main_window(app)
            self.fixture.wait_for_report("inputs", since, timeout=40)
            press_item(app, "Select All")
            press_item(app, "Copy")
            copied = self.fixture.wait_for_report("copied", since, timeout=10)
            self.assertEqual(copied["data"]["selected"], "moved text")
            press_item(app, "Paste")
            pasted = self.fixture.wait_for_report("pasted", since, timeout=10)
            self.assertEqual(pasted["data"]["value"], "moved text")

    def test_window_items_act_on_the_window_and_quit_ends_the_program(self):
        window_state.forget()
        with start_app(language="en_US") as app:
            window = main_window(app)
            press_item(app, "Zoom")
            wait_until(lambda: x11.has_state(window, "MAXIMIZED_VERT"), 10, "the window to maximize")
            press_item(app, "Zoom")
            wait_until(lambda: not x11.has_state(window, "MAXIMIZED_VERT"), 10, "the window to restore")
            press_item(app, "Toggle Full Screen")
            wait_until(lambda: x11.has_state(window, "FULLSCREEN"), 10, "full screen")
            press_item(app, "Toggle Full Screen")
            wait_until(lambda: not x11.has_state(window, "FULLSCREEN"), 10, "full screen to end")
            for item in ("Minimize", "Hide"):
                x11.activate(window)
                wait_until(lambda: not x11.is_minimized(window), 10, "the window to come back")
                press_item(app, item)
                wait_until(lambda: x11.is_minimized(window), 10, f"{item} to minimize the window")
            press_item(app, "Quit")
            app.wait_for_clean_end(20)
        self.assert_main_window_saved()

    def test_close_window_closes_the_last_window_and_the_program_ends(self):
        window_state.forget()
        with start_app(language="en_US") as app:
            main_window(app)
            press_item(app, "Close Window")
            app.wait_for_clean_end(20)
        self.assert_main_window_saved()

    def assert_main_window_saved(self):
        """The main window's state as it ends: its size before zooming, the page's 1440 x 900
        with the menu bar above."""
        saved = window_state.saved()
        self.assertIsNotNone(saved, "no window state written")
        self.assertEqual(list(saved), ["main"])
        main = saved["main"]
        self.assertEqual(main["width"], INNER_SIZE[0], main)
        self.assertGreater(main["height"], INNER_SIZE[1], main)
        self.assertFalse(main["maximized"] or main["fullscreen"], main)


if __name__ == "__main__":
    unittest.main()
