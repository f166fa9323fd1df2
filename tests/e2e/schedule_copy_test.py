#!/usr/bin/env python3
"""A transfer schedule copied from one account's schedule list and pasted into the account it
transfers to, as a user does it. On a first start the account sheet gets "Checking", and the Account
menu's Add key adds "Savings"; back in Checking, View > Schedules and Schedule > New Transfer Out
Schedule open the schedule debit sheet on a transfer to Savings: 100.00 split into 60.00 for "Rent"
and 40.00 for "Fees", every 2 weeks on Monday and
Thursday (the weekly pop-up of Customize, where the user ticks Monday and Thursday, unticks the start
date's weekday when it is neither, and presses Return; the description reads "Every 2 weeks on
Monday and Thursday" over the accessibility bus). A click on the new row and Ctrl+C copy it; in
Savings' schedule list Ctrl+V asks once whether the transfer may become plain, and OK pastes it.
With SQL on the package once the program quit: Checking's schedule is a transfer to Savings of
repeat code 21, interval 2, days 0x12 and its two lines; Savings' is the same rule without the transfer flag and
with the null other account, its own identifier and no committed occurrences; the database is
sound.

Usage: schedule_copy_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed with the weekly pop-up open and its days chosen.
"""

import datetime
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from custom_repeat_test import DAYS, PANEL_TITLE, description_texts, tick  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, titled, type_into, typed, wait_showing  # noqa: E402
from schedule_test import MENUS, package_database, press, press_lowest, schedule_rows, sheet_closed  # noqa: E402


def rightmost(reader, name):
    best = None
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() != name or not node.getState().contains(reader.pyatspi.STATE_SHOWING):
                continue
            if best is None or reader.centre(node)[0] > reader.centre(best)[0]:
                best = node
        except Exception:
            continue
    return best


def show_schedules(environment, reader):
    click(environment, reader, "View", roles=MENUS, what="the View menu")
    click(environment, reader, "Schedules", roles=MENUS, what="View > Schedules")


def split_in_two(environment, reader, sheet):
    """The Split tab: a line of 60.00 for "Rent", then Tab out of its last cell adds one of 40.00 for
    "Fees"; the total reads 100.00."""
    press_lowest(environment, reader, "Split", roles=("check box", "push button", "toggle button"))
    press_lowest(environment, reader, "Add Line Item", roles=("push button",))
    for category, amount, last in (("Rent", "60.00", False), ("Fees", "40.00", True)):
        time.sleep(0.3)
        typed(environment, category)
        keys(environment, sheet, "Tab", "Tab", "Tab")
        typed(environment, amount)
        keys(environment, sheet, "Return" if last else "Tab")
    total = wait_showing(reader, lambda: reader.find("Split Total", ("text",)), "the split total")
    start.wait_for(lambda: "100.00" in (total.queryText().getText(0, -1) or ""), "a split total of 100.00")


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

        show_schedules(environment, reader)
        click(environment, reader, "Schedule", roles=MENUS, what="the Schedule menu")
        click(environment, reader, "New Transfer Out Schedule...", roles=MENUS, what="New Transfer Out Schedule")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Debit"), "the schedule debit sheet")
        wait_showing(reader, lambda: reader.find("Savings", ("combo box",)), "Savings as the transfer account")
        type_into(environment, reader, "Amount", "100.00")
        keys(environment, sheet, "Tab")
        split_in_two(environment, reader, sheet)
        press_lowest(environment, reader, "Schedule", roles=("check box", "push button", "toggle button"))
        press_lowest(environment, reader, "Every", roles=("radio button",))
        type_into(environment, reader, "Repeat Interval", "2")
        keys(environment, sheet, "Tab")
        popup = wait_showing(reader, lambda: reader.find("Days", ("combo box",)), "the custom unit pop-up")
        press(environment, reader, popup)
        click(environment, reader, "Weeks", roles=("menu item", "list item"), what="Weeks")
        press_lowest(environment, reader, "Customize")
        panel = start.wait_for(lambda: start.visible_window(environment, PANEL_TITLE), "the weekly pop-up")
        tick(environment, reader, "Monday", True)
        tick(environment, reader, "Thursday", True)
        start_day = DAYS[datetime.date.today().weekday()]
        if start_day not in ("Monday", "Thursday"):
            tick(environment, reader, start_day, False)
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot)
        keys(environment, panel, "Return")
        start.wait_for(lambda: not start.visible_window(environment, PANEL_TITLE), "the pop-up to close")
        expected = "Every 2 weeks on Monday and Thursday"
        wait_showing(reader, lambda: expected in description_texts(reader), f'the description "{expected}"')
        press_lowest(environment, reader, "OK")
        start.wait_for(lambda: sheet_closed(environment), "the sheet to close")

        row = wait_showing(reader, lambda: reader.find("Savings", ("table cell",)), "the transfer's cell")
        press(environment, reader, row)
        keys(environment, window, "ctrl+c")
        time.sleep(0.3)

        # The schedule's To/From cell says "Savings" too: the accounts list is the one at the right.
        press(environment, reader, wait_showing(reader, lambda: rightmost(reader, "Savings"),
                                                "Savings in the accounts list"))
        window = start.wait_for(lambda: titled(environment, "Accounts:  Savings"), "Savings shown")
        show_schedules(environment, reader)
        table = wait_showing(reader, lambda: reader.find("Schedules", ("table",)), "Savings' schedule table")
        press(environment, reader, table)
        keys(environment, window, "ctrl+v")
        ok = wait_showing(reader, lambda: reader.find("OK", ("push button",)), "the question's OK button")
        press(environment, reader, ok)
        rows = wait_showing(reader, lambda: schedule_rows(reader), "the pasted row in Savings")
        if len(rows) != 1:
            start.fail(f"Savings' schedule rows are {rows}")
        return window

    return step


def check_document(database):
    savings = start.query(database, "SELECT creator, number FROM accounts WHERE name = 'Savings'")[0]
    rows = start.query(database, "SELECT a.name, s.amount, s.repeatIntervalType, s.repeatInterval, "
                                 "s.customIntervalData, s.entryFlags & 4, s.linkedAccountCreator, "
                                 "s.linkedAccountNumber, s.creator, s.number FROM schedules s JOIN accounts a ON "
                                 "a.creator = s.accountCreator AND a.number = s.accountNumber ORDER BY a.name")
    if len(rows) != 2 or [row[:6] for row in rows] != [("Checking", -100.0, 21, 2, 0x12, 4),
                                                       ("Savings", -100.0, 21, 2, 0x12, 0)]:
        start.fail(f"the schedules are {rows}")
    if rows[0][6:8] != savings:
        start.fail(f"Checking's schedule transfers to {rows[0][6:8]}, not Savings {savings}")
    if rows[1][6] != 2147483647:
        start.fail(f"Savings' schedule keeps the other account {rows[1][6:8]}")
    if rows[0][8:] == rows[1][8:]:
        start.fail("the pasted schedule kept the copied one's identifier")
    creator, number = (int(value) for value in rows[0][8:])
    lines = start.query(database, "SELECT amount FROM schedulesplitlineitems WHERE entryCreator = "
                                  f"{creator} AND entryNumber = {number} ORDER BY amount")
    if lines != [(-60.0,), (-40.0,)]:
        start.fail(f"Checking's schedule has the split lines {lines}")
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
