#!/usr/bin/env python3
"""A user's first start, as a user makes it. Left with the Quit key while the sheet for the first
account is up (Escape leaves it up), the program ends with status 0 and the document is saved
without accounts. The next start's window shows that sheet again by itself; the name "Checking" is
typed over the one proposed, Tab goes on to the starting balance, 100 is typed and Return adds the
account. The window then shows "Checking" in its title ("Accounts:  Checking"); the Quit key quits. With SQL on the package's "Accounts.db":
one `accounts` row named "Checking" with a starting balance of 100, the `general` row's selected
account is that row, its account preferences are stored (once for this installation and once
shared), and the integrity check passes.
A second start shows the title "Accounts:  Checking" again.

Usage: first_account_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the account has been added.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402

TITLE_WITH_ACCOUNT = "Accounts:  Checking"
# From the name field, Tab passes the icon and the currency before the starting balance.
TABS_TO_STARTING_BALANCE = 3


def keys(environment, window, *pressed):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *pressed], env=environment, check=True)


def typed(environment, window, text):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    subprocess.run(["xdotool", "type", "--delay", "30", text], env=environment, check=True)


def titled(environment, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           env=environment, capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if ids else None


def quit_from_first_sheet(program, environment, database):
    """A first start left by the Quit key while the first account's sheet is up: Escape leaves the
    sheet up (its Cancel is off), the Quit key ends the program with status 0, and the document is
    saved without accounts."""
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                               "the first account's sheet")
        time.sleep(0.5)
        keys(environment, sheet, "Escape")
        time.sleep(0.5)
        if not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE):
            start.fail("Escape took away the sheet of the very first account")
        keys(environment, sheet, "ctrl+q")
        try:
            status = process.wait(timeout=start.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            start.fail("the Quit key in the first account's sheet did not quit")
        if status != 0:
            start.fail(f"the Quit key in the first account's sheet ended the program with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    if start.query(database, "SELECT count(*) FROM accounts") != [(0,)]:
        start.fail("the document quit from the first account's sheet holds accounts")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check after the Quit key in the first account's sheet")


def main():
    if len(sys.argv) < 2:
        start.fail("usage: first_account_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            start.fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-first-account-")
    environment = start.private_environment(root)
    server, display = start.start_display()
    environment["DISPLAY"] = display
    try:
        def add_checking(window):
            sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                                   "the first account's sheet")
            keys(environment, sheet, "ctrl+a")
            typed(environment, sheet, "Checking")
            keys(environment, sheet, *(["Tab"] * TABS_TO_STARTING_BALANCE), "ctrl+a")
            typed(environment, sheet, "100")
            keys(environment, sheet, "Return")
            start.wait_for(lambda: not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                           "the account sheet to close")
            shown = start.wait_for(lambda: titled(environment, TITLE_WITH_ACCOUNT),
                                   f'the title "{TITLE_WITH_ACCOUNT}"')
            if screenshot:
                time.sleep(0.5)
                start.grab_screen(environment, screenshot)
            return shown

        database = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts",
                                "Accounts.db")
        quit_from_first_sheet(program, environment, database)
        start.run_once(program, environment, then=add_checking, answer_first_account=False)

        accounts = start.query(database, "SELECT name, startingBalance, creator, number FROM accounts")
        if len(accounts) != 1 or accounts[0][:2] != ("Checking", 100):
            start.fail(f"the accounts are {accounts}, not Checking with a starting balance of 100")
        _, _, creator, number = accounts[0]
        selected = start.query(database, "SELECT selectedAccountCreator, selectedAccountNumber FROM general")
        if selected != [(creator, number)]:
            start.fail(f"the selected account is {selected}, not Checking ({creator}, {number})")
        # One row for this installation and one that every installation shares.
        stored = start.query(database, "SELECT uniqueID, count(*) FROM accountPreferences "
                                       f"WHERE accountCreator={creator} AND accountNumber={number} "
                                       "GROUP BY uniqueID")
        if len(stored) != 2 or any(count != 1 for _, count in stored):
            start.fail(f"Checking's account preferences are stored as {stored}, not once per installation")
        if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
            start.fail("Accounts.db fails the integrity check")

        start.run_once(program, environment,
                       then=lambda window: start.wait_for(lambda: titled(environment, TITLE_WITH_ACCOUNT),
                                                          f'the title "{TITLE_WITH_ACCOUNT}" on the second start'))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
