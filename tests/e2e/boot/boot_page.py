"""The boot page of a running Corvella as the accessibility bus shows it: what a
screen reader reads is what the user sees (hidden elements are not exposed)."""

from dataclasses import dataclass

import os

from corvella_e2e import a11y, x11
from corvella_e2e.environment import artifact_path
from corvella_e2e.waits import WaitTimeout, wait_until

OFFLINE_TEXT = {
    "en": "Cannot reach the server. Please check your network; we will continue "
    "automatically once it is back.",
    "hant": "無法連接伺服器，請檢查網絡。恢復後會自動進入。",
    "hans": "连不上服务器，请检查网络。恢复后会自动进入。",
}
RETRY_LABEL = {"en": "Retry", "hant": "重試", "hans": "重试"}
DOCUMENT_LANG = {"en": "en", "hant": "zh-HK", "hans": "zh-CN"}

# The page's own timing (bootstrap/boot.js.in): an attempt gives up after
# ATTEMPT_LIMIT_S at the latest, the next one starts RETRY_S after a failure.
ATTEMPT_LIMIT_S = 10
RETRY_S = 8
# From the program's start until the page's first attempt runs and its tree is on the
# accessibility bus: a fresh program with its WebKit processes, on a machine that is
# busy with other tests (about 3 s on an idle one).
STARTUP_S = 20
# The offline state shows once the first attempt failed: at once when connections are
# refused, at its limit when they hang.
OFFLINE_WITHIN_S = STARTUP_S + ATTEMPT_LIMIT_S
# Leeway for the page's timers and the accessibility walk on a busy machine.
SLACK_S = 5
# How much later than its timer says a page's next request may reach the host on a busy
# machine: the timer firing late, a new connection and its TLS handshake.
TIMER_SLACK_S = 1
# How long after the page starts its first request that request may reach the host on a
# busy machine: a fresh network process, a new connection and its TLS handshake.
FIRST_CONNECTION_S = 2


@dataclass
class BootPageState:
    document: str = ""  # the document's title ("Corvella" on the boot page)
    lang: str = ""
    status: str = ""
    retry: object = None  # the Retry button's accessible, when shown
    spinner: bool = False

    @property
    def offline(self):
        return self.retry is not None and not self.spinner


def _text(node):
    try:
        return node.queryText().getText(0, -1)
    except (NotImplementedError, *a11y.VANISHED):  # a node without text, or one that went away
        return ""


def read(pid):
    """The boot page's state in the window of process `pid` (empty before it shows)."""
    state = BootPageState()
    for application in a11y.applications(pid=pid):
        for node in a11y.descendants(application):
            try:
                role = node.getRoleName()
                if role == "document web":
                    state.document = node.name
                elif role == "heading":
                    state.lang = node.get_object_locale()
                elif role == "paragraph":
                    state.status = _text(node)
                elif role == "push button" and node.name and state.document:
                    state.retry = node
                elif role == "progress bar":
                    state.spinner = True
            except a11y.VANISHED:
                continue
    return state


def wait_for(pid, predicate, what, timeout=OFFLINE_WITHIN_S):
    def probe():
        state = read(pid)
        return state if predicate(state) else None

    try:
        return wait_until(probe, timeout, what, interval=0.2)
    except WaitTimeout as timeout_error:
        raise WaitTimeout(f"{timeout_error} ({record_failed_wait(pid)})") from None


def _process_tree(pid):
    """`pid` and its children (WebKit's web and network processes) as "pid name" lines."""
    lines = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8") as stat:
                head, _, rest = stat.read().rpartition(")")
            if int(entry) == pid or int(rest.split()[1]) == pid:
                lines.append(f"{entry} {head.partition('(')[2]} {rest.split()[0]}")
        except (OSError, IndexError, ValueError):  # it ended while we looked
            continue
    return lines


def record_failed_wait(pid):
    """Keeps what the screen and the program's processes looked like when a wait gave up,
    while the program still runs (the harness's own screenshot comes after it stopped)."""
    try:
        screen = x11.screenshot(f"boot-page-wait-{pid}")
    except (RuntimeError, OSError) as error:  # the wait's own failure matters more
        screen = f"no screenshot ({error})"
    processes = _process_tree(pid)
    path = artifact_path(f"boot-page-wait-{pid}.txt")
    with open(path, "w", encoding="utf-8") as record:
        record.write("\n".join(processes) + "\n")
    return f"screen in {screen}, processes: {'; '.join(processes) or 'none'}"


def wait_offline(pid, timeout=OFFLINE_WITHIN_S):
    return wait_for(pid, lambda s: s.offline and s.status, "the boot page's offline state", timeout)


def press(button):
    """Presses a button as a screen reader would (its default action)."""
    button.queryAction().doAction(0)
