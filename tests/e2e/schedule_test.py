#!/usr/bin/env python3
"""A scheduled debit made, changed, duplicated and removed as a user does it. On a first start the
account sheet gets "Checking"; View > Schedules shows the schedule tab and its Debit button opens
the schedule debit sheet: 12.50 to "Gym", and on its Schedule tab Weekly, ending after 3 times; OK
lists the schedule with its next date (read over the accessibility bus). Edit changes the amount to
15; Schedule > Duplicate Schedule and OK make a copy, which the Delete button removes. With SQL on
the package once the program quit: one schedule of -15.0, weekly (code 2), ending after 3 times
(end rule 2, value 3), and one tombstone. A second start lists the schedule again.

Usage: schedule_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed with the sheet's Schedule tab filled in.
"""

import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, type_into, wait_showing  # noqa: E402

MENUS = ("menu", "menu item")


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return node.name or ""


def lowest(reader, name, roles=("push button",)):
    """The showing control named `name` lowest on the screen: the tab's button rather than a
    segment of the same name at the top."""
    best = None
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() != name or node.getRoleName() not in roles:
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
    for title in ("Deposit", "Debit"):
        sheet = start.visible_window(environment, title)
        if sheet:
            subprocess.run(["xdotool", "windowfocus", "--sync", sheet], env=environment, check=False)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.4)


def press_lowest(environment, reader, name, roles=("push button",)):
    press(environment, reader, wait_showing(reader, lambda: lowest(reader, name, roles), f'the "{name}" button'))


def schedule_rows(reader):
    """The schedule table's rows as lists of cell texts."""
    node = reader.find("Schedules", ("table",))
    if node is None:
        return []
    table = node.queryTable()
    rows = []
    for row in range(table.nRows):
        cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
        rows.append([text_of(cell).strip() if cell is not None else "" for cell in cells])
    return rows


def next_date_texts():
    """Today in the short date forms a locale may show; a weekly schedule starting today is next due
    today."""
    today = datetime.date.today()
    return {f"{today.month}/{today.day}/{today.year}", f"{today.month}/{today.day}/{today.year % 100:02d}",
            today.isoformat(), f"{today.day:02d}/{today.month:02d}/{today.year}",
            f"{today.day}/{today.month}/{today.year}"}


def sheet_closed(environment):
    return not start.visible_window(environment, "Debit")


def make_schedule(environment, reader, screenshot):
    def step(window):
        click(environment, reader, "View", roles=MENUS, what="the View menu")
        click(environment, reader, "Schedules", roles=MENUS, what="View > Schedules")
        press_lowest(environment, reader, "Debit")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Debit"), "the schedule debit sheet")
        type_into(environment, reader, "Amount", "12.50")
        type_into(environment, reader, "To", "Gym")
        keys(environment, sheet, "Tab")
        press_lowest(environment, reader, "Schedule", roles=("check box", "push button", "toggle button"))
        # A pop-up is named by the item it shows: the new schedule's Monthly.
        popup = wait_showing(reader, lambda: reader.find("Monthly", ("combo box",)), "the preset pop-up")
        press(environment, reader, popup)
        click(environment, reader, "Weekly", roles=("menu item", "list item"), what="Weekly")
        press_lowest(environment, reader, "After", roles=("radio button",))
        type_into(environment, reader, "Number of Times", "3")
        keys(environment, sheet, "Tab")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, sheet)
        press_lowest(environment, reader, "OK")
        start.wait_for(lambda: sheet_closed(environment), "the sheet to close")
        rows = wait_showing(reader, lambda: schedule_rows(reader), "the schedule table's row")
        if len(rows) != 1 or not next_date_texts() & set(rows[0]):
            start.fail(f"the schedule table shows {rows}, not one row due today")

        # Edit: the amount becomes 15.
        press_lowest(environment, reader, "Edit")
        start.wait_for(lambda: start.visible_window(environment, "Debit"), "the sheet of the schedule")
        type_into(environment, reader, "Amount", "15")
        press_lowest(environment, reader, "OK")
        start.wait_for(lambda: sheet_closed(environment), "the sheet to close")

        # A duplicate, then removed with Delete (the copy is selected once stored).
        click(environment, reader, "Schedule", roles=MENUS, what="the Schedule menu")
        click(environment, reader, "Duplicate Schedule", roles=MENUS, what="Schedule > Duplicate Schedule")
        start.wait_for(lambda: start.visible_window(environment, "Debit"), "the sheet of the copy")
        press_lowest(environment, reader, "OK")
        start.wait_for(lambda: sheet_closed(environment), "the sheet to close")
        wait_showing(reader, lambda: len(schedule_rows(reader)) == 2, "two schedules")
        press_lowest(environment, reader, "Delete")
        press_lowest(environment, reader, "OK")
        wait_showing(reader, lambda: len(schedule_rows(reader)) == 1, "one schedule left")
        return window

    return step


def check_again(environment, reader):
    def step(window):
        click(environment, reader, "View", roles=MENUS, what="the View menu")
        click(environment, reader, "Schedules", roles=MENUS, what="View > Schedules")
        rows = wait_showing(reader, lambda: schedule_rows(reader), "the schedule table's row")
        if len(rows) != 1 or not any("15.00" in text for text in rows[0]):
            start.fail(f"the second start lists {rows}")
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, repeatIntervalType, repeatUntilType, repeatUntil FROM schedules")
    if rows != [(-15.0, 2, 2, 3)]:
        start.fail(f"the schedules are {rows}")
    if start.query(database, "SELECT count(*) FROM removedschedules") != [(1,)]:
        start.fail("there is not one tombstone of a removed schedule")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("schedule_test.py", "tallomir-schedule-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=make_schedule(environment, reader, screenshot))
        check_document(package_database(root))
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=check_again(environment, reader))
    print("ok")


if __name__ == "__main__":
    main()
