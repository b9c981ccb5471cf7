#!/usr/bin/python3
"""The installation packages that `make package` built: what an operator installs.

Reads build/packages/ (CORVELLA_PACKAGE_DIR) and the identity the build was configured
with (cmake/Identity.cmake, passed in by tests/packaging/CMakeLists.txt). The .deb is
checked with dpkg-deb, desktop-file-validate and lintian, the .rpm with rpm; both must
hold the same files.
"""

import configparser
import gzip
import io
import os
import re
import shutil
import struct
import subprocess
import tarfile
import tempfile
import unittest

ENV = os.environ
PACKAGE_DIR = ENV["CORVELLA_PACKAGE_DIR"]
NAME = ENV["CORVELLA_PACKAGE_NAME"]
VERSION = ENV["CORVELLA_VERSION"]
RELEASE = ENV["CORVELLA_RPM_RELEASE"]
IDENTIFIER = ENV["CORVELLA_IDENTIFIER"]
EXECUTABLE = ENV["CORVELLA_EXECUTABLE_NAME"]
DEB = os.path.join(PACKAGE_DIR, f"{NAME}_{VERSION}_amd64.deb")
RPM = os.path.join(PACKAGE_DIR, f"{NAME}-{VERSION}-{RELEASE}.x86_64.rpm")

SUMMARY = ENV["CORVELLA_PACKAGE_SUMMARY"]
PRODUCT = ENV["CORVELLA_PRODUCT_NAME"]
MAINTAINER = ENV["CORVELLA_PACKAGE_MAINTAINER"]

PROGRAM = f"usr/bin/{EXECUTABLE}"
DESKTOP_ENTRY = f"usr/share/applications/{IDENTIFIER}.desktop"
ICONS = {f"usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png": size
         for size in (32, 128, 256)}
DOCS = [f"usr/share/doc/{NAME}/copyright", f"usr/share/doc/{NAME}/changelog.gz",
        f"usr/share/man/man1/{EXECUTABLE}.1.gz"]
# Every file the packages install, with its permissions.
FILES = {PROGRAM: "rwxr-xr-x", DESKTOP_ENTRY: "rw-r--r--",
         **{icon: "rw-r--r--" for icon in ICONS}, **{doc: "rw-r--r--" for doc in DOCS}}


