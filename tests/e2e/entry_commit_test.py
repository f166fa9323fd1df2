#!/usr/bin/env python3
"""Entries typed in as a user types them, read back as a screen reader reads them. On a first start
the new document's account sheet gets "Checking" with a starting balance of 0; the Account menu's
Add key adds "Savings", and a click on "Checking" in the accounts list shows it again. Ctrl++ opens
a deposit of 100.00; the sheet's rapid Debit button stores it and opens a debit, a check (its box
clicked) of 25.50 to "Grocer"; the rapid Debit button again, and the debit's payee label switched to
a transfer takes 25.00 to Savings with Return, which presses the sheet's OK. The register's balance cells, read over the
accessibility bus, show 100.00, 74.50 and 49.50, and show them again after a second start. With SQL
on the package's "Accounts.db": Checking's three rows (the check with its flag and number 1, the
transfer linked to Savings' deposit of type 100), both accounts' balances, and the integrity check.

Usage: entry_commit_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the three entries show.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from accessible import tables_of  # noqa: E402
from driving import (TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys,  # noqa: E402
                     titled, type_into, typed, wait_showing)
import driving  # noqa: E402

BALANCES = ["100.00", "74.50", "49.50"]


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
    run = driving.accessible_run("entry_commit_test.py", "tallomir-entry-commit-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()

        def add_accounts_and_entries(window):
            window = add_first_account(environment, "Checking", "0")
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
            click(environment, reader, "OK and New Debit", what="the rapid Debit button")
            click(environment, reader, "Check #", roles=("check box",), what="the check box")
            type_into(environment, reader, "Amount", "25.50")
            type_into(environment, reader, "To", "Grocer")
            click(environment, reader, "OK and New Debit", what="the rapid Debit button")
            # A pop-up button speaks its chosen item: the payee label pop-up reads "To:".
            # Its menu opens over it as a screen reader opens it, so that no mouse release lands on the
            # item under the pointer; Up reaches "Transfer:", its last item, from either end.
            label = wait_showing(reader, lambda: reader.find("To:", ("push button",)), "the payee label pop-up")
            label.queryAction().doAction(0)
            time.sleep(0.5)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Up", "Return"], env=environment, check=True)
            wait_showing(reader, lambda: reader.find("Savings", ("combo box",)), "Savings as the transfer account")
            type_into(environment, reader, "Amount", "25.00")
            keys(environment, start.visible_window(environment, "Debit"), "Return")
            start.wait_for(lambda: not start.visible_window(environment, "Debit"), "the debit sheet to close")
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
    print("ok")


if __name__ == "__main__":
    main()
