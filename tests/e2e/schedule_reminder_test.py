#!/usr/bin/env python3
"""Scheduled entries coming due as a user meets them. On a first start the account sheet gets
"Checking"; with the program quit, a daily debit schedule of 5.00 to "Bakery" starting three days
ago goes into the package's "Accounts.db". On the second start, with no key pressed, the reminder
sheet opens by itself within a minute; its rows are read over the accessibility bus (the four days
from three days ago through today marked, tomorrow not), and Return commits them. With SQL once
the program quit: one entry of -5.00 for each day from three days ago through today, each with its
committed record, and the integrity check. On a third start Schedule > Scheduled Entries... lists
only tomorrow, unmarked; Cancel; no new entry once the program quit.

Usage: schedule_reminder_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the reminder sheet has opened by itself.
"""

import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, wait_showing  # noqa: E402

LIST = "Scheduled Entries Due"
# The reminder's first tick comes 15 seconds after the account is chosen, once the user has been
# idle for 10: well within this.
SHEET_WAIT_SECONDS = 60


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def number(day):
    return day.year * 10000 + day.month * 100 + day.day


def add_bakery_schedule(database):
    """A daily debit of 5.00 to Bakery in Checking, from three days ago, forever."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number_),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        start_day = datetime.date.today() - datetime.timedelta(days=3)
        connection.execute(
            "INSERT INTO schedules (accountCreator, accountNumber, creator, number, date, amount, checkNumber, "
            "entryFlags, categoryCreator, categoryNumber, typeCreator, typeNumber, toFrom, linkedAccountCreator, "
            "linkedAccountNumber, linkedExchangedAmount, modifiedDate, userModifiedDate, repeatIntervalType, "
            "repeatInterval, customIntervalType, customIntervalQualifier, customIntervalData, repeatUntilType, "
            "repeatUntil, alternateDayStyle) VALUES (?, ?, ?, 990001, ?, -5.0, 0, 1, 0, 0, 0, 0, 'Bakery', "
            "2147483647, 0, 0, 0, 0, 1, 1, 10, 1, 1, 1, 1, 0)",
            (creator, number_, creator, number(start_day)))
        connection.commit()
    finally:
        connection.close()


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return node.name or ""


def reminder_rows(reader):
    """The reminder list's rows as (texts of the cells, whether the commit box is checked)."""
    node = reader.find(LIST)
    if node is None:
        return []
    table = node.queryTable()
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


def wait_for_sheet(reader, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        rows = reminder_rows(reader)
        if rows:
            return rows
        time.sleep(0.5)
    start.fail(f"the reminder sheet did not open within {seconds} seconds")


def marks(rows):
    return [checked for _, checked in rows]


def reminder_opens_by_itself(environment, reader, screenshot):
    def step(window):
        rows = wait_for_sheet(reader, SHEET_WAIT_SECONDS)
        time.sleep(0.5)
        rows = reminder_rows(reader)
        # Three days ago through today are due and marked; tomorrow is within the look-ahead.
        if marks(rows) != [True, True, True, True, False]:
            start.fail(f"the reminder lists {rows}")
        if not all(any("Bakery" in text for text in texts) for texts, _ in rows):
            start.fail(f"the rows do not all name Bakery: {rows}")
        if screenshot:
            # The sheet slides down from under the title bar: grabbed once it has settled.
            time.sleep(2.0)
            start.grab_screen(environment, screenshot)
            sheet = start.visible_window(environment, "Scheduled Entries")
            if sheet:
                root_shot, extension = os.path.splitext(screenshot)
                start.grab_screen(environment, f"{root_shot}-sheet{extension}", sheet)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        wait_showing(reader, lambda: reader.find(LIST) is None, "the reminder sheet to close")
        return window

    return step


def only_tomorrow_then_cancel(environment, reader):
    def step(window):
        menus = ("menu", "menu item")
        click(environment, reader, "Schedule", roles=menus, what="the Schedule menu")
        click(environment, reader, "Scheduled Entries...", roles=menus, what="Schedule > Scheduled Entries...")
        rows = wait_for_sheet(reader, 20)
        if marks(rows) != [False]:
            start.fail(f"the reminder lists {rows} rather than tomorrow alone, unmarked")
        click(environment, reader, "Cancel", roles=("push button",), what="the sheet's Cancel")
        wait_showing(reader, lambda: reader.find(LIST) is None, "the reminder sheet to close")
        return window

    return step


def check_committed(database):
    today = datetime.date.today()
    days = [number(today - datetime.timedelta(days=back)) for back in (3, 2, 1, 0)]
    rows = start.query(database, "SELECT date, amount FROM entries ORDER BY date")
    if rows != [(day, -5.0) for day in days]:
        start.fail(f"the entries are {rows}")
    committed = start.query(
        database, "SELECT c.committedDate FROM schedulecommittedentries c JOIN entries e ON "
                  "e.creator = c.entryCreator AND e.number = c.entryNumber ORDER BY c.committedDate")
    if committed != [(day,) for day in days]:
        start.fail(f"the committed records are {committed}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("schedule_reminder_test.py", "tallomir-reminder-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_bakery_schedule(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=reminder_opens_by_itself(environment, reader, screenshot))
        check_committed(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=only_tomorrow_then_cancel(environment, reader))
        check_committed(database)
    print("ok")


if __name__ == "__main__":
    main()
