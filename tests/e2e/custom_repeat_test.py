#!/usr/bin/env python3
"""A custom weekly schedule made as a user makes it. On a first start the account sheet gets
"Checking"; View > Schedules and the Debit button open the schedule debit sheet: 100.00 to "Rent",
and on its Schedule tab every 2 weeks. Customize opens the weekly pop-up, which starts with the
start date's weekday: the user ticks Monday and Thursday, unticks the start date's weekday when it
is neither, and presses Return; the description reads "Every 2 weeks on Monday and Thursday" (read
over the accessibility bus). With SQL on the package once the program quit: one schedule of repeat
code 21, interval 2 and days 0x12 (Monday and Thursday), and a sound database.

Usage: custom_repeat_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed with the pop-up open and its days chosen.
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
from schedule_test import MENUS, package_database, press, press_lowest, sheet_closed, text_of  # noqa: E402

DAYS = ("Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday")
PANEL_TITLE = "Weekly Repeat"


def checked(reader, node):
    return node.getState().contains(reader.pyatspi.STATE_CHECKED)


def tick(environment, reader, day, wanted):
    node = wait_showing(reader, lambda: reader.find(day, ("check box",)), f'the "{day}" box')
    if checked(reader, node) != wanted:
        x, y = reader.centre(node)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        time.sleep(0.3)
    if checked(reader, node) != wanted:
        start.fail(f'"{day}" did not become {"ticked" if wanted else "unticked"}')


def description_texts(reader):
    """What the repeat description says, as its text and as its accessible description."""
    texts = []
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "") == "Repeat Description":
                texts += [text_of(node).strip(), (node.description or "").strip()]
        except Exception:
            continue
    if os.environ.get("TALLOMIR_TEST_VERBOSE"):
        print(f"description: {texts}", file=sys.stderr)
    return texts


def make_schedule(environment, reader, screenshot):
    def step(window):
        click(environment, reader, "View", roles=MENUS, what="the View menu")
        click(environment, reader, "Schedules", roles=MENUS, what="View > Schedules")
        press_lowest(environment, reader, "Debit")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Debit"), "the schedule debit sheet")
        type_into(environment, reader, "Amount", "100.00")
        type_into(environment, reader, "To", "Rent")
        keys(environment, sheet, "Tab")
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
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, repeatIntervalType, repeatInterval, customIntervalData FROM schedules")
    if rows != [(-100.0, 21, 2, 0x12)]:
        start.fail(f"the schedules are {rows}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("custom_repeat_test.py", "tallomir-custom-repeat-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=make_schedule(environment, reader, screenshot))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
