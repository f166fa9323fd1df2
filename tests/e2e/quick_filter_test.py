#!/usr/bin/env python3
"""The register searched as a user searches it. On a first start the account sheet gets "Checking";
with the program quit, four deposits go into the package's "Accounts.db": "ABC" and "ab" resolved,
"abc" and "abcd" not. On the second start Ctrl+F puts the keyboard into the register's search field,
the down arrow opens its menu and keys choose Description; "abc" typed leaves three rows (read over
the accessibility bus) under the label "Search 'Description'"; Resolved, chosen from the same menu,
leaves "ABC" alone; the field's cancel button empties the text and shows "ABC" and "ab". Once the
program quit, SQL finds the register's settings stored: Description, no text, resolved only. The
third start (the settings are not kept between starts by default) shows all four rows and the
label "Search 'General'".

Usage: quick_filter_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed once only "ABC" shows.
"""

import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, wait_showing  # noqa: E402

CLEARED = 0x100
DEPOSIT = 0x2
# Description, amount, resolved.
ENTRIES = [("ABC", 12.5, True), ("abc", 112.5, False), ("abcd", 1.25, False), ("ab", 5.0, True)]


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries(database):
    """The four deposits of Checking, one a day from a week ago on, written as another device would."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        first = datetime.date.today() - datetime.timedelta(days=7)
        for place, (description, amount, resolved) in enumerate(ENTRIES):
            day = first + datetime.timedelta(days=place)
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "folderCreator, folderNumber, description) VALUES (?, ?, ?, ?, ?, ?, ?, 2147483647, 0, ?)",
                (creator, number, creator, 900001 + place, day.year * 10000 + day.month * 100 + day.day, amount,
                 DEPOSIT | (CLEARED if resolved else 0), description))
        connection.commit()
    finally:
        connection.close()


def press_keys(environment, *pressed):
    """Keys to whatever has the keyboard: an open menu keeps it."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "60", *pressed], env=environment, check=True)
    time.sleep(0.4)


def register_rows(reader):
    """The register's rows, each as the texts of its cells."""
    node = reader.find("Entries", ("table", "tree table", "tree"))
    if node is None:
        return None
    table = node.queryTable()
    rows = []
    for row in range(table.nRows):
        texts = []
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is not None:
                texts.append((cell.name or "").strip())
        rows.append(texts)
    return rows


def descriptions(reader):
    rows = register_rows(reader)
    if rows is None:
        return None
    names = {name for name, _, _ in ENTRIES}
    return sorted({text for texts in rows for text in texts if text in names})


def wait_for_rows(reader, wanted, what):
    return wait_showing(reader, lambda: descriptions(reader) == sorted(wanted), what)


def search_field_focused(reader):
    node = reader.find("Search", ("text", "entry"))
    return node is not None and node.getState().contains(reader.pyatspi.STATE_FOCUSED)


def search(environment, reader, screenshot):
    def step(window):
        wait_for_rows(reader, [name for name, _, _ in ENTRIES], "the four entries")
        # 1. Find.
        keys(environment, window, "ctrl+f")
        wait_showing(reader, lambda: search_field_focused(reader), "the search field to take the keyboard")
        # 2. The menu by its key, and Description, its second item.
        press_keys(environment, "Down")
        press_keys(environment, "Down", "Down", "Return")
        # 3.
        driving.typed(environment, "abc")
        wait_for_rows(reader, ["ABC", "abc", "abcd"], "the three entries with abc")
        wait_showing(reader, lambda: reader.find("Search 'Description'"), "the label Search 'Description'")
        # 4. Resolved: the ninth item from the bottom of the same menu.
        press_keys(environment, "Down")
        press_keys(environment, *(["Up"] * 9), "Return")
        wait_for_rows(reader, ["ABC"], "ABC alone")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, window)
        # 5.
        click(environment, reader, "Cancel Search", roles=("push button",), what="the field's cancel button")
        wait_for_rows(reader, ["ABC", "ab"], "the resolved entries")
        node = reader.find("Search", ("text", "entry"))
        text = node.queryText().getText(0, -1) if node is not None else "?"
        if text:
            start.fail(f"the search field still holds {text!r}")
        return window

    return step


def check_settings(database):
    ((kind, text, resolved),) = start.query(
        database, "SELECT entryFilterType, entryFilterData, entryResolvedFilterType FROM accounts "
                  "WHERE name='Checking'")
    if (kind, text, resolved) != (10, "", 80):
        start.fail(f"the register's settings are stored as {(kind, text, resolved)}")


def check_fresh_start(reader):
    def step(window):
        wait_for_rows(reader, [name for name, _, _ in ENTRIES], "all four entries on the next start")
        wait_showing(reader, lambda: reader.find("Search 'General'"), "the label Search 'General'")
        return window

    return step


def main():
    run = driving.accessible_run("quick_filter_test.py", "tallomir-quick-filter-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=search(environment, reader, screenshot))
        check_settings(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=check_fresh_start(reader))
    print("ok")


if __name__ == "__main__":
    main()
