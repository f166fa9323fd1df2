#!/usr/bin/env python3
"""Categories and currencies changed in the All Accounts options sheet as a user does it. On a first
start the account sheet gets "Checking"; with the program quit, the categories Food, Food:Dining and
Groceries and two entries of Checking in Food:Dining go into the package's "Accounts.db". On the
second start the All Accounts row is chosen and Account > All Accounts Options... opens the sheet:
Dining is selected and removed with Delete, the replacement pop-up set to Groceries and the
window confirmed with Return; Add makes a category renamed "Travel"; on the Currencies segment Add
opens the currency editor, which gets the code EUR, the description Euro and the rate 1.10; OK on
the editor and on the sheet. With SQL once the program quit: one tombstone, Dining's; both
entries in Groceries; the categories Food, Groceries and Travel; EUR at 1.1; the integrity check.
A third start lists Travel and no Dining under Entry > Categories.

Usage: all_accounts_options_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the replacement window asks.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, type_into, typed, wait_showing  # noqa: E402

MENUS = ("menu", "menu item")
DINING = (0, 900102)


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_categories_and_entries(database):
    """Food with Dining, Groceries, and two entries of Checking in Dining, as another device would. The
    new document's own categories and its euro go first, so that the tree holds these three alone and
    the euro can be added."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        connection.execute("DELETE FROM categories")
        connection.execute("DELETE FROM currencies WHERE code='EUR'")
        connection.execute(
            "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
            "('Food',0,900101,5,2147483647,0),('Dining',0,900102,5,0,900101),('Groceries',0,900103,5,2147483647,0)")
        for place, amount in enumerate((-12.0, -30.0)):
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "folderCreator, folderNumber, categoryCreator, categoryNumber) "
                "VALUES (?, ?, 0, ?, 20260105, ?, 1, 2147483647, 0, ?, ?)",
                (creator, number, 900201 + place, amount, *DINING))
        connection.commit()
    finally:
        connection.close()


def press(environment, reader, node):
    x, y = reader.centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def change_options(environment, reader, screenshot):
    def step(window):
        row = reader.find("All Accounts")
        if row is not None:
            press(environment, reader, row)
        click(environment, reader, "Account", roles=MENUS, what="the Account menu")
        click(environment, reader, "All Accounts Options...", roles=MENUS, what="Account > All Accounts Options...")
        sheet = start.wait_for(lambda: start.visible_window(environment, "All Accounts Options"), "the options sheet")
        dining = wait_showing(reader, lambda: reader.find("Dining"), "Dining in the categories outline")
        press(environment, reader, dining)
        keys(environment, sheet, "Delete")
        asking = start.wait_for(lambda: start.visible_window(environment, "Remove Category"),
                                "the replacement window")
        # A screen reader names a pop-up by the item it shows: every replacement starts on "None".
        click(environment, reader, "None", roles=("combo box",), what="the replacement pop-up")
        click(environment, reader, "Groceries", roles=("menu item", "list item"), what="Groceries in the pop-up")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, asking)
        keys(environment, asking, "Return")
        start.wait_for(lambda: not start.visible_window(environment, "Remove Category"),
                       "the replacement window to close")
        click(environment, reader, "Add Category", roles=("push button",), what="the Add button")
        time.sleep(0.3)
        keys(environment, sheet, "ctrl+a")
        typed(environment, "Travel")
        keys(environment, sheet, "Return")
        click(environment, reader, "Currencies", roles=("check box", "push button", "page tab", "radio button", "toggle button"),
              what="the Currencies segment")
        click(environment, reader, "Add Currency", roles=("push button",), what="the Add Currency button")
        editor = start.wait_for(lambda: start.visible_window(environment, "Currency"), "the currency editor")
        type_into(environment, reader, "Currency Code", "EUR")
        type_into(environment, reader, "Currency Description", "Euro")
        type_into(environment, reader, "Rate", "1.10")
        keys(environment, editor, "Return")
        start.wait_for(lambda: not start.visible_window(environment, "Currency"), "the currency editor to close")
        click(environment, reader, "OK", roles=("push button",), what="the sheet's OK")
        start.wait_for(lambda: not start.visible_window(environment, "All Accounts Options"),
                       "the options sheet to close")
        return window

    return step


def check_categories_menu(environment, reader):
    def step(window):
        click(environment, reader, "Entry", roles=MENUS, what="the Entry menu")
        click(environment, reader, "Categories", roles=MENUS, what="Entry > Categories")
        wait_showing(reader, lambda: reader.find("Travel", MENUS), "Travel under Entry > Categories")
        if reader.find("Dining", MENUS) is not None:
            start.fail("Entry > Categories still lists Dining")
        keys(environment, window, "Escape", "Escape")
        return window

    return step


def check_document(database):
    if start.query(database, "SELECT creator, number FROM removedcategories") != [DINING]:
        start.fail(f"the tombstones are {start.query(database, 'SELECT * FROM removedcategories')}")
    named = start.query(database, "SELECT categoryNumber FROM entries WHERE number IN (900201, 900202)")
    if named != [(900103,), (900103,)]:
        start.fail(f"the entries name the categories {named}")
    names = [name for (name,) in start.query(database, "SELECT name FROM categories ORDER BY name")]
    if names != ["Food", "Groceries", "Travel"]:
        start.fail(f"the categories are {names}")
    if start.query(database, "SELECT rate FROM currencies WHERE code='EUR'") != [(1.1,)]:
        start.fail(f"the currencies are {start.query(database, 'SELECT code, rate FROM currencies')}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("all_accounts_options_test.py", "tallomir-options-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_categories_and_entries(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=change_options(environment, reader, screenshot))
        check_document(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=check_categories_menu(environment, reader))
    print("ok")


if __name__ == "__main__":
    main()
