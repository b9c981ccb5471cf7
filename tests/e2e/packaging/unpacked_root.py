"""The program as its .deb installs it: the package of the end-to-end build unpacked
into a throwaway root, its desktop entry, and the search path a desktop starts it with."""

import configparser
import glob
import os
import shutil
import subprocess
import tempfile

DEB = os.environ["CORVELLA_E2E_DEB"]


class UnpackedRoot:
    """The .deb unpacked into a fresh folder (`path`), removed when `test` ends; `entry`
    is the [Desktop Entry] group of its one desktop entry."""

    def __init__(self, test):
        self.test = test
        self.path = tempfile.mkdtemp(prefix="corvella-root-")
        test.addCleanup(shutil.rmtree, self.path, ignore_errors=True)
        subprocess.run(["dpkg-deb", "--extract", DEB, self.path], check=True, timeout=60)
        entries = glob.glob(os.path.join(self.path, "usr/share/applications/*.desktop"))
        test.assertEqual(len(entries), 1, entries)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str  # desktop entry keys are case-sensitive
        entry.read(entries[0], encoding="utf-8")
        self.entry = entry["Desktop Entry"]
        self.bin_dir = os.path.join(self.path, "usr/bin")

    def search_path(self):
        """PATH as the desktop hands it to the program: the package's bin folder where
        the system's would be, the desktop's own commands (the harness's recording
        xdg-open) and the system's; nothing of the build tree."""
        desktop_bin = os.path.dirname(shutil.which("xdg-open"))
        return f"{self.bin_dir}:{desktop_bin}:/usr/bin:/bin"

    def program(self):
        """The packaged executable, found as the desktop entry's Exec names it."""
        program = shutil.which(self.entry["Exec"], path=self.search_path())
        self.test.assertEqual(program, os.path.join(self.bin_dir, self.entry["Exec"]))
        return program
