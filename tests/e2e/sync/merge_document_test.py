#!/usr/bin/env python3
"""Another Accounts document merged into the open one as a user merges it. The program's own
document holds "Checking" with a deposit "From A" of 10.00; a second document, "Other", holds
"Savings" with a deposit "From B" of 20.00. File > Merge with Document... opens the panel, into which
the second package's path is typed. The document comes back with both accounts; All Accounts shows
both deposits. With SQL once the program quit: the program's package holds both accounts and both
entries, once each, and passes the integrity check; the second package is byte for byte as it was.

Usage: merge_document_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed while All Accounts shows both deposits.
"""

import os
import sqlite3
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The import tests' helpers (package_database, shows_text) serve these tests too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "interchange"))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, click, keys, titled, typed, wait_showing  # noqa: E402
from import_qif_test import package_database, shows_text  # noqa: E402

LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources", "Accounts.sql")
PANEL_TITLE = "Merge with Document"
WHATS_NEW = "What's New in Tallomir"


def build_document(database, creator, document_id, account, description, amount):
    """A document of its own identity holding one account with one deposit."""
    os.makedirs(os.path.dirname(database), exist_ok=True)
    connection = sqlite3.connect(database)
    with open(LAYOUT, encoding="utf-8") as layout:
        connection.executescript(layout.read())
    connection.execute("INSERT INTO creators (creator, number) VALUES (?, 0)", (creator,))
    connection.execute("UPDATE general SET documentID=?, creator=?", (document_id, creator))
    connection.execute("INSERT INTO accounts (name, creator, number, version, currency, hidden, modifiedDate) "
                       "VALUES (?, 0, 10001, 28, 'USD', 0, 1)", (account,))
    connection.execute("INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, "
                       "entryFlags, description, folderCreator, modifiedDate) "
                       "VALUES (0, 10001, 0, 20001, 20260102, ?, 2, ?, 2147483647, 1)", (amount, description))
    connection.commit()
    connection.close()


def merge_other(environment, reader, screenshot, other):
    def step(window):
        # A first start shows What's New over the document window, which then has the menus.
        notes = start.wait_for(lambda: titled(environment, WHATS_NEW), "What's New")
        keys(environment, notes, "ctrl+w")
        start.wait_for(lambda: not titled(environment, WHATS_NEW), "What's New to close")
        menus = ("menu", "menu item")
        click(environment, reader, "File", roles=menus, what="the File menu")
        click(environment, reader, "Merge with Document...", roles=menus, what="File > Merge with Document...")
        panel = start.wait_for(lambda: start.visible_window(environment, PANEL_TITLE), "the merge panel")
        time.sleep(0.5)
        keys(environment, panel, "ctrl+a")
        typed(environment, other)
        keys(environment, panel, "Return")
        start.wait_for(lambda: not start.visible_window(environment, PANEL_TITLE), "the panel to close")
        # The document closes and opens again with the merged data, in a window of its own.
        wait_showing(reader, lambda: reader.find("Savings"), "the merged account in the accounts list")
        window = start.wait_for(lambda: start.visible_window(environment, start.WINDOW_TITLE),
                                "the reopened window")
        click(environment, reader, "All Accounts", what="All Accounts")
        wait_showing(reader, lambda: shows_text(reader, "From A") and shows_text(reader, "From B"),
                     "both deposits in All Accounts")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, window)
        return window

    return step


def check_merged(database):
    accounts = start.query(database, "SELECT name FROM accounts ORDER BY name")
    if accounts != [("Checking",), ("Savings",)]:
        start.fail(f"the accounts are {accounts}")
    entries = start.query(database, "SELECT description, amount FROM entries ORDER BY description")
    if entries != [("From A", 10.0), ("From B", 20.0)]:
        start.fail(f"the entries are {entries}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("merge_document_test.py", "tallomir-merge-document-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        own = package_database(root)
        build_document(own, bytes(range(16)), "own document", "Checking", "From A", 10.0)
        other = os.path.join(root, "Other.tlaccounts")
        other_database = os.path.join(other, "Accounts.db")
        build_document(other_database, bytes(range(16, 32)), "other document", "Savings", "From B", 20.0)
        with open(other_database, "rb") as file:
            before = file.read()
        start.run_once(program, environment, answer_first_account=False,
                       then=merge_other(environment, reader, screenshot, other))
        check_merged(own)
        with open(other_database, "rb") as file:
            if file.read() != before:
                start.fail("the other document was changed")
    print("ok")


if __name__ == "__main__":
    main()
