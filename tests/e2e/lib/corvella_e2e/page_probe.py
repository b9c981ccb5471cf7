"""A script of the test's own in every page of the program under test, the program's own
boot page included: the page probe (tests/e2e/probes/page_probe.cpp) is preloaded into
the program and adds the script, in the main frame at document start, to each webview.

A test that uses it names corvella-e2e-page-probe in its DEPENDS. The script reports
what it sees to the fixture host (https://corvella.test/report, as fixtureReport does).
"""

from .environment import preloaded

TARGET = "corvella-e2e-page-probe"


def environment(script):
    """The environment entries that make start_app run `script` in every page."""
    return {**preloaded(TARGET), "CORVELLA_E2E_PAGE_PROBE": script}
