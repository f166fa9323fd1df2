#!/usr/bin/env python3
"""A preview entry split in its debit sheet before it is imported. On a first start the account
sheet gets "Checking" with a starting balance of 0. File > Import > QIF... imports a copy of a file
of three payments; in the preview the first row, "Outlet" (-100.58), is selected and Return opens
its debit sheet, whose amount reads 100.58. Ctrl+2 shows the Split tab; Clear Split empties it and
"+" adds a line edited from its category: "Usual Expenses:Shopping", Tab past the description and
the payee, 60.58 and Tab, which adds the second line: "Food", 40.00 and Return. Escape ends the
cells' editing and Return presses the sheet's OK. Right expands the entry in the preview: over the
accessibility bus its two split rows show the categories "Usual Expenses:Shopping" and "Food". OK
and the confirmation import the entries. With SQL on the package's "Accounts.db" once the program
quit: the entry of -100.58 has two split lines, -60.58 in Usual Expenses:Shopping and -40.00 in
Food.

Usage: import_sheet_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the debit sheet is grabbed on its Split tab with the two lines typed.
"""

import os
import re
import shutil
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, typed, wait_showing  # noqa: E402
from import_qif_test import import_boxes, open_import_panel, package_database, press_ok  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import",
                       "actual-data-with-categories.qif")
# The lines as typed: category, then amount; the debit stores them negative.
LINES = [("Usual Expenses:Shopping", "60.58"), ("Food", "40.00")]


def field_text(reader, name):
    """The text of the showing field named `name`, as a screen reader reads it."""
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() != name or node.getRoleName() not in ("text", "entry"):
                continue
            if not node.getState().contains(reader.pyatspi.STATE_SHOWING):
                continue
            content = node.queryText()
            return content.getText(0, content.characterCount).strip()
        except Exception:
            continue
    return ""


def cells_named(reader, name):
    """How many showing cells of the preview's list are named `name`."""
    node = reader.find("Entries to import")
    if node is None:
        return 0
    count = 0
    for cell in reader.walk(node):
        try:
            if (cell.name or "").strip() == name and cell.getRoleName() in ("table cell", "tree item"):
                count += 1
        except Exception:
            continue
    return count


def type_split_lines(environment, sheet):
    """Types LINES into the split table, whose first line's category cell has the keyboard: Tab
    passes the description and payee cells, and Tab out of an amount adds the next line."""
    for place, (category, amount) in enumerate(LINES):
        typed(environment, category)
        keys(environment, sheet, "Tab", "Tab", "Tab")
        typed(environment, amount)
        keys(environment, sheet, "Tab" if place + 1 < len(LINES) else "Return")
        time.sleep(0.3)


def split_the_outlet_payment(environment, reader, screenshot, path):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        options = open_import_panel(environment, reader, path)
        time.sleep(0.5)
        press_ok(environment, reader, options)
        title = f"Importing From:  {os.path.basename(path)}"
        preview = start.wait_for(lambda: start.visible_window(environment, title), "the preview")
        rows = wait_showing(reader, lambda: len(import_boxes(reader)) == 3 and import_boxes(reader),
                            "the preview's three rows")
        if not any("Outlet" in text for text in rows[0][1]):
            start.fail(f"the first row is {rows[0]}")
        time.sleep(0.5)
        keys(environment, preview, "Return")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Debit"), "the debit sheet")
        amount = wait_showing(reader, lambda: field_text(reader, "Amount"), "the sheet's amount")
        if re.sub(r"[^0-9.]", "", amount) != "100.58":
            start.fail(f"the sheet's amount reads {amount!r}")
        time.sleep(0.5)
        keys(environment, sheet, "ctrl+2")
        click(environment, reader, "Clear Split", roles=("push button",), what="the Clear Split button")
        click(environment, reader, "Add Line Item", roles=("push button",), what="the add line button")
        type_split_lines(environment, sheet)
        wait_showing(reader, lambda: re.sub(r"[^0-9.]", "", field_text(reader, "Split Total")) == "100.58",
                     "the split total of 100.58")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, sheet)
        # Return in a cell moves its editing down: Escape ends the edit, and the next Return is the
        # sheet's and presses OK.
        keys(environment, sheet, "Escape")
        time.sleep(0.3)
        keys(environment, sheet, "Return")
        start.wait_for(lambda: not start.visible_window(environment, "Debit"), "the debit sheet to close")

        # The stored entry stays selected: Right shows its lines under it.
        foods = cells_named(reader, "Food")
        time.sleep(0.5)
        keys(environment, preview, "Right")
        wait_showing(reader, lambda: cells_named(reader, "Food") == foods + 1
                     and cells_named(reader, "Usual Expenses:Shopping") >= 1, "the entry's two split rows")
        print("split rows shown: Usual Expenses:Shopping, Food")
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment, title), "the preview to close")
        return window

    return step


def check_document(database):
    entries = start.query(database, "SELECT creator, number FROM entries WHERE amount=-100.58 AND toFrom='Outlet'")
    if len(entries) != 1:
        start.fail(f"the entries of -100.58 are {entries}")
    creator, number = entries[0]
    lines = start.query(database, "SELECT coalesce(p.name || ':', '') || c.name, s.amount FROM splitlineitems s "
                                  "LEFT JOIN categories c ON s.categoryCreator=c.creator AND "
                                  "s.categoryNumber=c.number LEFT JOIN categories p ON "
                                  "c.parentCreator=p.creator AND c.parentNumber=p.number "
                                  f"WHERE s.entryCreator={creator} AND s.entryNumber={number} ORDER BY s.amount")
    if lines != [("Usual Expenses:Shopping", -60.58), ("Food", -40.0)]:
        start.fail(f"the entry's split lines are {lines}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("import_sheet_test.py", "tallomir-import-sheet-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        copy = os.path.join(root, "statement.qif")
        shutil.copyfile(FIXTURE, copy)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=split_the_outlet_payment(environment, reader, screenshot, copy))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
