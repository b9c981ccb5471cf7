"""What the recording xdg-open on the harness's PATH was asked to open."""

import os

from . import records


def calls():
    """Every xdg-open call so far: [{"argv": [...], "cwd": ..., "time": ...}, ...]."""
    return records.read(os.environ["CORVELLA_XDG_OPEN_LOG"])


def wait_for_call(since=0.0, timeout=10):
    """The first call made at or after `since`."""
    return records.wait_for_record(os.environ["CORVELLA_XDG_OPEN_LOG"], since, timeout, "an xdg-open call")
