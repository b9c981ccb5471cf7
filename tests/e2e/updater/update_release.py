"""What the update tests serve and run: releases made by the release script and signed
by the real minisign tool, spoiled variants of them, a program copy that may be
replaced (or a folder that may not be written), and a TLS server of their own for the
ways a server misbehaves that the fixture host does not play."""

import base64
import http.server
import io
import json
import os
import shutil
import socketserver
import ssl
import subprocess
import tarfile
import tempfile
import threading

from corvella_e2e import fixture
from corvella_e2e.environment import executable

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TEST_KEY = os.path.join(REPOSITORY, "tests", "fixtures", "update-test-key", "minisign.key")
RELEASE_SCRIPT = os.path.join(REPOSITORY, "scripts", "make-update-release")
PACKAGES_URL = fixture.url("/packages")
TARGET = "linux-x86_64"
RUNNING_VERSION = "1.0.9"
NEXT_BUILD = "corvella-e2e-next"


def work_dir(name):
    path = os.path.join(os.environ["CORVELLA_E2E_RUN_DIR"], name)
    os.makedirs(path, exist_ok=True)
    return path


def install_program(folder_name="app"):
    """A copy of the e2e build in a folder of its own, where an update may replace it:
    the path to start."""
    folder = work_dir(folder_name)
    program = os.path.join(folder, "corvella")
    shutil.copy2(executable(), program)
    return program


def make_read_only(test, folder):
    """Mounts `folder` over itself read-only until `test` ends, as a program installed
    where its user cannot write finds its folder. Register it before starting a program
    from the folder, so that the program has stopped when the mount goes."""
    subprocess.run(["mount", "--bind", folder, folder], check=True)
    test.addCleanup(subprocess.run, ["umount", folder], check=True)
    subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)


def read_bytes(path):
    with open(path, "rb") as data:
        return data.read()


def make_release(version, program=None, target=TARGET):
    """Runs the release script for `program` (the next-version build by default) into a
    fresh folder: (folder, manifest as a dict, package file name)."""
    out = tempfile.mkdtemp(dir=work_dir("releases"))
    subprocess.run(
        [RELEASE_SCRIPT, "--version", version, "--executable", program or executable(NEXT_BUILD),
         "--secret-key", TEST_KEY, "--base-url", PACKAGES_URL, "--out", out,
         "--target", target],
        check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(out, "latest.json"), encoding="utf-8") as latest:
        manifest = json.load(latest)
    package = f"corvella-{version}-{target}.tar.gz"
    return out, manifest, package


def release_comment(version, target=TARGET, package="package.tar.gz"):
    """The trusted comment that the release script signs."""
    return f"corvella {version} {target} {package}"


def minisign_signature(data, secret_key=TEST_KEY, trusted_comment=None):
    """The signature file `minisign -S` writes for `data`; its trusted comment names
    version 1.1.0 (what the tests' hand-made manifests offer) unless given."""
    trusted_comment = trusted_comment or release_comment("1.1.0")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "package")
        with open(path, "wb") as out:
            out.write(data)
        subprocess.run(["minisign", "-S", "-q", "-s", secret_key, "-m", path, "-t", trusted_comment],
                       check=True, stdin=subprocess.DEVNULL)
        return read_bytes(path + ".minisig")


def other_key_pair():
    """A fresh unencrypted minisign key pair: (public file, secret file)."""
    folder = tempfile.mkdtemp(dir=work_dir("keys"))
    public, secret = os.path.join(folder, "other.pub"), os.path.join(folder, "other.key")
    subprocess.run(["minisign", "-G", "-W", "-p", public, "-s", secret], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return public, secret


def tar_gz(members):
    """A .tar.gz of (TarInfo, bytes or None) members, in order."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz", format=tarfile.PAX_FORMAT) as archive:
        for info, data in members:
            if data is not None:
                info.size = len(data)
            archive.addfile(info, io.BytesIO(data) if data is not None else None)
    return buffer.getvalue()


def manifest_for(version, url, signature_file):
    return {
        "version": version,
        "notes": "e2e",
        "pub_date": "2024-01-01T00:00:00Z",
        "platforms": {TARGET: {"url": url, "signature": base64.b64encode(signature_file).decode()}},
    }


def holes_tar_gz(name, size):
    """A .tar.gz whose one entry is a sparse file of `size` bytes that are all holes
    (pax sparse format 1.0: the map in front of the data says one empty region at the
    end), which libarchive reads as no bytes at all."""
    info = tarfile.TarInfo(f"GNUSparseFile.0/{name}")
    info.mode = 0o755
    info.pax_headers = {"GNU.sparse.major": "1", "GNU.sparse.minor": "0",
                        "GNU.sparse.name": name, "GNU.sparse.realsize": str(size)}
    sparse_map = f"1\n{size}\n0\n".encode().ljust(512, b"\0")
    return tar_gz([(info, sparse_map)])


def publish(name, data):
    """Puts a file in a folder served under /packages/ (the fixture host's packages_dir):
    (folder, address)."""
    folder = work_dir("published")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
    return folder, fixture.url(f"/packages/{name}")


class _Misbehaving(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def do_GET(self):
        self.server.requests.append(self.path)
        body = self.server.bodies.get(self.path.rsplit("/", 1)[-1], b"")
        if self.path.startswith("/stall/"):
            # Announces the whole package, sends half of it and then nothing.
            self._head(len(body))
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.server.stop.wait(120)
        elif self.path.startswith("/huge/"):
            # A package far over any sensible size, sent for as long as it is taken.
            self._head(300 << 20)
            chunk = b"\0" * 65536
            try:
                while not self.server.stop.is_set():
                    self.wfile.write(chunk)
            except OSError:
                pass
        else:
            self._head(len(body))
            self.wfile.write(body)
        self.close_connection = True

    def _head(self, length):
        self.send_response(200)
        self.send_header("Content-Type", "application/gzip")
        self.send_header("Content-Length", str(length))
        self.end_headers()


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class MisbehavingServer:
    """HTTPS on 127.0.0.1:`port` (corvella.test resolves there): /stall/<name> stops
    half-way through <name>, /huge/<name> never ends, /plain/<name> is served whole.
    With trusted=False its certificate is one that nothing trusts."""

    def __init__(self, port, trusted=True):
        self.port = port
        certificate, key = self._certificate(trusted)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(certificate, key)
        self.server = _Server(("127.0.0.1", port), _Misbehaving)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.server.bodies, self.server.requests = {}, []
        self.server.stop = threading.Event()
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @staticmethod
    def _certificate(trusted):
        tls = os.path.join(os.environ["CORVELLA_E2E_RUN_DIR"], "tls")
        if trusted:
            return os.path.join(tls, "server.crt"), os.path.join(tls, "server.key")
        folder = work_dir("untrusted-tls")
        certificate, key = os.path.join(folder, "server.crt"), os.path.join(folder, "server.key")
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "2", "-subj", "/CN=corvella.test",
             "-addext", "subjectAltName=DNS:corvella.test", "-keyout", key, "-out", certificate],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return certificate, key

    def serve(self, name, data):
        self.server.bodies[name] = data

    def url(self, kind, name):
        return fixture.url(f"/{kind}/{name}", port=self.port)

    def close(self):
        self.server.stop.set()
        self.server.shutdown()
        self.server.server_close()