def run(*argv, check=True):
    result = subprocess.run(argv, capture_output=True, text=True, timeout=300)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} exited {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


def needed_libraries(program):
    """The sonames the executable links (its DT_NEEDED entries)."""
    dynamic = run("readelf", "--dynamic", "--wide", program).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def owning_package(soname):
    """The installed Debian package that ships the amd64 library `soname`."""
    owners = set()
    for line in run("dpkg", "--search", f"*/{soname}").stdout.splitlines():
        package, _, path = line.partition(": ")
        if os.path.basename(path) == soname and "/x86_64-linux-gnu/" in path:
            owners.update(p.strip().split(":")[0] for p in package.split(","))
    if len(owners) != 1:
        raise AssertionError(f"{soname}: expected one owning package, found {owners or 'none'}")
    return owners.pop()


def check_summary(test, summary):
    """The packages' one-line summary is the Linux package's own: it names no other
    platform (the configuration record's description does)."""
    test.assertEqual(summary, SUMMARY)
    test.assertNotRegex(summary, r"(?i)macos|windows")
    test.assertIn("Linux", summary)


def png_size(path):
    with open(path, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG image")
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    """The keys of the file's [Desktop Entry] group (the format is close enough to INI)."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return dict(parser["Desktop Entry"])


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(DEB):
            raise AssertionError(f"{DEB} is missing: `make package` builds it")
        cls.root = tempfile.mkdtemp(prefix="corvella-deb-")
        run("dpkg-deb", "--extract", DEB, cls.root)
        cls.control = run("dpkg-deb", "--field", DEB).stdout

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        match = re.search(rf"^{name}: (.*(?:\n .*)*)", self.control, re.MULTILINE)
        return match.group(1) if match else None

    def test_control_data_names_the_package(self):
        info = run("dpkg-deb", "--info", DEB).stdout
        self.assertIn(" control", info)
        self.assertIn(" md5sums", info)
        self.assertEqual(self.field("Package"), NAME)
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")
        check_summary(self, self.field("Description").split("\n")[0])
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<> ]+@[^<> ]+>$")

    def test_depends_on_the_packages_of_the_linked_libraries(self):
        linked = {owning_package(soname)
                  for soname in needed_libraries(os.path.join(self.root, PROGRAM))}
        depends = {re.match(r"[a-z0-9][a-z0-9+.-]*", alternative.strip()).group(0)
                   for alternative in re.split(r"[,|]", self.field("Depends") or "")}
        self.assertEqual(depends, linked)
        self.assertTrue({"libwebkit2gtk-4.1-0", "libgtk-3-0"} <= depends, depends)

    def test_holds_exactly_its_files_owned_by_root(self):
        listing = run("dpkg-deb", "--contents", DEB).stdout.splitlines()
        files = {}
        for line in listing:
            mode, owner, _size, _date, _time, path = line.split(maxsplit=5)
            path = path.removeprefix("./")
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            else:
                files[path] = mode[1:]
        self.assertEqual(files, FILES)

    def test_desktop_entry_is_valid_and_matches_the_window(self):
        path = os.path.join(self.root, DESKTOP_ENTRY)
        validation = run("desktop-file-validate", path, check=False)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
        self.assertEqual(validation.stdout + validation.stderr, "")
        entry = desktop_entry(path)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], PRODUCT)
        self.assertEqual(entry["Exec"], EXECUTABLE)
        self.assertEqual(entry["StartupWMClass"], IDENTIFIER)
        self.assertEqual(entry["Icon"], IDENTIFIER)
        # Launchers pass a startup id or activation token, which the window uses.
        self.assertEqual(entry["StartupNotify"], "true")

    def test_desktop_entry_files_the_program_as_an_office_program_in_three_languages(self):
        entry = desktop_entry(os.path.join(self.root, DESKTOP_ENTRY))
        # Without a main category of the menu specification launchers file it under "Other".
        self.assertEqual(entry["Categories"].split(";")[0], "Office")
        for language in ("", "[zh_CN]", "[zh_TW]"):
            with self.subTest(language=language or "default"):
                self.assertIn(PRODUCT, entry[f"Comment{language}"])
                self.assertRegex(entry[f"Keywords{language}"], r"^([^;]+;){2,}$")
        self.assertNotEqual(entry["Comment[zh_CN]"], entry["Comment[zh_TW]"])

    def test_icons_have_the_size_of_their_folder(self):
        for icon, size in ICONS.items():
            with self.subTest(icon=icon):
                self.assertEqual(png_size(os.path.join(self.root, icon)), (size, size))

    def test_changelog_names_this_version(self):
        with gzip.open(os.path.join(self.root, DOCS[1]), "rt", encoding="utf-8") as changelog:
            self.assertTrue(changelog.readline().startswith(f"{NAME} ({VERSION}) "))

    def test_program_is_the_product_build(self):
        # The end-to-end build talks to corvella.test and trusts the test key;
        # neither may reach an operator.
        with open(os.path.join(self.root, PROGRAM), "rb") as program:
            content = program.read()
        with open(ENV["CORVELLA_TEST_PUBLIC_KEY_FILE"], "rb") as key:
            test_key = key.read().strip()
        self.assertNotIn(b"corvella.test", content)
        self.assertNotIn(test_key, content)

    def test_lintian_finds_no_error_or_warning_and_the_hardening_of_debian(self):
        # Every tag down to the informational ones: lintian reports a missing
        # hardening flag (bind-now, fortified functions, ...) as information only.
        argv = ["lintian", "--fail-on", "error,warning", "--display-level", ">=info"]
        if os.geteuid() == 0:
            argv.append("--allow-root")
        result = run(*argv, DEB, check=False)
        print(result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")
        self.assertNotRegex(result.stdout, r"(?m)^\w: \S+: hardening-")


class RpmPackageTest(unittest.TestCase):
    def setUp(self):
        if not os.path.isfile(RPM):
            raise AssertionError(f"{RPM} is missing: `make package` builds it")

    def query(self, *options):
        return run("rpm", "--query", "--package", *options, RPM).stdout

    def test_header_names_the_package(self):
        header = self.query("--queryformat",
                            "%{NAME}|%{VERSION}|%{RELEASE}|%{ARCH}|%{VENDOR}|%{GROUP}|%{SUMMARY}")
        *fields, summary = header.split("|")
        self.assertEqual(fields, [NAME, VERSION, RELEASE, "x86_64", PRODUCT,
                                  "Applications/Productivity"])
        check_summary(self, summary)

    def test_changelog_is_this_release_by_its_maintainer(self):
        changelog = self.query("--changelog").strip().splitlines()
        self.assertRegex(changelog[0], r"^\* \w{3} \w{3} \d{2} \d{4} ")
        self.assertTrue(changelog[0].endswith(f" {MAINTAINER} - {VERSION}-{RELEASE}"), changelog[0])
        self.assertEqual(changelog[1:], [f"- {PRODUCT} {VERSION}."])

    def test_holds_the_files_of_the_debian_package_and_no_system_folder(self):
        self.assertEqual(set(self.query("--list").split()), {"/" + f for f in FILES}
                         | {f"/usr/share/doc/{NAME}"})
        listing = self.query("--queryformat", "[%{FILEMODES:perms} %{FILENAMES}\n]")
        modes = dict(reversed(line.split(" ", 1)) for line in listing.splitlines())
        self.assertEqual(modes.pop(f"/usr/share/doc/{NAME}"), "drwxr-xr-x")
        self.assertEqual({path.removeprefix("/"): mode[1:] for path, mode in modes.items()}, FILES)

    def test_requires_the_linked_libraries(self):
        with tempfile.TemporaryDirectory(prefix="corvella-rpm-") as root:
            with open(RPM, "rb") as package:
                payload = subprocess.run(["rpm2archive", "--nocompression"], stdin=package,
                                         capture_output=True, check=True).stdout
            with tarfile.open(fileobj=io.BytesIO(payload)) as archive:
                archive.extract("./" + PROGRAM, root)
            linked = needed_libraries(os.path.join(root, PROGRAM))
        requires = set(self.query("--requires").split("\n"))
        self.assertIn("libwebkit2gtk-4.1.so.0()(64bit)", requires)
        for soname in linked:
            self.assertIn(f"{soname}()(64bit)", requires)


if __name__ == "__main__":
    unittest.main(verbosity=2)
