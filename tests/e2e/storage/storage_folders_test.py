#!/usr/bin/python3
"""What one run leaves in the user's home folder: the window's geometry, the web view's
website data and its HTTP cache, each in the folder named after the application
identifier in the XDG base directory it belongs to ($XDG_CONFIG_HOME, $XDG_DATA_HOME,
$XDG_CACHE_HOME, or their defaults below the home folder), and nothing anywhere else."""

import os
import tempfile
import unittest

from corvella_e2e import x11
from corvella_e2e.fixture import Fixture
from corvella_e2e.process import start_app
from corvella_e2e.window_state import IDENTIFIER

# The console keeps something of each kind a site can keep: a persistent cookie, local
# storage and an IndexedDB database; its pages also pass through the HTTP cache.
CONSOLE_SCRIPT = """
document.cookie = "kept=1; max-age=86400; path=/; secure";
localStorage.setItem("kept", "1");
const opening = indexedDB.open("kept", 1);
opening.onupgradeneeded = () => opening.result.createObjectStore("kept");
opening.onsuccess = () => {
  const store = opening.result.transaction("kept", "readwrite").objectStore("kept");
  store.put("1", "kept").onsuccess = () => fixtureReport("stored", {});
};
"""
# Mesa's shader cache belongs to the graphics driver (every OpenGL program of the user
# shares it); fontconfig's cache is the system's too.
NOT_THE_PROGRAMS = ("mesa_shader_cache", "fontconfig")


def tree(folder):
    """Every path below `folder`, relative to it."""
    found = set()
    for root, dirs, files in os.walk(folder):
        found.update(os.path.relpath(os.path.join(root, name), folder) for name in dirs + files)
    return found


class StorageFoldersTest(unittest.TestCase):
    def setUp(self):
        self.fixture = Fixture()
        self.fixture.reset()
        self.fixture.scenario(mode="up", page_scripts={"console": CONSOLE_SCRIPT})

    def run_once(self, home, env):
        """Starts the program with HOME `home` and `env`, waits for the console to store
        its data, closes the window as a user does; the paths the run added below `home`."""
        before = tree(home)
        since = Fixture.now()
        with start_app(language="en_US", env={"HOME": home, **env}) as app:
            self.fixture.wait_for_report("stored", since, timeout=40)
            x11.close(x11.wait_for_window(pid=app.pid, role="main"))
            app.wait_for_clean_end(30)
        return tree(home) - before

    def test_keeps_its_files_in_the_identifiers_folders_only(self):
        cases = {
            "XDG variables set": lambda home: {
                "XDG_CONFIG_HOME": os.path.join(home, "settings"),
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CACHE_HOME": os.path.join(home, "caches")},
            "XDG variables unset": lambda home: {
                "XDG_CONFIG_HOME": None, "XDG_DATA_HOME": None, "XDG_CACHE_HOME": None},
        }
        for case, variables in cases.items():
            with self.subTest(case), tempfile.TemporaryDirectory(prefix="corvella-home-") as home:
                env = variables(home)
                config = env["XDG_CONFIG_HOME"] or os.path.join(home, ".config")
                data = env["XDG_DATA_HOME"] or os.path.join(home, ".local", "share")
                cache = env["XDG_CACHE_HOME"] or os.path.join(home, ".cache")
                added = self.run_once(home, env)

                ours = [os.path.relpath(os.path.join(base, IDENTIFIER), home)
                        for base in (config, data, cache)]
                theirs = [os.path.relpath(os.path.join(cache, name), home)
                          for name in NOT_THE_PROGRAMS]
                elsewhere = sorted(
                    path for path in added
                    if not any(path == root or path.startswith(root + os.sep)
                               for root in ours + theirs)
                    # the XDG folders themselves, made on the way to ours
                    and not any(root.startswith(path + os.sep) for root in ours))
                self.assertEqual(elsewhere, [])

                self.assertTrue(os.path.isfile(os.path.join(config, IDENTIFIER,
                                                            ".window-state.json")))
                stored = tree(os.path.join(data, IDENTIFIER))
                kinds = {part for path in stored for part in path.split(os.sep)}
                self.assertTrue({"localstorage", "indexeddb"} <= kinds, sorted(stored))
                self.assertIn("WebKitCache", tree(os.path.join(cache, IDENTIFIER)))
                # Cookies stay in memory and end with the program.
                self.assertEqual([path for path in added if "cookie" in path.lower()], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
