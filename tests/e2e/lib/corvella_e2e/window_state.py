"""The window-state file that the program writes as it ends, in the harness's config folder."""

import json
import os

# Corvella's; the framework's smoke program has an identifier of its own.
IDENTIFIER = "org.example.corvella-shell"


def path(env=None, identifier=IDENTIFIER):
    """The file of the program `identifier` in the config folder of `env` (start_app's
    overrides) or of the harness."""
    config = (env or {}).get("XDG_CONFIG_HOME") or os.environ.get("XDG_CONFIG_HOME") or \
        os.path.join(os.path.expanduser("~"), ".config")
    return os.path.join(config, identifier, ".window-state.json")


def forget(env=None, identifier=IDENTIFIER):
    """Removes the file, so that a test sees whether the next run writes one."""
    try:
        os.remove(path(env, identifier))
    except FileNotFoundError:
        pass


def saved(env=None, identifier=IDENTIFIER):
    """The saved windows by label, or None when there is no file."""
    try:
        with open(path(env, identifier), encoding="utf-8") as state:
            return json.load(state)
    except FileNotFoundError:
        return None
