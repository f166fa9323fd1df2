#!/usr/bin/env python3
"""The import preview worked from the keyboard. On a first start the account sheet gets "Checking"
with a starting balance of 0. File > Import > QIF... imports a copy of a file of three payments;
OK in the options shows the preview. With keys: Down selects the second row, Tab reaches the
Import button and Space unticks the row; Shift+Tab goes back to the list, Down selects the third
row, Delete asks whether to remove it and its OK answers. Over the accessibility bus: two rows
remain, the second's Import box unchecked, and the total shows the first payment, 100.58 taken out.
OK and OK in the confirmation import it. With SQL on the package's "Accounts.db" once the program
quit: one entry of -100.58 to "Outlet", the categories "Usual Expenses" and "Usual
Expenses:Shopping", and no top-level "Groceries", the unticked payment's category, which the
import leaves out.

Usage: import_preview_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the preview window is grabbed with the coloured total once the rows are
changed.
"""

import os
import re
import shutil
import subprocess
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, wait_showing  # noqa: E402
from import_qif_test import import_boxes, open_import_panel, package_database, press_ok, shows_text  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import",
                       "actual-data-with-categories.qif")
QUESTION = "Are you sure you want to remove this Entry?"


def question_ok(reader):
    """The question's own OK: the last shown one after its statement."""
    after_statement = False
    found = None
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() == QUESTION:
                after_statement = True
            elif (after_statement and node.getRoleName() == "push button" and (node.name or "").strip() == "OK"
                  and node.getState().contains(reader.pyatspi.STATE_SHOWING)
                  and node.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS).width > 0):
                found = node
        except Exception:
            continue
    if found is None:
        start.fail("the question has no OK")
    return found


def total_text(reader):
    node = reader.find("Total to import")
    if node is None:
        return ""
    try:
        content = node.queryText()
        text = content.getText(0, content.characterCount).strip()
    except Exception:
        text = ""
    return text if re.search(r"[0-9]", text) else (node.description or "").strip()


def shows_first_payment(text):
    return re.sub(r"[^0-9.]", "", text) == "100.58" and ("-" in text or "\u2212" in text or "(" in text)


def work_the_preview(environment, reader, screenshot, path):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        options = open_import_panel(environment, reader, path)
        time.sleep(0.5)
        press_ok(environment, reader, options)
        title = f"Importing From:  {os.path.basename(path)}"
        preview = start.wait_for(lambda: start.visible_window(environment, title), "the preview")
        wait_showing(reader, lambda: len(import_boxes(reader)) == 3, "the preview's three rows")
        time.sleep(0.5)
        keys(environment, preview, "Down")
        keys(environment, preview, "Tab", "space")
        wait_showing(reader, lambda: [checked for checked, _ in import_boxes(reader)] == [True, False, True],
                     "the second row unticked")
        keys(environment, preview, "shift+Tab", "Down", "Delete")
        wait_showing(reader, lambda: shows_text(reader, QUESTION),
                     "the question")
        time.sleep(0.5)
        # The display runs no window manager, so the question does not take the keyboard: its own
        # OK, the one after its statement, is clicked.
        x, y = reader.centre(question_ok(reader))
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        rows = wait_showing(reader, lambda: len(import_boxes(reader)) == 2 and import_boxes(reader),
                            "the two rows left")
        if [checked for checked, _ in rows] != [True, False]:
            start.fail(f"the rows left are {rows}")
        text = wait_showing(reader, lambda: shows_first_payment(total_text(reader)) and total_text(reader),
                            "the total of the first payment")
        print(f"total shown: {text}")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, preview)
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment, title), "the preview to close")
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, toFrom FROM entries")
    if rows != [(-100.58, "Outlet")]:
        start.fail(f"the entries are {rows}")
    names = start.query(database, "SELECT c.name, coalesce(p.name, '') FROM categories c LEFT JOIN categories p "
                                  "ON c.parentCreator=p.creator AND c.parentNumber=p.number")
    for expected in [("Usual Expenses", ""), ("Shopping", "Usual Expenses")]:
        if expected not in names:
            start.fail(f"the category {expected} is missing")
    if ("Groceries", "") in names:
        start.fail("the unticked payment's category was kept")


def main():
    run = driving.accessible_run("import_preview_test.py", "tallomir-import-preview-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        copy = os.path.join(root, "statement.qif")
        shutil.copyfile(FIXTURE, copy)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=work_the_preview(environment, reader, screenshot, copy))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
