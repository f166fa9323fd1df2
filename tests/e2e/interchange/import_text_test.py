#!/usr/bin/env python3
"""A comma-separated file imported as a user imports it. On a first start the account sheet gets
"Checking" with a starting balance of 0. File > Import > Text... opens the panel, into which the
path of a copy of a file of four entries under a header line is typed. In the options window, with
keys alone: the four column pop-ups are set to Date, Amount, To/From and Notes, one row is skipped,
and the date format yyyy/M/d is chosen; Return shows the preview with four rows, all to be imported,
and Return and Return in the confirmation import them. With SQL on the package's "Accounts.db" once the
program quit: the four entries with their dates, amounts, payees and notes, marked imported with
the text reader's version and a 20-byte digest each, the account's stored data layout, and the
integrity check.

Usage: import_text_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the options window is grabbed with its pop-up strip over the file's rows.
"""

import os
import shutil
import subprocess
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import import_qif_test as qif  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, typed, wait_showing  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import",
                       "actual-data-payee-memo.csv")
IMPORTED = 0x2000
OPTIONS_TITLE = "Text Import Options"
# The new account's layout shows Amount, Check #, Date and Description over the four columns; each
# pop-up is moved with arrow keys to its kind (menu: Amount, Category, Check #, Date, Description,
# Notes, Resolved, Tax-Deductible, To/From, ...).
POP_UP_KEYS = [["Down"] * 3, ["Up"] * 2, ["Down"] * 5, ["Down"]]
EXPECTED = [(20190123, -10.0, "Payee Name", "Note Text"), (20190123, -20.0, "Payee Name Only", ""),
            (20190123, -30.0, "", "Note Only Text"), (20190123, -40.0, "", "")]


def open_text_panel(environment, reader, path):
    menus = ("menu", "menu item")
    click(environment, reader, "File", roles=menus, what="the File menu")
    click(environment, reader, "Import", roles=menus, what="File > Import")
    click(environment, reader, "Text...", roles=menus, what="File > Import > Text...")
    panel = start.wait_for(lambda: start.visible_window(environment, "Import"), "the Import panel")
    time.sleep(0.5)
    keys(environment, panel, "ctrl+a")
    typed(environment, path)
    keys(environment, panel, "Return")
    return start.wait_for(lambda: start.visible_window(environment, OPTIONS_TITLE), "the text options window")


def import_file(environment, reader, screenshot, path):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        options = open_text_panel(environment, reader, path)
        time.sleep(0.5)
        # The first pop-up has the keyboard; Tab goes on to the next.
        for number, pressed in enumerate(POP_UP_KEYS):
            keys(environment, options, *pressed)
            if number + 1 < len(POP_UP_KEYS):
                keys(environment, options, "Tab")
        # On to the skip box, which puts the cursor in its field when it is switched on.
        keys(environment, options, "Tab", "space")
        keys(environment, options, "ctrl+a", "1")
        keys(environment, options, "Tab", "End")  # the date format's last item, yyyy/M/d
        wait_showing(reader, lambda: reader.find("yyyy/M/d", ("combo box",)), "the date format yyyy/M/d")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, options)
        keys(environment, options, "Return")  # the default button, OK
        name = os.path.basename(path)
        qif.preview_window(environment, name)
        rows = wait_showing(reader, lambda: len(qif.import_boxes(reader)) == 4 and qif.import_boxes(reader),
                            "the preview's four rows")
        if not all(checked for checked, _ in rows):
            start.fail(f"the preview's rows are not all to be imported: {rows}")
        # Return in the preview changes the selected entry; its OK is pressed.
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        wait_showing(reader, lambda: reader.find("Import the entries", ("push button",)), "the confirmation")
        time.sleep(0.5)
        # The confirmation is a sheet of the preview, which keeps the keyboard.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        start.wait_for(lambda: not start.visible_window(environment, f"Importing From:  {name}"),
                       "the preview to close")
        return window

    return step


def check_document(database):
    rows = start.query(database, "SELECT date, amount, toFrom, notes FROM entries ORDER BY amount DESC")
    if rows != EXPECTED:
        start.fail(f"the entries are {rows}")
    marks = start.query(database, "SELECT entryFlags, importIdentificationDataVersion, "
                                  "length(importIdentificationDataOriginalDataHash) FROM entries")
    for flags, version, digest in marks:
        if not flags & IMPORTED or version != 4001 or digest != 20:
            start.fail(f"an entry is stored as flags {flags:#x}, version {version}, digest {digest}")
    layout = start.query(database, "SELECT textImportDataLayout, textImportSkipFirstRows, textImportDateFormat "
                                   "FROM accounts WHERE name='Checking'")
    if layout != [("20,0,60,110", 1, 15)]:
        start.fail(f"the account's text import choices are {layout}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("import_text_test.py", "tallomir-import-text-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        copy = os.path.join(root, "statement.csv")
        shutil.copyfile(FIXTURE, copy)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=import_file(environment, reader, screenshot, copy))
        check_document(qif.package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
