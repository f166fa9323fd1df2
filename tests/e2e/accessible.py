#!/usr/bin/env python3
"""Reads what the program's windows show as a screen reader does: through the accessibility bus
(AT-SPI), never through the database.

A test starts a session bus of its own (`SessionBus`), gives the program its address and
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (`accessible_environment`), and then asks for the rows of the
program's tables and outlines (`tables_of`). The reading itself runs in a separate process, under
the interpreter that has Debian's python3-pyatspi (the system one where the interpreter running
the test lacks it), and hands its answer back as JSON.

Run directly: accessible.py <process id> prints the tables of that process as JSON.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# The roles of the widgets whose rows are read: Qt's tables, trees and lists.
TABLE_ROLES = ("table", "tree table", "tree", "list", "list box")


class SessionBus:
    """A private session bus for one run of the program: the accessibility bus that Qt finds through
    it dies with it. Use as a context manager."""

    def __init__(self):
        self.process = None
        self.address = None
        self.runtime = None

    def __enter__(self):
        if not shutil.which("dbus-daemon"):
            raise RuntimeError("dbus-daemon is missing: run scripts/install-deps.sh")
        # The accessibility bus that the bus starts puts its socket in the runtime folder (else in
        # ~/.cache): a folder of its own keeps two tests running at once from taking each other's.
        self.runtime = tempfile.mkdtemp(prefix="tallomir-bus-")
        environment = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        env=environment)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.process.kill()
            self.process.wait()
            raise RuntimeError("the session bus did not start")
        return self

    def __exit__(self, *_):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def accessible_environment(environment, bus):
    """`environment` with the bus and Qt's accessibility bridge switched on whether or not a screen
    reader runs."""
    changed = dict(environment)
    changed["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    changed["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    changed.pop("NO_AT_BRIDGE", None)
    return changed


def _reader_interpreter():
    """An interpreter that can import pyatspi: this one, or the system's."""
    for interpreter in (sys.executable, "/usr/bin/python3"):
        if interpreter and os.access(interpreter, os.X_OK):
            probe = subprocess.run([interpreter, "-c", "import pyatspi"], capture_output=True)
            if probe.returncode == 0:
                return interpreter
    raise RuntimeError("python3-pyatspi is missing: run scripts/install-deps.sh")


def tables_of(environment, pid, timeout=30):
    """The tables and outlines that the process `pid` shows, as a list of dictionaries: "role",
    "name" (the widget's accessible name), "showing" (always true: hidden ones are not listed) and
    "rows", each row the list of its cells' texts as a screen reader would speak them. Empty while the process has not joined the accessibility bus, or
    when the bus does not answer within `timeout` seconds (a caller that waits asks again)."""
    try:
        reader = subprocess.run([_reader_interpreter(), os.path.abspath(__file__), str(pid)], env=environment,
                                capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return []
    if reader.returncode != 0:
        raise RuntimeError(f"the accessibility reader failed: {reader.stderr.strip()}")
    return json.loads(reader.stdout)


def _cell_text(cell):
    if cell is None:
        return ""
    if cell.name:
        return cell.name
    try:
        text = cell.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return ""


def _rows(table_node):
    """The rows of a table through its table interface; a list's items as rows of one cell."""
    try:
        table = table_node.queryTable()
    except NotImplementedError:
        return [[_cell_text(child)] for child in table_node if child is not None]
    return [[_cell_text(table.getAccessibleAt(row, column)) for column in range(table.nColumns)]
            for row in range(table.nRows)]


def _read(pid):
    import pyatspi  # only in the reading process

    desktop = pyatspi.Registry.getDesktop(0)
    tables = []
    for application in desktop:
        if application is None or application.get_process_id() != pid:
            continue
        stack = [application]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            # Nothing under a widget that does not show shows either: hidden sheets and a stack's
            # other pages are left unread, as a screen reader leaves them.
            if node is not application and not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            role = node.getRoleName()
            if role in TABLE_ROLES:
                tables.append({"role": role, "name": node.name, "rows": _rows(node), "showing": True})
                continue  # a table's cells are read as its rows
            stack.extend(reversed([child for child in node]))
    return tables


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: accessible.py <process id>")
    print(json.dumps(_read(int(sys.argv[1]))))
