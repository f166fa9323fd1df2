#!/usr/bin/env python3
"""A new document made from a QIF file as a user makes one. On a first start the account sheet gets
"Checking". File > New > "Accounts Document from QIF File..." opens the panel, into which the path of
a copy of a file of three entries with categories is typed; the options window: OK; the save panel:
the name "Imported". The new document's window, "Imported", shows "Account 1". With SQL on "Imported.tlaccounts"
once the program quit: "Account 1" with the three entries, marked imported; the categories are
exactly those of the file, none of a new document's own; and the integrity check.

Usage: new_from_qif_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the options window is grabbed.
"""

import os
import shutil
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, titled, typed  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import")
IMPORTED = 0x2000


def new_from_qif(environment, reader, screenshot, qif, package):
    def step(window):
        add_first_account(environment, "Checking", "0")
        menus = ("menu", "menu item")
        click(environment, reader, "File", roles=menus, what="the File menu")
        click(environment, reader, "New", roles=menus, what="File > New")
        click(environment, reader, "Accounts Document from QIF File...", roles=menus, what="the QIF item")
        panel = start.wait_for(lambda: start.visible_window(environment, "Choose a QIF or QMTF file"),
                               "the panel of the QIF file")
        time.sleep(0.5)
        keys(environment, panel, "ctrl+a")
        typed(environment, qif)
        keys(environment, panel, "Return")
        options = start.wait_for(lambda: start.visible_window(environment, "QIF Import Options"),
                                 "the QIF options window")
        time.sleep(0.5)
        if screenshot:
            start.grab_screen(environment, screenshot, options)
        click(environment, reader, "OK", roles=("push button",), what="the options' OK")
        save = start.wait_for(lambda: start.visible_window(environment, "Create Accounts Document"),
                              "the panel of the new document")
        time.sleep(0.5)
        keys(environment, save, "ctrl+a")
        typed(environment, package)
        keys(environment, save, "Return")
        return start.wait_for(lambda: titled(environment, "Imported:  Account 1"), "the new document's window")

    return step


def check_document(database):
    accounts = start.query(database, "SELECT name FROM accounts")
    if accounts != [("Account 1",)]:
        start.fail(f"the accounts are {accounts}")
    rows = start.query(database, "SELECT amount, entryFlags FROM entries ORDER BY amount")
    if [round(row[0], 2) for row in rows] != [-100.58, -40.6, -20.15] or not all(row[1] & IMPORTED for row in rows):
        start.fail(f"the entries are {rows}")
    names = sorted(row[0] for row in start.query(database, "SELECT name FROM categories"))
    if names != ["Food", "Groceries", "Shopping", "Usual Expenses"]:
        start.fail(f"the categories are {names}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("new_from_qif_test.py", "tallomir-new-from-qif-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        qif = os.path.join(root, "categories.qif")
        shutil.copyfile(os.path.join(FIXTURES, "actual-data-with-categories.qif"), qif)
        package = os.path.join(root, "Imported")
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=new_from_qif(environment, reader, screenshot, qif, package))
        check_document(os.path.join(package + ".tlaccounts", "Accounts.db"))
    print("ok")


if __name__ == "__main__":
    main()
