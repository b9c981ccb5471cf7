#!/usr/bin/python3
"""The application menu on the real window: read and used through AT-SPI as a screen
reader would, and through its keys. In traditional Chinese the program's own items and
submenu titles are Chinese while the standard items keep their English titles; Ctrl+R
reloads the main window, Ctrl+Shift+H loads the console root as a new history entry,
Ctrl+[ and Ctrl+] move back and forward, and all of them still act on the main window
alone while a pop-up has the focus; About shows the product name and version; the
editing items copy and paste within a page's input; the window items minimize, zoom,
go full screen, hide and close."""

import json
import unittest

from corvella_e2e import a11y, x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.remote_page import SCRIPT, RemotePage
from corvella_e2e.waits import wait_until

from shell_pages import CONSOLE, main_window

# Reports every page shown with the window it is in ("main", or "popup" for a page with
# an opener), its address, the history's length and how the page was reached:
# "navigate", "reload" or "back_forward" (a page restored from the back-forward cache
# keeps its first load's type, so it counts as "back_forward" here). The main window's
# first visit of the console root moves on to "/?start", so that back and forward have
# two distinct pages to go between. Pop-up pages carry a title of their own, which
# their window takes.
POPUP_TITLE = "Corvella pop-up"
HISTORY_SCRIPT = """
addEventListener("pageshow", (event) => fixtureReport("page", {
  where: window.opener ? "popup" : "main",
  href: location.href,
  length: history.length,
  type: event.persisted ? "back_forward" : performance.getEntriesByType("navigation")[0].type,
}));
if (window.opener) {
  document.title = %s;
} else if (!sessionStorage.getItem("started")) {
  sessionStorage.setItem("started", "1");
  location.assign("/?start");
}
""" % json.dumps(POPUP_TITLE)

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

# The navigation items, as keys and then as menu items, from the main window's start
# page: (keys or "menu:" and the item's name, the page the main window shows next, the
# history entries it has gained, how the page was reached).
NAVIGATION_STEPS = [
    ("ctrl+r", START, 0, "reload"),
    # A full navigation: the history gains an entry.
    ("ctrl+shift+h", CONSOLE, 1, "navigate"),
    ("ctrl+bracketleft", START, 1, "back_forward"),
    ("ctrl+bracketright", CONSOLE, 1, "back_forward"),
    ("menu:返回", START, 1, "back_forward"),
    ("menu:前進", CONSOLE, 1, "back_forward"),
    ("menu:重新載入", CONSOLE, 1, "reload"),
    ("menu:返回", START, 1, "back_forward"),
    # Going home from "/?start" drops the forward entry it replaces, so the length stays.
    ("menu:返回首頁", CONSOLE, 1, "navigate"),
]


def menus(pid):
    """The menu bar as [(submenu title, [item names, "---" for a separator])]."""
    bar = a11y.wait_for_node(pid=pid, role="menu bar", timeout=40)
    read = []
    for submenu in bar:
        items = ["---" if item.getRoleName() == "separator" else item.name for item in submenu]
        read.append((submenu.name, items))
    return read


def press_item(app, name, window=None):
    """Activates the menu item named `name` (in the menu bar of the window titled
    `window`, when given) through its accessible action."""
    a11y.wait_and_press(pid=app.pid, window=window, role="menu item", name=name)


class MenuTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()

    def page_shown(self, since, where="main", href=None, timeout=20):
        """The first page that the window `where` showed after `since` (at `href`, when
        given), as HISTORY_SCRIPT reports it."""
        return wait_until(
            lambda: next((r["data"] for r in self.fixture.reports(since)
                          if r["name"] == "page" and r["data"]["where"] == where
                          and href in (None, r["data"]["href"])), None),
            timeout, f"a page in the {where} window" + (f" at {href}" if href else ""))

    def navigate_main(self, app, window, menu_window=None):
        """Runs NAVIGATION_STEPS with `window` focused (menu items taken from the menu
        bar of the window titled `menu_window`, when given) and checks that the main
        window, on its start page, moves as each step says."""
        entries = self.page_shown(0.0, href=START, timeout=40)["length"]
        for action, href, added, kind in NAVIGATION_STEPS:
            since = self.fixture.now()
            if action.startswith("menu:"):
                x11.focus(window)
                press_item(app, action[len("menu:"):], window=menu_window)
            else:
                x11.key(window, action)
            page = self.page_shown(since)
            self.assertEqual((page["href"], page["length"], page["type"]), (href, entries + added, kind), action)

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
        with start_app(language="zh_TW") as app:
            self.navigate_main(app, main_window(app))
            self.assertTrue(app.running())

    def test_with_a_pop_up_focused_the_navigation_items_still_act_on_the_main_window(self):
        self.fixture.scenario(page_scripts={"console": HISTORY_SCRIPT + ";\n" + SCRIPT})
        page = RemotePage(self.fixture)
        with start_app(language="zh_TW") as app:
            main_window(app)
            # The console's first page moves on at once: commands go to the one it moves to.
            self.page_shown(0.0, href=START, timeout=40)
            since = self.fixture.now()
            self.assertTrue(page.run('window.open("/?popup-1") !== null')["value"], "the pop-up opened")
            self.page_shown(since, "popup", CONSOLE + "?popup-1")
            popup = x11.wait_for_window(pid=app.pid, role="popup-1")
            wait_until(lambda: x11.title(popup) == POPUP_TITLE, 10, "the pop-up's title")
            # The pop-up in the middle of a history of its own, so that a step that
            # reached it would show: reloading or going home makes a new page, going
            # back or forward shows another one.
            for address in ("/?popup-2", "/?popup-3"):
                since = self.fixture.now()
                page.navigate(address, where="popup")
                self.page_shown(since, "popup", CONSOLE + address[1:])
            since = self.fixture.now()
            page.run("null", where="popup", after="history.back()")
            self.page_shown(since, "popup", CONSOLE + "?popup-2")
            ready_at = self.fixture.now()
            ready = page.run("history.length", where="popup")
            self.assertEqual((ready["href"], ready["value"]), (CONSOLE + "?popup-2", 3))

            self.navigate_main(app, popup, menu_window=POPUP_TITLE)

            # The same page, where it was, and it showed no other.
            after = page.run("history.length", where="popup")
            self.assertEqual((after["instance"], after["href"], after["value"]),
                             (ready["instance"], ready["href"], ready["value"]))
            self.assertEqual([r["data"] for r in self.fixture.reports(ready_at)
                              if r["name"] == "page" and r["data"]["where"] == "popup"], [])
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
            self.assertEqual(app.wait(20), 0)

    def test_close_window_closes_the_last_window_and_the_program_ends(self):
        with start_app(language="en_US") as app:
            main_window(app)
            press_item(app, "Close Window")
            self.assertEqual(app.wait(20), 0)


if __name__ == "__main__":
    unittest.main()
