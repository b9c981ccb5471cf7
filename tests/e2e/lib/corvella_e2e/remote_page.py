"""Pages that a test drives one command at a time.

`SCRIPT`, given to the fixture's pages as their page script, fetches
the fixture route "/command" every 100 ms. A command is JavaScript for one kind of
window, "main" (a page without an opener) or "popup" (one with): the first page of
that kind that sees a new command evaluates it in the global scope, waits for its
value when it is a promise, and reports "ack-<id>" with the page's instance (a random
id per document), its address, the value and any error; then it evaluates the
command's "after" code (a navigation, say, which would otherwise cut the report
short), which finds the value in `lastCommandValue`. A page takes only commands sent
after it loaded, or after it came back from the back-forward cache, so a page that a
command showed does not run that command again (a page that "history.back()" brings
back would otherwise go back once more). Frames take no commands.

A test learns whether a navigation left the page by comparing the instance of two
acknowledgements.
"""

import itertools
import json

from .fixture import Fixture

SCRIPT = r"""
(() => {
  if (window.top !== window) return;  // frames take no commands
  const where = window.opener ? "popup" : "main";
  let loaded = Date.now();
  addEventListener("pageshow", (event) => { if (event.persisted) loaded = Date.now(); });
  const instance = Math.random().toString(36).slice(2);
  let last = 0;
  fixtureReport("page-" + where, {instance, href: location.href, title: document.title});
  async function step() {
    let command = null;
    try {
      command = await (await fetch("/command", {cache: "no-store"})).json();
    } catch (e) {}
    if (command && command.where === where && command.id > last && command.sent >= loaded) {
      last = command.id;
      let value = null, error = null;
      try {
        value = await (0, eval)(command.code);
      } catch (e) {
        error = String(e);
      }
      window.lastCommandValue = value;
      await fixtureReport("ack-" + command.id,
                          {instance, href: location.href, value: value === undefined ? null : value, error});
      if (command.after) (0, eval)(command.after);
    }
    setTimeout(step, 100);
  }
  step();
})();
"""

_ids = itertools.count(int(Fixture.now()))


class RemotePage:
    """Sends commands to the pages that run SCRIPT and waits for their answers."""

    def __init__(self, fixture, routes=None):
        """`routes`: the scenario's other routes, kept beside "/command"."""
        self.fixture = fixture
        self.routes = dict(routes or {})

    def send(self, code, where="main", after=None):
        """Posts a command and returns its id (the page answers it with "ack-<id>")."""
        command_id = next(_ids)
        body = json.dumps({"id": command_id, "where": where, "code": code, "after": after,
                           "sent": int(Fixture.now() * 1000)})
        command = {"body": body, "content_type": "application/json"}
        self.fixture.scenario(routes={**self.routes, "/command": command})
        return command_id

    def wait(self, command_id, timeout=20):
        """The acknowledgement's data: {"instance", "href", "value", "error"}."""
        return self.fixture.wait_for_report(f"ack-{command_id}", timeout=timeout)["data"]

    def run(self, code, where="main", timeout=20, after=None):
        """Runs `code` in a page and returns its acknowledgement's data."""
        return self.wait(self.send(code, where, after), timeout)

    def navigate(self, address, where="main", timeout=20):
        """Sends the page to `address` once it has answered; returns that answer (the
        page as it was before)."""
        return self.run("null", where, timeout, after=f"location.href = {json.dumps(address)}")
