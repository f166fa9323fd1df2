#!/usr/bin/env python3
"""A QIF file imported as a user imports it. On a first start the account sheet gets "Checking"
with a starting balance of 0. File > Import > QIF... opens the panel, into which the path of a
copy of a day-first file of three entries is typed; OK in the options window brings the date
format question (its statement read over the accessibility bus), Escape goes back to the options,
d/M/yyyy is chosen, and OK shows the preview with three rows, all to be imported. OK and OK in the
confirmation import them, and the register shows the running balances -10.00, -30.00 and 0.00.
The same import again shows every Import box unchecked, and OK imports nothing. With SQL on the
package's "Accounts.db" once the program quit: three entries marked imported, with the QIF
reader's version and a 20-byte digest each, the account's stored date format, and the integrity
check.

Usage: import_qif_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the preview window is grabbed while it shows the three entries.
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
from accessible import tables_of  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, typed, wait_showing  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import",
                       "qif-3_records_ddmmyyyy.qif")
IMPORTED = 0x2000
BALANCES = ["-10.00", "-30.00", "0.00"]
DATE_QUESTION = "Are you sure you've selected the right date format?"
OPTIONS_TITLE = "QIF Import Options"


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def shows_text(reader, text):
    """Whether a showing node is named `text` or holds it, as a screen reader would read it."""
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() == text:
                return node.getState().contains(reader.pyatspi.STATE_SHOWING)
            # Only labels are asked for their text: asking every cell of the register is slow.
            if node.getRoleName() not in ("label", "static", "text", "paragraph"):
                continue
            content = node.queryText()
            if content.getText(0, content.characterCount).strip() == text:
                return node.getState().contains(reader.pyatspi.STATE_SHOWING)
        except Exception:
            continue
    return False


def import_boxes(reader):
    """The preview's rows as (whether the Import box is checked, the cells' texts)."""
    node = reader.find("Entries to import")
    if node is None:
        return []
    table = node.queryTable()
    rows = []
    for row in range(table.nRows):
        first = table.getAccessibleAt(row, 0)
        texts = []
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            texts.append((cell.name or "") if cell is not None else "")
        checked = first is not None and first.getState().contains(reader.pyatspi.STATE_CHECKED)
        rows.append((checked, texts))
    return rows


def balances_shown(environment, window):
    found = subprocess.run(["xdotool", "getwindowpid", window], env=environment, capture_output=True, text=True)
    if not found.stdout.strip():
        return False
    for table in tables_of(environment, int(found.stdout)):
        place = 0
        for row in table["rows"]:
            if place < len(BALANCES) and any(re.sub(r"[^0-9.\-]", "", cell) == BALANCES[place] for cell in row):
                place += 1
        if place == len(BALANCES):
            return True
    return False


def open_import_panel(environment, reader, path):
    menus = ("menu", "menu item")
    click(environment, reader, "File", roles=menus, what="the File menu")
    click(environment, reader, "Import", roles=menus, what="File > Import")
    click(environment, reader, "QIF...", roles=menus, what="File > Import > QIF...")
    panel = start.wait_for(lambda: start.visible_window(environment, "Import"), "the Import panel")
    time.sleep(0.5)
    keys(environment, panel, "ctrl+a")
    typed(environment, path)
    keys(environment, panel, "Return")
    return start.wait_for(lambda: start.visible_window(environment, OPTIONS_TITLE), "the QIF options window")


def choose_day_month_year(environment, reader):
    # A pop-up reads as the item it shows: the account's format, M/d/yy.
    click(environment, reader, "M/d/yy", roles=("combo box",), what="the date format pop-up")
    click(environment, reader, "d/M/yyyy", roles=("list item", "menu item"), what="d/M/yyyy")


def press_ok(environment, reader, options):
    click(environment, reader, "OK", roles=("push button",), what="the options' OK")


def preview_window(environment, name):
    return start.wait_for(lambda: start.visible_window(environment, f"Importing From:  {name}"), "the preview")


def import_file(environment, reader, screenshot, path):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        options = open_import_panel(environment, reader, path)
        time.sleep(0.5)
        keys(environment, options, "Return")
        wait_showing(reader, lambda: shows_text(reader, DATE_QUESTION), "the date format question")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Escape"], env=environment, check=True)
        options = start.wait_for(lambda: start.visible_window(environment, OPTIONS_TITLE), "the options again")
        time.sleep(0.5)
        choose_day_month_year(environment, reader)
        press_ok(environment, reader, options)
        preview = preview_window(environment, os.path.basename(path))
        rows = wait_showing(reader, lambda: len(import_boxes(reader)) == 3 and import_boxes(reader),
                            "the preview's three rows")
        if not all(checked for checked, _ in rows):
            start.fail(f"the preview's rows are not all to be imported: {rows}")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, preview)
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment, f"Importing From:  {os.path.basename(path)}"),
                       "the preview to close")
        start.wait_for(lambda: balances_shown(environment, window), "the balances -10.00, -30.00 and 0.00")

        # The same file again: nothing new in it.
        options = open_import_panel(environment, reader, path)
        time.sleep(0.5)
        press_ok(environment, reader, options)
        preview_window(environment, os.path.basename(path))
        rows = wait_showing(reader, lambda: len(import_boxes(reader)) == 3 and import_boxes(reader),
                            "the second preview's rows")
        if any(checked for checked, _ in rows):
            start.fail(f"entries imported before are ticked again: {rows}")
        if shows_text(reader, "Please review each Entry's Import checkbox."):
            start.fail("the review question showed")
        click(environment, reader, "OK", roles=("push button",), what="the second preview's OK")
        start.wait_for(lambda: not start.visible_window(environment, f"Importing From:  {os.path.basename(path)}"),
                       "the second preview to close")
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, entryFlags, importIdentificationDataVersion, "
                                 "length(importIdentificationDataOriginalDataHash) FROM entries ORDER BY date")
    if [amount for amount, _, _, _ in rows] != [-10.0, -20.0, 30.0]:
        start.fail(f"the entries are {rows}")
    for amount, flags, version, digest in rows:
        if not flags & IMPORTED or version != 1001 or digest != 20:
            start.fail(f"the entry of {amount} is stored as flags {flags:#x}, version {version}, digest {digest}")
    if start.query(database, "SELECT QIFImportDateFormat FROM accounts WHERE name='Checking'") != [(12,)]:
        start.fail("the account's date format is not 12")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("import_qif_test.py", "tallomir-import-qif-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        copy = os.path.join(root, "statement.qif")
        shutil.copyfile(FIXTURE, copy)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=import_file(environment, reader, screenshot, copy))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
