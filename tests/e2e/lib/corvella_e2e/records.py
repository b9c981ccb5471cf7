"""JSON-lines logs that the harness's recorders write (one call a line, with its time)."""

import json

from .waits import wait_until


def read(path):
    with open(path, encoding="utf-8") as log:
        return [json.loads(line) for line in log if line.strip()]


def wait_for_record(path, since, timeout, what):
    """The first record whose "time" is at or after `since`."""
    return wait_until(lambda: next((r for r in read(path) if r["time"] >= since), None), timeout, what)
