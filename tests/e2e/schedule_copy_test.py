#!/usr/bin/env python3
"""A schedule copied from one account's schedule list and pasted into another's, as a user does it.
On a first start the account sheet gets "Checking", and the Account menu's Add key adds "Savings";
back in Checking, View > Schedules and the Debit button open the schedule debit sheet: 100.00 to
"Rent", every 2 weeks on Monday and Thursday (the weekly pop-up of Customize, closed with Return).
A click on the new row and Ctrl+C copy it; in Savings' schedule list Ctrl+V pastes it, and the row
shows there. With SQL on the package once the program quit: one schedule in each account, both of
repeat code 21, interval 2 and days 0x12, the pasted one with its own identifier and no committed
occurrences, and a sound database.

Usage: schedule_copy_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the pasted row shows in Savings.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from custom_repeat_test import make_schedule  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, titled, typed, wait_showing  # noqa: E402
from schedule_test import MENUS, package_database, press, schedule_rows  # noqa: E402


def show_schedules(environment, reader):
    click(environment, reader, "View", roles=MENUS, what="the View menu")
    click(environment, reader, "Schedules", roles=MENUS, what="View > Schedules")


def copy_and_paste(environment, reader, screenshot):
    def step(window):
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

        make_schedule(environment, reader, None)(window)
        rows = wait_showing(reader, lambda: schedule_rows(reader), "Checking's schedule row")
        row = wait_showing(reader, lambda: reader.find("Rent", ("table cell",)), "the Rent cell")
        press(environment, reader, row)
        keys(environment, window, "ctrl+c")
        time.sleep(0.3)

        click(environment, reader, "Savings", what="Savings in the accounts list")
        window = start.wait_for(lambda: titled(environment, "Accounts:  Savings"), "Savings shown")
        show_schedules(environment, reader)
        table = wait_showing(reader, lambda: reader.find("Schedules", ("table",)), "Savings' schedule table")
        press(environment, reader, table)
        keys(environment, window, "ctrl+v")
        rows = wait_showing(reader, lambda: schedule_rows(reader), "the pasted row in Savings")
        if len(rows) != 1 or not any("Rent" in cell for cell in rows[0]):
            start.fail(f"Savings' schedule rows are {rows}")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot)
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT a.name, s.amount, s.repeatIntervalType, s.repeatInterval, "
                                 "s.customIntervalData, s.creator, s.number FROM schedules s JOIN accounts a ON "
                                 "a.creator = s.accountCreator AND a.number = s.accountNumber ORDER BY a.name")
    if [row[:5] for row in rows] != [("Checking", -100.0, 21, 2, 0x12), ("Savings", -100.0, 21, 2, 0x12)]:
        start.fail(f"the schedules are {rows}")
    if rows[0][5:] == rows[1][5:]:
        start.fail("the pasted schedule kept the copied one's identifier")
    if start.query(database, "SELECT COUNT(*) FROM schedulecommittedentries") != [(0,)]:
        start.fail("the pasted schedule has committed occurrences")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("schedule_copy_test.py", "tallomir-schedule-copy-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=copy_and_paste(environment, reader, screenshot))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
