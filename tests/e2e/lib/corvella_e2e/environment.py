"""What run-hermetic and CTest hand a test through its environment."""

import os
import re


def artifacts_dir():
    """The run's artifacts folder (kept after the run when CTest asks for it)."""
    return os.environ["CORVELLA_E2E_ARTIFACTS"]


def artifact_path(name):
    return os.path.join(artifacts_dir(), name)


def executable(target=None):
    """The path of a built program that the test's CMake registration passed in.

    Without a target: the e2e build of Corvella (CORVELLA_E2E_EXE). With one: the
    target named in DEPENDS, passed as CORVELLA_E2E_BIN_<TARGET> (upper case, every
    character outside A-Z and 0-9 made "_").
    """
    if target is None:
        variable = "CORVELLA_E2E_EXE"
    else:
        variable = "CORVELLA_E2E_BIN_" + re.sub(r"[^A-Z0-9]", "_", target.upper())
    path = os.environ.get(variable)
    if not path:
        raise LookupError(f"{variable} is not set: add the target to the test's DEPENDS")
    return path


def preloaded(target):
    """The environment entries that preload the built library `target` (a probe of the
    test's DEPENDS) into the program under test."""
    asan = os.environ.get("ASAN_OPTIONS")
    return {
        "LD_PRELOAD": executable(target),
        # A sanitizer build wants its runtime first; a probe only adds to the program.
        "ASAN_OPTIONS": ((asan + ":") if asan else "") + "verify_asan_link_order=0",
    }


def inside_harness():
    return "CORVELLA_FIXTURE_CONTROL" in os.environ and "DISPLAY" in os.environ
