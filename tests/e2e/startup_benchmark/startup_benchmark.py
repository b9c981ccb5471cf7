#!/usr/bin/python3
"""Start-up time and peak memory of Corvella against a bare WebKitGTK window and surf,
and the CPU time that Corvella's boot page costs while it waits.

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

Then the boot page's own cost, for each Corvella build: the CPU time (user and system)
of the program's whole session over a fixed stretch of wall time, as a share of one
core, while the boot page shows its spinner (the host accepts the connection test and
never answers) and while it shows the offline state (the host let the test go).
CPU time, unlike wall time, hardly changes with the load of a shared machine.

  CORVELLA_BENCHMARK_RUNS      runs per program (default 7)
  CORVELLA_BENCHMARK_BASELINE  another build of corvella-e2e (say, of the main branch)
                               that takes its turns beside this one, as
                               "corvella-baseline"
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

from corvella_e2e.environment import executable
from corvella_e2e.fixture import CONSOLE_HOST, Fixture, url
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
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# The boot page's waits: an attempt gives up after 10 s, the next one starts 8 s after a
# failure. The CPU time is taken over MEASURE_S from SETTLE_S after the state began, well
# inside either wait.
MEASURE_S = 6.0
# How long the host holds each connection test before letting it go unanswered, for the
# offline state.
RELEASE_S = 0.3


def session_processes(session):
    """(pid, fields of /proc/pid/stat after the command name) of every process in the
    session."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[3]) == session:  # the session id, field 6 of stat
                yield entry, fields
        except (OSError, IndexError, ValueError):
            continue


def session_rss(session):
    """Resident bytes of every process in the session."""
    total = 0
    for pid, _ in session_processes(session):
        try:
            with open(f"/proc/{pid}/statm", encoding="ascii") as statm:
                total += int(statm.read().split()[1]) * PAGE_SIZE
        except (OSError, IndexError, ValueError):
            continue
    return total


def session_cpu_seconds(session):
    """User and system CPU time used so far by the processes of the session."""
    # utime and stime, fields 14 and 15 of stat
    ticks = sum(int(fields[11]) + int(fields[12]) for _, fields in session_processes(session))
    return ticks / CLOCK_TICKS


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


def boot_page_cpu(fixture, name, argv, offline):
    """The share of a core that the program's session uses while its boot page shows the
    spinner (an attempt that the host never answers) or, with `offline`, the offline
    state (the host let the attempt go)."""
    fresh_state()
    fixture.reset()
    fixture.scenario(mode="hang", hang_seconds=RELEASE_S if offline else 3 * MEASURE_S)
    since = Fixture.now()
    program = Program(argv, env=environment("en-US"), name=name)
    try:
        attempt = fixture.wait_for_request("/", since=since, timeout=TIMEOUT_S,
                                           host=CONSOLE_HOST)
        began = attempt["time"] + (RELEASE_S if offline else 0.0)
        time.sleep(max(0.0, began + SETTLE_S - Fixture.now()))
        before, started = session_cpu_seconds(program.pid), time.monotonic()
        time.sleep(MEASURE_S)
        after, ended = session_cpu_seconds(program.pid), time.monotonic()
        if not program.running():
            raise RuntimeError(f"{name} exited early: {program.stderr()[-400:]}")
        return (after - before) / (ended - started)
    finally:
        program.stop()


def interleaved(runs, programs, measure):
    """`measure(name, argv)` for every program `runs` times, as {name: [result...]}.

    Interleaved, so that a slow phase of the machine touches every program alike, and
    rotated, so that each program follows each other one equally often."""
    results = {name: [] for name in programs}
    names = list(programs)
    for round_number in range(runs):
        shift = round_number % len(names)
        for name in names[shift:] + names[:shift]:
            results[name].append(measure(name, programs[name]))
    return results


def main():
    runs = int(os.environ.get("CORVELLA_BENCHMARK_RUNS", "7"))
    console = url("/")
    builds = {"corvella": [executable()]}
    baseline = os.environ.get("CORVELLA_BENCHMARK_BASELINE")
    if baseline:
        builds["corvella-baseline"] = [baseline]
    programs = {
        "bare-webview": [os.environ["CORVELLA_E2E_BIN_CORVELLA_BARE_WEBVIEW"], console],
        **builds,
    }
    surf = shutil.which("surf")
    if surf:
        programs["surf"] = [surf, console]
    else:
        print("surf is not installed: left out", file=sys.stderr)

    fixture = Fixture()
    results = interleaved(runs, programs,
                          lambda name, argv: one_run(fixture, name, argv))
    print_startup(runs, results)
    for state, offline in (("spinner (connecting)", False), ("offline", True)):
        shares = interleaved(runs, builds,
                             lambda name, argv: boot_page_cpu(fixture, name, argv, offline))
        print(f"\nboot page, {state}: CPU of the whole session over {MEASURE_S:g} s, "
              f"% of one core, median [first quartile-third quartile]")
        for name, samples in shares.items():
            print(f"{name:<20}{percent(samples):>24}")
    return 0


def print_startup(runs, results):
    """The table of start-up times and memory. "ratio" divides the medians by the bare
    window's; "paired" is the median of each round's own ratio to the bare window's run of
    the same round, which a machine whose load drifts from round to round moves less."""
    bare = results["bare-webview"]
    base_time = statistics.median(t for t, _, _ in bare)
    base_rss = statistics.median(m for _, m, _ in bare)
    print(f"start-up benchmark: {runs} runs each, medians [first quartile-third quartile]")
    print(f"{'program':<20}{'first request (ms)':>22}{'entry script (ms)':>22}{'ratio':>7}"
          f"{'paired':>8}{'peak RSS (MiB)':>16}{'ratio':>7}")
    for name, samples in results.items():
        first = milliseconds([f for _, _, f in samples])
        entry = milliseconds([t for t, _, _ in samples])
        seconds = statistics.median(t for t, _, _ in samples)
        paired = statistics.median(t / b for (t, _, _), (b, _, _) in zip(samples, bare))
        rss = statistics.median(m for _, m, _ in samples)
        print(f"{name:<20}{first:>22}{entry:>22}{seconds / base_time:>7.2f}{paired:>8.2f}"
              f"{rss / 2**20:>16.1f}{rss / base_rss:>7.2f}")


def percent(samples):
    """The median and the middle half of the samples (shares of a core), as percent."""
    if len(samples) < 2:
        return f"{samples[0] * 100:.1f}"
    low, middle, high = statistics.quantiles(samples, n=4)
    return f"{middle * 100:.1f} [{low * 100:.1f}-{high * 100:.1f}]"


def milliseconds(samples):
    """The median and the middle half of the samples (seconds), as milliseconds."""
    if len(samples) < 2:
        return f"{samples[0] * 1000:.0f}"
    low, middle, high = statistics.quantiles(samples, n=4)
    return f"{middle * 1000:.0f} [{low * 1000:.0f}-{high * 1000:.0f}]"


if __name__ == "__main__":
    sys.exit(main())
