"""Bounded waiting: every wait in an e2e test has a deadline and says what it waited for."""

import time


class WaitTimeout(AssertionError):
    """A wait that ran out; an AssertionError so that unittest reports it as a failure."""


def wait_until(predicate, timeout, what, interval=0.1):
    """Calls predicate until it returns a true value, and returns that value.

    Raises WaitTimeout naming `what` when `timeout` seconds pass first. Exceptions from
    the predicate propagate: a broken probe is a failure, not something to wait out.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"gave up waiting for {what} after {timeout:g} s")
        time.sleep(interval)
