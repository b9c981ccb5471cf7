"""Programs under test: started with a chosen environment, logged, and always stopped."""

import itertools
import os
import signal
import subprocess

from .environment import artifact_path, executable
from .waits import wait_until

LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
# What a build with -DCORVELLA_SANITIZE=ON writes when it finds a fault; at
# the end of a program that ends by itself it also checks for leaks.
SANITIZER_REPORTS = ("ERROR: LeakSanitizer", "ERROR: AddressSanitizer", "runtime error:")
_serial = itertools.count(1)


def environment(language=None, **overrides):
    """The harness's environment with the UI language chosen.

    language None leaves no language set (LANG=C.UTF-8 and nothing else); a string
    becomes LANGUAGE. An override whose value is None removes that variable.
    """
    env = dict(os.environ)
    for name in LANGUAGE_VARIABLES:
        env.pop(name, None)
    env["LANG"] = "C.UTF-8"
    if language is not None:
        env["LANGUAGE"] = language
    for name, value in overrides.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


class Program:
    """A started program in its own process group; its output goes to artifact files.

    Use as a context manager, or call stop(): the whole group (WebKit's helper
    processes included) is ended.
    """

    def __init__(self, argv, env=None, name=None, cwd=None):
        self.name = name or os.path.basename(argv[0])
        serial = next(_serial)
        self.stdout_path = artifact_path(f"{self.name}-{serial}.stdout.log")
        self.stderr_path = artifact_path(f"{self.name}-{serial}.stderr.log")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                start_new_session=True,
            )
        self.pid = self.process.pid

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=20):
        """The exit code; fails when the program is still running after `timeout` seconds."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} still running after {timeout:g} s") from None

    def wait_for_clean_end(self, timeout=20):
        """Waits for the program to end by itself (its last window closed, Quit chosen, a
        second launch handing over) and fails unless it ended with exit code 0 and, in a
        sanitizer build, without a sanitizer report (a leak included)."""
        code = self.wait(timeout)
        errors = self.stderr()
        reported = [line for line in errors.splitlines() if any(r in line for r in SANITIZER_REPORTS)]
        if code != 0 or reported:
            raise AssertionError(f"{self.name} ended with exit code {code}"
                                 f"{': ' + reported[0] if reported else ''}\n{errors[-4000:]}")

    def stop(self, grace=5):
        """Ends the process group: SIGTERM, then SIGKILL after `grace` seconds."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.process.wait(grace)
                break
            except subprocess.TimeoutExpired:
                continue
        self.process.poll()

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def wait_for_output(self, text, timeout=20, stream="stdout"):
        """Waits until `text` appears in the program's stdout (or stderr)."""
        read = self.stdout if stream == "stdout" else self.stderr
        return wait_until(lambda: text in read(), timeout, f"{text!r} on {self.name}'s {stream}")


def start_app(*args, language=None, env=None, target=None, name=None, cwd=None):
    """Starts the built program (the e2e Corvella build without target) with arguments,
    in the folder `cwd` when given."""
    full_env = environment(language, **(env or {}))
    return Program([executable(target), *args], env=full_env, name=name, cwd=cwd)
