#!/usr/bin/python3
"""Refused updates through the real program: each ends a manual check with exactly one
"[updater] ..." line on standard error and the "could not check" notice, and leaves the
executable byte for byte as it was."""

import base64
import sys
import tarfile
import time
import unittest

import update_release
from corvella_e2e.waits import wait_until
from updater_case import FAILED, UpdaterCase

NEXT_VERSION = "1.1.0"
PROGRAM = b"#!/bin/sh\necho new\n"


def file_member(name, data=PROGRAM):
    info = tarfile.TarInfo(name)
    info.mode = 0o755
    return info, data


def link_member(name, target):
    info = tarfile.TarInfo(name)
    info.type = tarfile.SYMTYPE
    info.linkname = target
    return info, None


def replace_key_id(signature_file, key_id):
    """The signature file with `key_id` in its signature line (bytes 2 to 9)."""
    lines = signature_file.split(b"\n")
    raw = bytearray(base64.b64decode(lines[1]))
    raw[2:10] = key_id
    lines[1] = base64.b64encode(bytes(raw))
    return b"\n".join(lines)


def key_id_of(public_key_file):
    with open(public_key_file, "rb") as key:
        return base64.b64decode(key.read().split(b"\n")[1])[2:10]


class UpdateRefusalTest(UpdaterCase):
    def setUp(self):
        super().setUp()
        self.program = update_release.install_program()
        self.original = update_release.read_bytes(self.program)
        self.package = update_release.tar_gz([file_member("corvella")])
        self.good_signature = update_release.minisign_signature(self.package)
        self.other_public, self.other_secret = update_release.other_key_pair()
        self.trusted_server = update_release.MisbehavingServer(9443)
        self.untrusted_server = update_release.MisbehavingServer(9444, trusted=False)
        self.addCleanup(self.trusted_server.close)
        self.addCleanup(self.untrusted_server.close)

    def offer(self, package, signature, url=None, manifest_changes=None):
        """The scenario of a manifest offering `package` (published under a name of its
        own) signed with `signature`."""
        self.offers = getattr(self, "offers", 0) + 1
        folder, address = update_release.publish(f"package-{self.offers}.tar.gz", package)
        manifest = update_release.manifest_for(NEXT_VERSION, url or address, signature)
        for key, value in (manifest_changes or {}).items():
            if value is None:
                manifest.pop(key, None)
            else:
                manifest[key] = value
        return {"manifest": manifest, "packages_dir": folder, "manifest_raw": None,
                "routes": {}}

    def cases(self):
        """(name, scenario, a fragment of the error)."""
        package, signature = self.package, self.good_signature
        changed = bytearray(package)
        changed[len(changed) // 2] ^= 0x01
        other_signature = update_release.minisign_signature(package, self.other_secret)
        tampered = signature.replace(b"trusted comment: corvella e2e",
                                     b"trusted comment: corvella E2E")
        dot_dot = update_release.tar_gz([file_member("../corvella")])
        with_link = update_release.tar_gz([link_member("corvella", "/bin/sh")])
        self.trusted_server.serve("package.tar.gz", package)
        self.untrusted_server.serve("package.tar.gz", package)
        own_key_id = key_id_of(update_release.TEST_KEY.replace("minisign.key", "minisign.pub"))
        return [
            ("package changed by one byte", self.offer(bytes(changed), signature),
             "signature is not valid"),
            ("signature by another key", self.offer(package, replace_key_id(other_signature,
                                                                             own_key_id)),
             "signature is not valid"),
            ("wrong key id", self.offer(package, other_signature), "was made with key"),
            ("tampered trusted comment", self.offer(package, tampered),
             "trusted comment is not signed"),
            ("truncated package", self.offer(package[:-40], signature), "signature is not valid"),
            ("package over the size cap",
             self.offer(package, signature, url=self.trusted_server.url("huge", "package.tar.gz")),
             "is larger than"),
            ("manifest that is not JSON", {"manifest_raw": "<html>maintenance</html>"},
             "not JSON"),
            ("manifest without this platform",
             self.offer(package, signature, manifest_changes={
                 "platforms": {"darwin-x86_64": {"url": "https://corvella.test/x",
                                                 "signature": "eA=="}}}),
             "no package for linux-x86_64"),
            ("version that is not semantic",
             self.offer(package, signature, manifest_changes={"version": "1.1"}),
             "not a semantic version"),
            ("HTTP 404", {"manifest": None, "manifest_raw": None}, "HTTP 404"),
            ("HTTP 500", {"routes": {"/api/public/desktop/latest.json": {"status": 500}}},
             "HTTP 500"),
            ("untrusted certificate",
             self.offer(package, signature,
                        url=self.untrusted_server.url("plain", "package.tar.gz")),
             "could not be fetched"),
            ("archive with ../", self.offer(dot_dot, update_release.minisign_signature(dot_dot)),
             '".."'),
            ("archive with a link",
             self.offer(with_link, update_release.minisign_signature(with_link)), "holds a link"),
        ]

    def test_every_refusal_logs_one_line_shows_the_notice_and_installs_nothing(self):
        # The loop's first check (against no manifest: one line, no dialog) comes first,
        # so that every check below is a manual one of its own.
        app = self.launch(self.program)
        self.wait_for_automatic_check()
        # The host has seen the request; the program writes its line once the
        # answer reaches it.
        wait_until(lambda: self.updater_lines(app), 15, "the first check's [updater] line")
        self.assert_no_dialog()
        self.assertEqual(len(self.updater_lines(app)), 1)

        for name, scenario, error in self.cases():
            with self.subTest(name):
                self.fixture.scenario(**scenario)
                lines_before = len(self.updater_lines(app))
                self.check_for_updates()
                shown = self.dialog(timeout=60)
                message = self.message(shown)
                self.answer(shown, "OK")
                lines = self.updater_lines(app)[lines_before:]
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(error, lines[0])
                self.assertTrue(message.startswith(FAILED + "\n\n"), message)
                self.assertIn(lines[0][len("[updater] "):], message)
                self.assertEqual(update_release.read_bytes(self.program), self.original)
        self.assertTrue(app.running())


class StalledDownloadTest(UpdaterCase):
    def test_a_server_that_stops_mid_package_ends_the_check(self):
        program = update_release.install_program()
        original = update_release.read_bytes(program)
        package = update_release.tar_gz([file_member("corvella", PROGRAM * 20000)])
        server = update_release.MisbehavingServer(9443)
        self.addCleanup(server.close)
        server.serve("package.tar.gz", package)
        self.fixture.scenario(manifest=update_release.manifest_for(
            NEXT_VERSION, server.url("stall", "package.tar.gz"),
            update_release.minisign_signature(package)))
        app = self.launch(program)
        started = time.monotonic()
        self.check_for_updates()
        # The transfer gives up after half a minute without a byte.
        shown = self.dialog(timeout=90)
        self.assertGreater(time.monotonic() - started, 25)
        self.assertIn("could not be fetched", self.message(shown))
        self.answer(shown, "OK")
        self.assertEqual(len(self.updater_lines(app)), 1)
        self.assertEqual(update_release.read_bytes(program), original)


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
