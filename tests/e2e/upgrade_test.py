#!/usr/bin/env python3
"""Starts Tallomir on a document of data version 21, as a user would, on a virtual display of its own.

The first start makes the first document and quits. The test then puts a database built from the
fixture of data version 21 (tests/store/fixtures/version21.sql) in its package. The second start
asks whether to update the document: Return on "Update", and the main window shows, its accounts
list showing the fixture's accounts (read from the accessibility bus, as a screen reader reads it:
accessible.py). After the Quit key, the package's database holds data version 28, passes the
integrity check, and still holds the fixture's accounts and entries, each entry with its
userModifiedDate equal to its modifiedDate.

Usage: upgrade_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the question is up.
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible import SessionBus, accessible_environment, tables_of  # noqa: E402
from repair_test import alert_windows, focus_new_alert, passes_integrity_check  # noqa: E402
import start_test  # noqa: E402  (the first account's sheet)
from start_test import (WINDOW_TITLE, fail, grab_screen, private_environment, query, run_once,  # noqa: E402
                        start_display, visible_window, wait_for)

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store", "fixtures", "version21.sql")


def put_fixture_in_place(database):
    """Replaces the package's database with one built from the fixture, beside it and renamed."""
    built = database + ".fixture"
    with open(FIXTURE, encoding="utf-8") as script:
        connection = sqlite3.connect(built)
        try:
            connection.executescript(script.read())
        finally:
            connection.close()
    os.chmod(built, 0o600)
    os.replace(built, database)
    if query(database, "SELECT dataVersion FROM general") != [(21,)]:
        fail("the package does not hold the fixture of data version 21")
    return query(database, "SELECT name FROM accounts ORDER BY name"), \
        query(database, "SELECT number FROM entries ORDER BY number")


def shown_accounts(environment, process, accounts):
    """The rows of the window's lists that name one of `accounts`, as a screen reader reads them;
    None until a list shows them all."""
    names = {name for (name,) in accounts}
    try:
        tables = tables_of(environment, process.pid)
    except RuntimeError as error:
        fail(str(error))
    for table in tables:
        shown = [row[0].strip() for row in table["rows"] if row and row[0].strip() in names]
        if set(shown) == names:
            return shown
    return None


def update_on_start(program, environment, screenshot, accounts):
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        question = focus_new_alert(environment, process, [], "the question whether to update")
        if screenshot:
            grab_screen(environment, screenshot)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        wait_for(lambda: question not in alert_windows(environment, process), "the question to close")

        def main_window():
            if process.poll() is not None:
                fail(f"the program ended (status {process.returncode}) before its window showed")
            return visible_window(environment, WINDOW_TITLE)

        window = wait_for(main_window, "the main window")
        shown = wait_for(lambda: shown_accounts(environment, process, accounts), "the accounts list")
        if sorted(shown) != sorted(name for (name,) in accounts):
            fail(f"the accounts list shows {shown}, not the fixture's accounts {accounts}")
        start_test.add_first_account(environment)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], env=environment, check=True)
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("the program did not quit")
        if status != 0:
            fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def check_updated(database, accounts, entries):
    if not passes_integrity_check(database):
        fail("the updated Accounts.db fails the integrity check")
    if query(database, "SELECT dataVersion FROM general") != [(28,)]:
        fail("the updated Accounts.db is not of data version 28")
    if query(database, "SELECT name FROM accounts ORDER BY name") != accounts:
        fail("the fixture's accounts did not survive the update")
    if query(database, "SELECT number FROM entries ORDER BY number") != entries:
        fail("the fixture's entries did not survive the update")
    unequal = query(database, "SELECT number FROM entries WHERE userModifiedDate IS NOT modifiedDate")
    if unequal:
        fail(f"entries {unequal} have a userModifiedDate other than their modifiedDate")


def main():
    if len(sys.argv) < 2:
        fail("usage: upgrade_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool", "dbus-daemon"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-upgrade-")
    environment = private_environment(root)

    server, display = start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        run_once(program, environment)
        database = os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db")
        accounts, entries = put_fixture_in_place(database)
        with SessionBus() as bus:
            update_on_start(program, accessible_environment(environment, bus), screenshot, accounts)
        check_updated(database, accounts, entries)
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("the program asks before it updates a document of data version 21, the updated document's "
          "window lists its accounts, and it saves at data version 28 with its accounts and entries")


if __name__ == "__main__":
    main()
