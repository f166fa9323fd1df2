#!/usr/bin/env python3
"""The deposit sheet on a screen of scale 2 (QT_SCALE_FACTOR=2): on a first start the new document's
account sheet gets "Checking"; Ctrl++ opens a deposit, whose mode control reads "Deposit", "Split"
and "Notes" over the accessibility bus; Escape closes it.

Usage: sheet_scale_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the deposit sheet is grabbed once its mode control shows.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, keys, wait_showing  # noqa: E402
import driving  # noqa: E402

MODES = ("Deposit", "Split", "Notes")
# The segments are checkable buttons: a screen reader names them check boxes.
SEGMENT_ROLES = ("check box",)


def main():
    run = driving.accessible_run("sheet_scale_test.py", "tallomir-sheet-scale-")
    with run as (program, screenshot, root, environment):
        environment["QT_SCALE_FACTOR"] = "2"
        reader = ScreenReader()

        def open_deposit(window):
            window = add_first_account(environment, "Checking", "0")
            keys(environment, window, "ctrl+plus")
            sheet = start.wait_for(lambda: start.visible_window(environment, "Deposit"), "the deposit sheet")
            for mode in MODES:
                wait_showing(reader, lambda: reader.find(mode, SEGMENT_ROLES), f'the mode segment "{mode}"')
            if screenshot:
                time.sleep(0.5)
                start.grab_screen(environment, screenshot, sheet)
            keys(environment, sheet, "Escape")
            start.wait_for(lambda: not start.visible_window(environment, "Deposit"), "the deposit sheet to close")
            return window

        start.run_once(program, environment, then=open_deposit, title="Accounts", answer_first_account=False)
    print("ok")


if __name__ == "__main__":
    main()
