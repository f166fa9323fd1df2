#!/usr/bin/env python3
"""Entries typed in as a user types them, read back as a screen reader reads them. On a first start
the new document's account sheet gets "Checking" with a starting balance of 0; the Account menu's
Add key adds "Savings", and a click on "Checking" in the accounts list shows it again. Ctrl++ opens
a deposit of 100.00; the sheet's rapid Debit button stores it and opens a debit, a check (its box
clicked) of 25.50 to "Grocer"; the rapid Debit button again, and the debit's payee label switched to
a transfer takes 25.00 to Savings with OK. The register's balance cells, read over the
accessibility bus, show 100.00, 74.50 and 49.50, and show them again after a second start. With SQL
on the package's "Accounts.db": Checking's three rows (the check with its flag and number 1, the
transfer linked to Savings' deposit of type 100), both accounts' balances, and the integrity check.

Usage: entry_commit_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the three entries show.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from accessible import tables_of  # noqa: E402

TITLE_WITH_CHECKING = "Accounts:  Checking"
BALANCES = ["100.00", "74.50", "49.50"]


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

    def walk(self, node, depth=0):
        if node is None or depth > 40:
            return
        yield node
        try:
            count = node.childCount
        except Exception:  # a node that went away while it was read
            return
        for index in range(min(count, 2000)):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from self.walk(child, depth + 1)

    def find(self, name, roles=None, showing=True):
        """The first node named `name` that shows; with `showing` False, a hidden one when none shows."""
        app = self.application()
        hidden = None
        for node in self.walk(app):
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


def balances_shown(environment, window):
    """Whether a table of the program's window shows the three balances in order, read as a screen
    reader reads its rows (accessible.py)."""
    found = subprocess.run(["xdotool", "getwindowpid", window], env=environment, capture_output=True, text=True)
    if not found.stdout.strip():
        return False
    for table in tables_of(environment, int(found.stdout)):
        place = 0
        for row in table["rows"]:
            # The cells show the currency's symbol before the figure.
            if place < len(BALANCES) and any(re.sub(r"[^0-9.\-]", "", cell) == BALANCES[place] for cell in row):
                place += 1
        if place == len(BALANCES):
            return True
    return False


def main():
    if len(sys.argv) < 2:
        start.fail("usage: entry_commit_test.py <tallomir executable> [screenshot.png]")
    # The accessibility bus lives on a session bus of the test's own.
    # Debian's bindings belong to Debian's own Python, which may not be the one running this.
    if "TALLOMIR_TEST_SESSION_BUS" not in os.environ:
        os.environ["TALLOMIR_TEST_SESSION_BUS"] = "1"
        # The accessibility bus puts its socket in the runtime folder (else in ~/.cache): a folder
        # of the run's own keeps two tests running at once from taking each other's.
        os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="tallomir-bus-")
        interpreter = sys.executable
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            interpreter = "/usr/bin/python3"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", interpreter, *sys.argv])
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            start.fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-entry-commit-")
    environment = start.private_environment(root)
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    server, display = start.start_display()
    environment["DISPLAY"] = display
    os.environ["DISPLAY"] = display
    try:
        reader = ScreenReader()

        def add_accounts_and_entries(window):
            sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                                   "the first account's sheet")
            keys(environment, sheet, "ctrl+a")
            typed(environment, "Checking")
            keys(environment, sheet, "Tab", "Tab", "Tab", "ctrl+a")
            typed(environment, "0")
            keys(environment, sheet, "Return")
            start.wait_for(lambda: not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                           "the account sheet to close")
            window = start.wait_for(lambda: titled(environment, TITLE_WITH_CHECKING), "Checking's window")
            keys(environment, window, "ctrl+alt+n")
            sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                                   "the sheet of the second account")
            keys(environment, sheet, "ctrl+a")
            typed(environment, "Savings")
            keys(environment, sheet, "Return")
            start.wait_for(lambda: titled(environment, "Accounts:  Savings"), "Savings' window")
            click(environment, reader, "Checking", what="Checking in the accounts list")
            window = start.wait_for(lambda: titled(environment, TITLE_WITH_CHECKING), "Checking shown again")

            keys(environment, window, "ctrl+plus")
            sheet = start.wait_for(lambda: start.visible_window(environment, "Deposit"), "the deposit sheet")
            time.sleep(0.5)
            # The keyboard starts in the date: Tab passes its three sections and the type.
            keys(environment, sheet, "Tab", "Tab", "Tab", "Tab")
            typed(environment, "100.00")
            click(environment, reader, "-", what="the rapid Debit button")
            click(environment, reader, "Check #", roles=("check box",), what="the check box")
            type_into(environment, reader, "Amount", "25.50")
            type_into(environment, reader, "To", "Grocer")
            click(environment, reader, "-", what="the rapid Debit button")
            # A pop-up button speaks its chosen item: the payee label pop-up reads "To:".
            click(environment, reader, "To:", roles=("combo box",), what="the payee label pop-up")
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Down", "Return"], env=environment, check=True)
            wait_showing(reader, lambda: reader.find("Savings", ("combo box",)), "Savings as the transfer account")
            type_into(environment, reader, "Amount", "25.00")
            click(environment, reader, "OK", roles=("push button",))
            start.wait_for(lambda: balances_shown(environment, window), "the balances 100.00, 74.50 and 49.50 in the register")
            if screenshot:
                time.sleep(0.5)
                start.grab_screen(environment, screenshot)
            return window

        start.run_once(program, environment, then=add_accounts_and_entries, title="Accounts",
                       answer_first_account=False)
        start.run_once(program, environment, title="Accounts",
                       then=lambda window: start.wait_for(lambda: balances_shown(environment, window) and window,
                                                          "the same balances after a second start"))

        database = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts",
                                "Accounts.db")
        accounts = dict((name, (creator, number, balance)) for name, creator, number, balance in start.query(
            database, "SELECT name, creator, number, balance FROM accounts"))
        if set(accounts) != {"Checking", "Savings"}:
            start.fail(f"the accounts are {sorted(accounts)}")
        checking, savings = accounts["Checking"], accounts["Savings"]
        if (checking[2], savings[2]) != (49.5, 25.0):
            start.fail(f"the balances are {checking[2]} and {savings[2]}, not 49.5 and 25.0")
        rows = start.query(database, "SELECT amount, entryFlags & 0x14, checkNumber, linkedEntryCreator, "
                                     "linkedEntryNumber FROM entries WHERE accountCreator=? AND accountNumber=? "
                                     "ORDER BY amount DESC" .replace("?", "{}").format(checking[0], checking[1]))
        if [row[0] for row in rows] != [100.0, -25.0, -25.5]:
            start.fail(f"Checking holds {rows}")
        check = rows[2]
        if check[1] & 0x10 != 0x10 or check[2] != 1:
            start.fail(f"the check is stored as {check}")
        transfer = rows[1]
        mirror = start.query(database, "SELECT amount, typeNumber, accountNumber FROM entries WHERE creator={} AND "
                                       "number={}".format(transfer[3], transfer[4]))
        if transfer[1] & 0x4 != 0x4 or mirror != [(25.0, 100, savings[1])]:
            start.fail(f"the transfer {transfer} has the mirror {mirror}")
        if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
            start.fail("Accounts.db fails the integrity check")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)
        if os.path.basename(os.environ.get("XDG_RUNTIME_DIR", "")).startswith("tallomir-bus-"):
            shutil.rmtree(os.environ["XDG_RUNTIME_DIR"], ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
