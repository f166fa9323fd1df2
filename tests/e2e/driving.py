"""Driving the program as a user does: keys and text through xdotool, and clicks on controls found
by their accessible names over the accessibility bus, on a session bus of the test's own.

`under_own_session_bus` runs the calling test again under a session bus of its own; `ScreenReader`
finds the program's controls; `click`, `type_into`, `keys` and `typed` act on them; and
`add_first_account` answers the first start's account sheet with a name and a starting balance.
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

import start_test as start

# The title of a document window that shows the account "Checking".
TITLE_WITH_CHECKING = "Accounts:  Checking"

# Tables and outlines, whose children are their cells and headers.
TABLE_ROLES = ("table", "tree table", "tree")
# Roles of controls that are never a table's cell: a search for them need not read the cells.
CONTROL_ROLES = {"push button", "combo box", "text", "entry", "radio button", "menu", "menu item",
                 "page tab", "spin button", "toggle button", "label", "dialog", "frame"}


def under_own_session_bus():
    """Runs this test again under a session bus of its own (once), on which the accessibility bus
    lives. Debian's bindings belong to Debian's own Python, which may not be the one running this."""
    if "TALLOMIR_TEST_SESSION_BUS" in os.environ:
        return
    os.environ["TALLOMIR_TEST_SESSION_BUS"] = "1"
    # The accessibility bus puts its socket in the runtime folder (else in ~/.cache): a folder of
    # the run's own keeps two tests running at once from taking each other's.
    os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="tallomir-bus-")
    interpreter = sys.executable
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        interpreter = "/usr/bin/python3"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", interpreter, *sys.argv])


def remove_own_runtime_folder():
    """Removes the runtime folder `under_own_session_bus` made."""
    import shutil
    if os.path.basename(os.environ.get("XDG_RUNTIME_DIR", "")).startswith("tallomir-bus-"):
        shutil.rmtree(os.environ["XDG_RUNTIME_DIR"], ignore_errors=True)


def keys(environment, window, *pressed):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *pressed], env=environment, check=True)


def typed(environment, text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], env=environment, check=True)


def titled(environment, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           env=environment, capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if ids else None


class ScreenReader:
    """The program's widgets as the accessibility bus shows them."""

    def __init__(self):
        import pyatspi  # Debian's python3-pyatspi; scripts/install-deps.sh installs it
        self.pyatspi = pyatspi

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name and "tallomir" in app.name.lower():
                # Sheets move their panes between widgets: a cached tree would show them empty.
                try:
                    from gi.repository import Atspi
                    app.set_cache_mask(Atspi.Cache.NONE)
                    app.clear_cache()
                except Exception:
                    pass
                return app
        return None

    def walk(self, node, depth=0, hidden=False, cells=True):
        """`node` and the nodes under it. Below `node` the children of a node that does not show
        are left out unless `hidden` asks for them: no child of a hidden widget shows, and hidden
        sheets, closed menus and a stack's other pages make up most of the tree, each node of which
        costs a round trip over the bus. Without `cells` the cells of tables and outlines are left
        out too: a register's rows are most of what shows."""
        if node is None or depth > 40:
            return
        yield node
        try:
            count = node.childCount
            if count and depth > 0:
                if not hidden and not node.getState().contains(self.pyatspi.STATE_SHOWING):
                    return
                if not cells and node.getRoleName() in TABLE_ROLES:
                    return
        except Exception:  # a node that went away while it was read
            return
        for index in range(min(count, 2000)):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from self.walk(child, depth + 1, hidden, cells)

    def find(self, name, roles=None, showing=True):
        """The first node named `name` that shows; with `showing` False, a hidden one when none shows."""
        app = self.application()
        hidden = None
        cells = not roles or not set(roles) <= CONTROL_ROLES
        for node in self.walk(app, cells=cells):
            try:
                # List cells pad their texts with a space.
                if (node.name or "").strip() != name:
                    continue
                if roles and node.getRoleName() not in roles:
                    continue
                if node.getState().contains(self.pyatspi.STATE_SHOWING):
                    return node
                hidden = hidden or node
            except Exception:
                continue
        return None if showing else hidden

    def centre(self, node):
        extents = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(environment, reader, name, roles=None, what=None):
    # The role tells a field from the register's headers of the same name.
    node = wait_showing(reader, lambda: reader.find(name, roles, showing=roles is None), what or f'"{name}"')
    x, y = reader.centre(node)
    if os.environ.get("TALLOMIR_TEST_VERBOSE"):
        print(f"click {name!r} ({node.getRoleName()}) at {x},{y}", file=sys.stderr)
    # The display runs no window manager: a click does not give a sheet the keyboard by itself.
    for title in ("Deposit", "Debit"):
        sheet = start.visible_window(environment, title)
        if sheet:
            subprocess.run(["xdotool", "windowfocus", "--sync", sheet], env=environment, check=False)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def wait_showing(reader, predicate, what):
    """start.wait_for, listing what the screen reader sees when it gives up."""
    deadline = time.monotonic() + start.WAIT_SECONDS
    while time.monotonic() < deadline:
        answer = predicate()
        if answer:
            return answer
        time.sleep(0.2)
    for node in reader.walk(reader.application()):
        try:
            if node.getState().contains(reader.pyatspi.STATE_SHOWING) or node.name:
                print(f"  {node.getRoleName()}: {node.name!r}", file=sys.stderr)
        except Exception:
            continue
    start.fail(f"gave up waiting for {what}")


def type_into(environment, reader, name, text):
    click(environment, reader, name, roles=("text", "combo box", "entry"), what=f'the field "{name}"')
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
    typed(environment, text)


def add_first_account(environment, name, balance):
    """Fills the first start's account sheet with `name` and the starting `balance` and adds the
    account with Return; answers the window that shows it."""
    sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                           "the first account's sheet")
    keys(environment, sheet, "ctrl+a")
    typed(environment, name)
    keys(environment, sheet, "Tab", "Tab", "Tab", "ctrl+a")
    typed(environment, balance)
    keys(environment, sheet, "Return")
    start.wait_for(lambda: not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                   "the account sheet to close")
    return start.wait_for(lambda: titled(environment, f"Accounts:  {name}"), f"{name}'s window")


@contextlib.contextmanager
def accessible_run(script, prefix):
    """What a test driving the program runs in: its arguments read (the program, and a screenshot's
    path or None), a session bus of its own, a private data folder and environment, and a display;
    all of it gone afterwards. Yields (program, screenshot, root folder, environment)."""
    if len(sys.argv) < 2:
        start.fail(f"usage: {script} <tallomir executable> [screenshot.png]")
    # The accessibility bus lives on a session bus of the test's own.
    under_own_session_bus()
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            start.fail(f"{tool} is missing: run scripts/install-deps.sh")
    root = tempfile.mkdtemp(prefix=prefix)
    environment = start.private_environment(root)
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    server, display = start.start_display()
    environment["DISPLAY"] = display
    os.environ["DISPLAY"] = display
    try:
        yield program, screenshot, root, environment
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)
        remove_own_runtime_folder()
