"""A recording file manager on the session bus, for tests of "reveal in folder".

The harness's desktop has no file manager, so a program that reveals a file falls
back to opening its folder. A test that wants the first path starts this one:

    with RecordingFileManager() as file_manager:
        ...
        call = file_manager.wait_for_call(since)   # {"method", "uris", "startup_id", "time"}

It owns org.freedesktop.FileManager1, records ShowItems, ShowFolders and
ShowItemProperties calls as JSON lines, and opens nothing. Run as a program
(python3 -m corvella_e2e.file_manager LOG) it is the service itself.
"""

import json
import os
import sys
import time

from . import records
from .environment import artifact_path

BUS_NAME = "org.freedesktop.FileManager1"
OBJECT_PATH = "/org/freedesktop/FileManager1"
METHODS = ("ShowItems", "ShowFolders", "ShowItemProperties")
INTERFACE_XML = (
    f'<node><interface name="{BUS_NAME}">'
    + "".join(
        f'<method name="{name}"><arg type="as" name="URIs" direction="in"/>'
        '<arg type="s" name="StartupId" direction="in"/></method>'
        for name in METHODS
    )
    + "</interface></node>"
)


class RecordingFileManager:
    def __init__(self):
        self.log_path = artifact_path("file-manager.jsonl")
        self.program = None

    def __enter__(self):
        from .process import Program, environment

        open(self.log_path, "w", encoding="utf-8").close()
        self.program = Program(
            [sys.executable, "-m", "corvella_e2e.file_manager", self.log_path],
            env=environment(), name="file-manager",
        )
        self.program.wait_for_output("ready", timeout=15)
        return self

    def __exit__(self, *exc):
        self.program.stop()

    def calls(self):
        return records.read(self.log_path)

    def wait_for_call(self, since=0.0, timeout=10):
        return records.wait_for_record(self.log_path, since, timeout, "a file manager call")


def serve(log_path):
    from gi.repository import Gio, GLib

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        uris, startup_id = parameters.unpack()
        record = {"method": method, "uris": uris, "startup_id": startup_id, "time": time.time()}
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        invocation.return_value(None)

    def on_bus(connection, name):
        interface = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML).interfaces[0]
        connection.register_object(OBJECT_PATH, interface, on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_name_lost(connection, name):
        print(f"could not own {name}", file=sys.stderr, flush=True)
        loop.quit()

    loop = GLib.MainLoop()
    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
                     on_bus, on_name, on_name_lost)
    loop.run()


if __name__ == "__main__":
    serve(os.path.abspath(sys.argv[1]))
