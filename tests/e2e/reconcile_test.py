#!/usr/bin/env python3
"""An account reconciled against its statement as a user does it. On a first start the account
sheet gets "Checking" with a starting balance of 0; with the program quit, four entries dated last
week go into the package's "Accounts.db": +100.00, -30.00, -20.00 and +15.00. On the second start
View > Reconcile shows the reconcile tab: 70 is typed as the statement balance, the row of +100.00
is clicked and Shift+Down adds the row of -30.00, both resolved with the tab's Resolve button, the
difference reads
0.00 (over the accessibility bus), and Reconcile with OK in its question reconciles the account,
whose last reconciliation then names today and 70.00. With SQL on the package once the program
quit: the two entries reconciled and resolved, the other two neither, the account's reconciled
date, reconciled balance and statement balance, and the integrity check. A third start shows the
same last reconciliation, the two rows' resolved boxes checked and Reconcile off.

Usage: reconcile_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed once the account is reconciled.
"""

import datetime
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, type_into, wait_showing  # noqa: E402

CLEARED = 0x100
RECONCILED = 0x4000
# Amounts in the order of their dates, last week; the first two are resolved.
AMOUNTS = [100.0, -30.0, -20.0, 15.0]
RESOLVED = {100.0, -30.0}


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries_last_week(database):
    """Four plain entries of Checking, one a day from a week ago on, written as another device would."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        first = datetime.date.today() - datetime.timedelta(days=7)
        for place, amount in enumerate(AMOUNTS):
            day = first + datetime.timedelta(days=place)
            flags = 0x2 if amount > 0 else 0x1
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "folderCreator, folderNumber) VALUES (?, ?, ?, ?, ?, ?, ?, 2147483647, 0)",
                (creator, number, creator, 900001 + place, day.year * 10000 + day.month * 100 + day.day, amount,
                 flags))
        connection.commit()
    finally:
        connection.close()


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return node.name or ""


def shown_text(reader, name):
    """What a label shows: a screen reader speaks its name, then its description, the figure."""
    node = reader.find(name)
    return node.description if node is not None else None


def lowest_button(reader, name):
    """The showing push button named `name` lowest in the window: the tab's command rather than the
    mode control's segment of the same name at the top."""
    best = None
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() != name or node.getRoleName() != "push button":
                continue
            if not node.getState().contains(reader.pyatspi.STATE_SHOWING):
                continue
            if best is None or reader.centre(node)[1] > reader.centre(best)[1]:
                best = node
        except Exception:
            continue
    return best


def press(environment, reader, node):
    x, y = reader.centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def show_reconcile_tab(environment, reader):
    menus = ("menu", "menu item")
    click(environment, reader, "View", roles=menus, what="the View menu")
    click(environment, reader, "Reconcile", roles=menus, what="View > Reconcile")
    wait_showing(reader, lambda: reader.find("Statement Balance", ("text", "entry")), "the reconcile tab")


def today_texts():
    today = datetime.date.today()
    return {f"{today.month}/{today.day}/{today.year % 100:02d}", today.isoformat(),
            f"{today.day:02d}/{today.month:02d}/{today.year}", f"{today.year % 100:02d}-{today.month:02d}-{today.day:02d}"}


def last_reconciled_is_today(text):
    return bool(text) and "70.00" in text and any(day in text for day in today_texts())


def rows_of_reconcile_list(reader):
    """The reconcile list's rows as (amount texts, whether a cell is checked)."""
    table_node = reader.find("Reconcile Entries")
    if table_node is None:
        return []
    table = table_node.queryTable()
    rows = []
    for row in range(table.nRows):
        texts, checked = [], False
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is None:
                continue
            texts.append(text_of(cell))
            checked = checked or cell.getState().contains(reader.pyatspi.STATE_CHECKED)
        rows.append((texts, checked))
    return rows


def first_row_cell(reader):
    """The first cell of the reconcile list's first row."""
    table_node = reader.find("Reconcile Entries")
    if table_node is None:
        return None
    table = table_node.queryTable()
    return table.getAccessibleAt(0, 0) if table.nRows else None


def row_amount(texts):
    for text in texts:
        figure = re.sub(r"[^0-9.\-]", "", text)
        for amount in AMOUNTS:
            if figure and figure.lstrip("-") == f"{abs(amount):.2f}" and ("-" in text) == (amount < 0):
                return amount
    return None


def reconcile(environment, reader, screenshot):
    def step(window):
        show_reconcile_tab(environment, reader)
        type_into(environment, reader, "Statement Balance", "70")
        keys(environment, window, "Tab")
        # A click on the first entry's date gives the list the keyboard with that row selected;
        # Shift+Down adds the second.
        first = wait_showing(reader, lambda: first_row_cell(reader), "the reconcile list's first row")
        press(environment, reader, first)
        keys(environment, window, "shift+Down")
        time.sleep(0.3)
        click(environment, reader, "Resolve", roles=("push button",), what="the Resolve button")
        wait_showing(reader, lambda: re.sub(r"[^0-9.\-]", "", shown_text(reader, "Difference") or "x") == "0.00",
                     "a difference of 0.00")
        button = wait_showing(reader, lambda: lowest_button(reader, "Reconcile"), "the Reconcile button")
        press(environment, reader, button)
        click(environment, reader, "OK", roles=("push button",), what="the question's OK")
        wait_showing(reader, lambda: last_reconciled_is_today(shown_text(reader, "Last Reconciled")),
                     "the last reconciliation of today for 70.00")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, window)
        return window

    return step


def check_again(environment, reader):
    def step(window):
        show_reconcile_tab(environment, reader)
        wait_showing(reader, lambda: last_reconciled_is_today(shown_text(reader, "Last Reconciled")),
                     "the same last reconciliation")
        rows = wait_showing(reader, lambda: rows_of_reconcile_list(reader), "the reconcile list's rows")
        checked = {row_amount(texts) for texts, box in rows if box}
        if checked != RESOLVED:
            start.fail(f"the rows with checked boxes are {checked}, not {RESOLVED}: {rows}")
        button = wait_showing(reader, lambda: lowest_button(reader, "Reconcile"), "the Reconcile button")
        if button.getState().contains(reader.pyatspi.STATE_ENABLED):
            start.fail("Reconcile is on with nothing left to reconcile")
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, entryFlags FROM entries ORDER BY date")
    if [amount for amount, _ in rows] != AMOUNTS:
        start.fail(f"the entries are {rows}")
    for amount, flags in rows:
        wanted = CLEARED | RECONCILED if amount in RESOLVED else 0
        if flags & (CLEARED | RECONCILED) != wanted:
            start.fail(f"the entry of {amount} has flags {flags:#x}")
    today = datetime.date.today()
    ((date, balance, statement),) = start.query(
        database, "SELECT reconciledDate, reconciledBalance, statementBalance FROM accounts WHERE name='Checking'")
    if (date, balance, statement) != (today.year * 10000 + today.month * 100 + today.day, 70.0, 70.0):
        start.fail(f"Checking's reconciliation is stored as {(date, balance, statement)}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("reconcile_test.py", "tallomir-reconcile-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries_last_week(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=reconcile(environment, reader, screenshot))
        check_document(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=check_again(environment, reader))
    print("ok")


if __name__ == "__main__":
    main()
