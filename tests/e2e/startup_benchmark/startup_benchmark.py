#!/usr/bin/python3
"""Start-up time and peak memory of Corvella against a bare WebKitGTK window and surf.

For each program and run: the time from starting the process to the fixture host's
first request for the console's entry script, and the peak resident memory of the
program's whole session (the UI process with WebKit's web and network processes),
sampled every few milliseconds until the entry script has been requested and the page
has had a moment to settle. The time of the program's first request to the host is
printed too: for Corvella that is the boot page's connection test. Caches and web data
are wiped before every run, so each one is a cold start of the program (the system's
file cache stays warm). The programs take turns, and the order of the turns rotates
from round to round, so that no program always runs right after the same other one.
Prints the medians with the spread of the middle half of the runs (first and third
quartile), and the ratios of the medians to the bare window.

  CORVELLA_BENCHMARK_RUNS  runs per program (default 7)
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

from corvella_e2e.environment import executable
from corvella_e2e.fixture import Fixture, url
from corvella_e2e.process import Program, environment

ENTRY_SCRIPT = "/assets/index-a1b2c3d4.js"
SETTLE_S = 1.0
# The memory is sampled often; the fixture host is asked less often, because each
# question costs its Python process time that it would otherwise spend answering the
# program under test (its TLS handshakes most of all). The request times come from
# the host's own clock, so asking later does not change them.
SAMPLE_S = 0.005
ASK_HOST_EVERY = 10
TIMEOUT_S = 30
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


def session_rss(session):
    """Resident bytes of every process in the session."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[3]) != session:  # the session id, field 6 of stat
                continue
            with open(f"/proc/{entry}/statm", encoding="ascii") as statm:
                total += int(statm.read().split()[1]) * PAGE_SIZE
        except (OSError, IndexError, ValueError):
            continue
    return total


def fresh_state():
    """Cold start: no HTTP cache, web data or window state from an earlier run."""
    for variable in ("XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"):
        folder = os.environ[variable]
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)


def one_run(fixture, name, argv):
    fresh_state()
    fixture.reset()
    since = Fixture.now()
    started = time.monotonic()
    program = Program(argv, env=environment("en-US"), name=name)
    peak, entry_at, first_at, settled = 0, None, None, None
    samples = 0
    try:
        while True:
            peak = max(peak, session_rss(program.pid))
            now = time.monotonic()
            samples += 1
            if entry_at is None and samples % ASK_HOST_EVERY == 0:
                requests = fixture.requests(since)
                entry = next((r for r in requests if r["path"] == ENTRY_SCRIPT), None)
                if entry is not None:
                    first_at = min(r["time"] for r in requests) - since
                    entry_at = entry["time"] - since
                    settled = now + SETTLE_S
            elif settled is not None and now >= settled:
                return entry_at, peak, first_at
            if now - started > TIMEOUT_S:
                raise RuntimeError(f"{name}: no request for the entry script in {TIMEOUT_S} s")
            if not program.running():
                raise RuntimeError(f"{name} exited early: {program.stderr()[-400:]}")
            time.sleep(SAMPLE_S)
    finally:
        program.stop()


def main():
    runs = int(os.environ.get("CORVELLA_BENCHMARK_RUNS", "7"))
    console = url("/")
    programs = {
        "bare-webview": [os.environ["CORVELLA_E2E_BIN_CORVELLA_BARE_WEBVIEW"], console],
        "corvella": [executable()],
    }
    surf = shutil.which("surf")
    if surf:
        programs["surf"] = [surf, console]
    else:
        print("surf is not installed: left out", file=sys.stderr)

    fixture = Fixture()
    results = {name: [] for name in programs}
    # Interleaved, so that a slow phase of the machine touches every program alike,
    # and rotated, so that each program follows each other one equally often.
    names = list(programs)
    for round_number in range(runs):
        shift = round_number % len(names)
        for name in names[shift:] + names[:shift]:
            results[name].append(one_run(fixture, name, programs[name]))

    base_time = statistics.median(t for t, _, _ in results["bare-webview"])
    base_rss = statistics.median(m for _, m, _ in results["bare-webview"])
    print(f"start-up benchmark: {runs} runs each, medians [first quartile-third quartile]")
    print(f"{'program':<14}{'first request (ms)':>22}{'entry script (ms)':>22}{'ratio':>7}"
          f"{'peak RSS (MiB)':>16}{'ratio':>7}")
    for name, samples in results.items():
        first = milliseconds([f for _, _, f in samples])
        entry = milliseconds([t for t, _, _ in samples])
        seconds = statistics.median(t for t, _, _ in samples)
        rss = statistics.median(m for _, m, _ in samples)
        print(f"{name:<14}{first:>22}{entry:>22}{seconds / base_time:>7.2f}"
              f"{rss / 2**20:>16.1f}{rss / base_rss:>7.2f}")
    return 0


def milliseconds(samples):
    """The median and the middle half of the samples (seconds), as milliseconds."""
    if len(samples) < 2:
        return f"{samples[0] * 1000:.0f}"
    low, middle, high = statistics.quantiles(samples, n=4)
    return f"{middle * 1000:.0f} [{low * 1000:.0f}-{high * 1000:.0f}]"


if __name__ == "__main__":
    sys.exit(main())
