"""What the recording xdg-open on the harness's PATH was asked to open."""

import json
import os

from .waits import wait_until


def calls():
    """Every xdg-open call so far: [{"argv": [...], "cwd": ..., "time": ...}, ...]."""
    with open(os.environ["CORVELLA_XDG_OPEN_LOG"], encoding="utf-8") as log:
        return [json.loads(line) for line in log if line.strip()]


def wait_for_call(since=0.0, timeout=10):
    """The first call made at or after `since`."""
    return wait_until(
        lambda: next((c for c in calls() if c["time"] >= since), None), timeout, "an xdg-open call"
    )
