#!/usr/bin/env python3
"""A split debit typed in as a user types it, then voided from the Entry menu. On a first start the
account sheet gets "Checking" with a starting balance of 0; the window's Debit button opens a debit,
whose Split tab's "+" adds a line edited from its category: "Food", Tab past the description and
the payee, 20 and Tab, which adds the second line: "Home", 5 and Return. Escape ends the cells'
editing and Return presses OK, which stores the entry, and Entry > Mark > As Void voids it. With SQL on the package's
"Accounts.db" once the program quit: one entry of -25 with the split and void flags, its two lines
(-20 in Food, -5 in Home), Checking's balance of 0 (a void entry adds nothing), and the integrity
check.

Usage: split_entry_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the debit sheet is grabbed while its Split tab shows the two lines.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, typed, wait_showing  # noqa: E402

SPLIT_FLAG = 0x200
VOID_FLAG = 0x80
# The lines as typed: category, then amount; the debit stores them negative.
LINES = [("Food", "20"), ("Home", "5")]


def type_split_lines(environment, sheet):
    """Types LINES into the split table, whose first line's category cell has the keyboard: Tab
    passes the description and payee cells, and Tab out of an amount adds the next line."""
    for place, (category, amount) in enumerate(LINES):
        typed(environment, category)
        keys(environment, sheet, "Tab", "Tab", "Tab")
        typed(environment, amount)
        keys(environment, sheet, "Tab" if place + 1 < len(LINES) else "Return")
        time.sleep(0.3)


def amount_cell_shows(reader, figure):
    """Whether a table cell shows `figure` (the cells put the currency's symbol before it)."""
    for node in reader.walk(reader.application()):
        try:
            if node.getRoleName() == "table cell" and re.sub(r"[^0-9.]", "", node.name or "") == figure:
                return True
        except Exception:  # a node that went away while it was read
            continue
    return False


def enter_split_debit_and_void_it(environment, reader, screenshot):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        click(environment, reader, "Debit", roles=("push button",), what="the window's Debit button")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Debit"), "the debit sheet")
        time.sleep(0.5)
        click(environment, reader, "Split", what="the Split tab's segment")
        click(environment, reader, "+", roles=("push button",), what="the add line button")
        type_split_lines(environment, sheet)
        wait_showing(reader, lambda: amount_cell_shows(reader, "5.00"), "the second line's amount of 5.00")
        if screenshot:
            time.sleep(0.5)
            # The sheet's own window: with no compositing manager, a grab of the whole screen
            # shows a sheet black.
            start.grab_screen(environment, screenshot, sheet)
        # Return in a cell moves its editing down (here back to the first line): Escape ends the
        # edit, and the next Return is the sheet's and presses OK.
        keys(environment, sheet, "Escape")
        time.sleep(0.3)
        keys(environment, sheet, "Return")
        start.wait_for(lambda: not start.visible_window(environment, "Debit"), "the debit sheet to close")

        # The stored entry stays selected in the register: the Entry menu acts on it.
        menus = ("menu", "menu item")
        click(environment, reader, "Entry", roles=menus, what="the Entry menu")
        click(environment, reader, "Mark", roles=menus, what="the Mark submenu")
        click(environment, reader, "As Void", roles=menus, what="the As Void item")
        return window

    return step


def check_document(database):
    (account,) = start.query(database, "SELECT creator, number, balance FROM accounts WHERE name='Checking'")
    entries = start.query(database, "SELECT creator, number, amount, entryFlags FROM entries WHERE "
                                    f"accountCreator={account[0]} AND accountNumber={account[1]}")
    if len(entries) != 1:
        start.fail(f"Checking holds {entries}, not one entry")
    creator, number, amount, flags = entries[0]
    if amount != -25.0 or flags & (SPLIT_FLAG | VOID_FLAG) != SPLIT_FLAG | VOID_FLAG:
        start.fail(f"the entry is stored with amount {amount} and flags {flags:#x}, not a void split of -25")
    lines = start.query(database, "SELECT c.name, s.amount FROM splitlineitems s LEFT JOIN categories c ON "
                                  "s.categoryCreator=c.creator AND s.categoryNumber=c.number WHERE "
                                  f"s.entryCreator={creator} AND s.entryNumber={number} ORDER BY s.amount")
    if lines != [("Food", -20.0), ("Home", -5.0)]:
        start.fail(f"the entry's split lines are {lines}")
    if account[2] != 0.0:
        start.fail(f"Checking's balance is {account[2]}, though its one entry is void")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("split_entry_test.py", "tallomir-split-entry-")
    with run as (program, screenshot, root, environment):
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=enter_split_debit_and_void_it(environment, ScreenReader(), screenshot))
        check_document(os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts",
                                    "Accounts.db"))
    print("ok")


if __name__ == "__main__":
    main()
