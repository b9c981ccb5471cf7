#!/usr/bin/python3
"""Refused updates through the real program: each ends a manual check with exactly one
"[updater] ..." line on standard error and the "could not check" notice, and leaves the
executable byte for byte as it was. Those that the signature alone refuses (its key, and
the version and target its signed comment names) fetch no package at all. A server that
trickles the manifest is given up on at the manifest's deadline, and the next check asks
again."""

import base64
import json
import os
import sys
import tarfile
import time
import unittest

import update_release
from corvella_e2e.waits import wait_until
from updater_case import FAILED, MANIFEST_PATH, UpdaterCase

NEXT_VERSION = "1.1.0"
PROGRAM = b"#!/bin/sh\necho new\n"
# What the program gives the manifest before it ends the check.
MANIFEST_DEADLINE = 60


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

    def genuine_release(self, version, offered_as=None, target=update_release.TARGET):
        """The scenario of a release that the release script made for `version` and
        `target`, served under this build's entry of a manifest that offers it as
        `offered_as`."""
        folder, manifest, _ = update_release.make_release(
            version, program=update_release.executable(), target=target)
        manifest["version"] = offered_as or version
        manifest["platforms"] = {update_release.TARGET: manifest["platforms"][target]}
        return {"manifest": manifest, "packages_dir": folder, "manifest_raw": None, "routes": {}}

    def signed(self, package):
        """The scenario offering `package`, signed as the release script would."""
        return self.offer(package, update_release.minisign_signature(package))

    def cases(self):
        """(name, scenario, a fragment of the error, whether the package is fetched)."""
        package, signature = self.package, self.good_signature
        changed = bytearray(package)
        changed[len(changed) // 2] ^= 0x01
        other_signature = update_release.minisign_signature(package, self.other_secret)
        tampered = signature.replace(b"trusted comment: corvella 1.1.0",
                                     b"trusted comment: CORVELLA 1.1.0")
        dot_dot = update_release.tar_gz([file_member("../corvella")])
        with_link = update_release.tar_gz([link_member("corvella", "/bin/sh")])
        self.trusted_server.serve("package.tar.gz", package)
        self.untrusted_server.serve("package.tar.gz", package)
        own_key_id = key_id_of(update_release.TEST_KEY.replace("minisign.key", "minisign.pub"))
        return [
            ("package changed by one byte", self.offer(bytes(changed), signature),
             "signature is not valid", True),
            # The signed comment is checked first, and fails for another key.
            ("signature by another key", self.offer(package, replace_key_id(other_signature,
                                                                             own_key_id)),
             "trusted comment is not signed", False),
            ("wrong key id", self.offer(package, other_signature), "was made with key", False),
            ("tampered trusted comment", self.offer(package, tampered),
             "trusted comment is not signed", False),
            ("genuine older release offered as a higher version",
             self.genuine_release("1.0.8", offered_as="99.0.0"),
             "the signed comment names version 1.0.8, not the offered 99.0.0", False),
            ("release for another target under this target's entry",
             self.genuine_release(NEXT_VERSION, target="linux-aarch64"),
             "the signed comment names target linux-aarch64, not linux-x86_64", False),
            ("truncated package", self.offer(package[:-40], signature), "signature is not valid",
             True),
            ("package over the size cap",
             self.offer(package, signature, url=self.trusted_server.url("huge", "package.tar.gz")),
             "is larger than", None),
            ("manifest that is not JSON", {"manifest_raw": "<html>maintenance</html>"},
             "not JSON", False),
            ("manifest without this platform",
             self.offer(package, signature, manifest_changes={
                 "platforms": {"darwin-x86_64": {"url": "https://corvella.test/x",
                                                 "signature": "eA=="}}}),
             "no package for linux-x86_64", False),
            ("version that is not semantic",
             self.offer(package, signature, manifest_changes={"version": "1.1"}),
             "not a semantic version", False),
            ("HTTP 404", {"manifest": None, "manifest_raw": None}, "HTTP 404", False),
            ("HTTP 500", {"routes": {"/api/public/desktop/latest.json": {"status": 500}}},
             "HTTP 500", False),
            ("untrusted certificate",
             self.offer(package, signature,
                        url=self.untrusted_server.url("plain", "package.tar.gz")),
             "could not be fetched", None),
            ("archive with ../", self.signed(dot_dot), '".."', True),
            ("archive with a link", self.signed(with_link), "holds a link", True),
            ("empty program", self.signed(update_release.tar_gz([file_member("corvella", b"")])),
             "the update package's program is empty", True),
            # libarchive reads an entry of holes as no bytes at all.
            ("sparse entry of 10 GiB of holes",
             self.signed(update_release.holes_tar_gz("corvella", 10 << 30)),
             "larger than 536870912 bytes", True),
            ("sparse entry of 1 MiB of holes",
             self.signed(update_release.holes_tar_gz("corvella", 1 << 20)),
             "has 0 bytes, not the 1048576 its entry declares", True),
            ("program that is not an executable", self.signed(self.package),
             "not an executable of this machine: it is not an ELF file", True),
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

        for name, scenario, error, fetches_package in self.cases():
            with self.subTest(name):
                self.fixture.scenario(**scenario)
                lines_before = len(self.updater_lines(app))
                asked = time.time()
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
                if fetches_package is not None:
                    fetched = self.requests_for("/packages/", asked)
                    self.assertEqual(bool(fetched), fetches_package, fetched)
        self.assertTrue(app.running())
        self.assertEqual(os.listdir(os.path.dirname(self.program)), ["corvella"])


class TricklingManifestTest(UpdaterCase):
    def test_a_manifest_that_never_ends_fails_the_check_at_its_deadline(self):
        program = update_release.install_program()
        original = update_release.read_bytes(program)
        folder, manifest, _ = update_release.make_release(NEXT_VERSION)
        # Two bytes a second (enough for the low-speed limit) of a manifest that would
        # take over an hour to arrive.
        manifest["notes"] = "n" * 8000
        # The loop's first check (against no manifest) comes first, so that the checks
        # below are manual ones of their own.
        app = self.launch(program)
        self.wait_for_automatic_check()
        wait_until(lambda: self.updater_lines(app), 15, "the first check's [updater] line")
        self.fixture.scenario(packages_dir=folder, routes={MANIFEST_PATH: {
            "body": json.dumps(manifest), "content_type": "application/json", "trickle": 2}})
        started = time.monotonic()
        self.check_for_updates()
        shown = self.dialog(timeout=MANIFEST_DEADLINE + 30)
        took = time.monotonic() - started
        message = self.message(shown)
        self.assertTrue(message.startswith(FAILED + "\n\n"), message)
        self.assertIn("could not be fetched: it did not arrive within 60 s", message)
        self.assertGreater(took, MANIFEST_DEADLINE - 1)
        self.assertLess(took, MANIFEST_DEADLINE + 15)
        self.answer(shown, "OK")
        self.assertEqual(len(self.updater_lines(app)), 2)

        # The check is over (no "downloading" notice): the next one asks the host again.
        self.fixture.scenario(routes={}, manifest=None)
        asked = time.time()
        self.check_for_updates()
        shown = self.dialog(timeout=30)
        self.assertIn("HTTP 404", self.message(shown))
        self.answer(shown, "OK")
        self.assertEqual(len(self.requests_for(MANIFEST_PATH, asked)), 1)
        self.assertEqual(self.requests_for("/packages/"), [])
        self.assertEqual(update_release.read_bytes(program), original)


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
