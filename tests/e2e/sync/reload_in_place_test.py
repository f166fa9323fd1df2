#!/usr/bin/env python3
"""The window reloads its document in place when another installation saved the package, and the
user stays where they were. On a first start the account sheet gets "Checking"; with the program
quit, four deposits go into the package's "Accounts.db": "Rent" twice and "Food" twice. On the
second start Ctrl+F puts the keyboard into the register's search field and "Rent" typed leaves the
two rents. While the program runs, another installation saves the package with a third rent and
with the register's search emptied in its copy of the account. The window takes the third rent in
and still searches for "Rent": three rows, no "Food", the search field holding "Rent" with the
keyboard in it.

Usage: reload_in_place_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed once the third rent shows.
"""

import datetime
import os
import shutil
import sqlite3
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, keys, wait_showing  # noqa: E402

DEPOSIT = 0x2
ENTRIES = ["Rent", "Food", "Rent", "Food"]


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entry(connection, place, description):
    ((creator, number),) = connection.execute(
        "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
    day = datetime.date.today() - datetime.timedelta(days=7 - place)
    connection.execute(
        "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
        "folderCreator, folderNumber, description) VALUES (?, ?, ?, ?, ?, ?, ?, 2147483647, 0, ?)",
        (creator, number, creator, 900001 + place, day.year * 10000 + day.month * 100 + day.day, 10 + place,
         DEPOSIT, description))


def add_entries(database):
    connection = sqlite3.connect(database)
    try:
        for place, description in enumerate(ENTRIES):
            add_entry(connection, place, description)
        connection.commit()
    finally:
        connection.close()


def save_from_another_installation(database):
    """A copy of the package's database with a third rent and the account's search emptied, saved by
    another installation: written beside the package and renamed over its database."""
    copy = database + ".other"
    shutil.copyfile(database, copy)
    connection = sqlite3.connect(copy)
    try:
        add_entry(connection, len(ENTRIES), "Rent")
        connection.execute("UPDATE accounts SET entryFilterData = '' WHERE name='Checking'")
        connection.execute(
            "INSERT INTO modifications (clientID, modifiedDate) VALUES ('another installation', 800000000)")
        connection.commit()
    finally:
        connection.close()
    os.replace(copy, database)


def descriptions(reader):
    node = reader.find("Entries", ("table", "tree table", "tree"))
    if node is None:
        return None
    table = node.queryTable()
    shown = []
    for row in range(table.nRows):
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is not None and (cell.name or "").strip() in ("Rent", "Food"):
                shown.append(cell.name.strip())
    return sorted(shown)


def search_field(reader):
    return reader.find("Search", ("text", "entry"))


def reload_in_place(environment, reader, database, screenshot):
    def step(window):
        wait_showing(reader, lambda: descriptions(reader) == sorted(ENTRIES), "the four entries")
        keys(environment, window, "ctrl+f")
        wait_showing(reader, lambda: search_field(reader) is not None and search_field(reader).getState().contains(
            reader.pyatspi.STATE_FOCUSED), "the search field to take the keyboard")
        driving.typed(environment, "Rent")
        wait_showing(reader, lambda: descriptions(reader) == ["Rent", "Rent"], "the two rents")
        # The program's own save of the search comes first; then the other installation's.
        time.sleep(1.0)
        save_from_another_installation(database)
        wait_showing(reader, lambda: descriptions(reader) == ["Rent", "Rent", "Rent"], "the third rent")
        time.sleep(0.5)
        field = search_field(reader)
        text = field.queryText().getText(0, -1) if field is not None else None
        if text != "Rent":
            start.fail(f"the search field holds {text!r} after the reload")
        if not field.getState().contains(reader.pyatspi.STATE_FOCUSED):
            start.fail("the search field lost the keyboard in the reload")
        if descriptions(reader) != ["Rent", "Rent", "Rent"]:
            start.fail(f"the register shows {descriptions(reader)} after the reload")
        if screenshot:
            start.grab_screen(environment, screenshot, window)
        return window

    return step


def main():
    run = driving.accessible_run("reload_in_place_test.py", "tallomir-reload-in-place-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=reload_in_place(environment, reader, database, screenshot))
    print("ok")


if __name__ == "__main__":
    main()
