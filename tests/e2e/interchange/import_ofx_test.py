#!/usr/bin/env python3
"""An OFX statement imported as a user imports it. On a first start the account sheet gets
"Checking" with a starting balance of 0. File > Import > OFX... opens the panel, into which the
path of a copy of a bank's checking statement is typed; the options window lists the statement
"1452687~7", OK shows the preview with three rows, and OK and OK in the confirmation import them;
the register then shows the three descriptions, read over the accessibility bus. The same command
with a statement whose response carries the error code 2000 shows the error window, whose list
reads "Code:  2000"; OK closes it. With SQL on the package's "Accounts.db" once the program quit:
three entries, one a check numbered 319, the types "CREDIT" (a deposit type), "DEBIT" and "CHECK",
the names as descriptions and the memos as notes, and the integrity check.

Usage: import_ofx_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the options window is grabbed while it lists the statement.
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
import start_test as start  # noqa: E402
from accessible import tables_of  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, titled, typed, wait_showing  # noqa: E402
from import_qif_test import import_boxes, package_database, preview_window  # noqa: E402

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "interchange", "fixtures", "import")
CHECK = 0x10
OPTIONS_TITLE = "OFX Import Options"
ERROR_WINDOW_TITLE = r"Tallomir encountered the following error\(s\):"
DESCRIPTIONS = ["DIVIDEND EARNED FOR PERIOD OF 03", "AUTOMATIC WITHDRAWAL, ELECTRIC BILL",
                "RETURNED CHECK FEE, CHECK # 319"]
NOTES = ["DIVIDEND EARNED FOR PERIOD OF 03/01/2011 THROUGH 03/31/2011 ANNUAL PERCENTAGE YIELD EARNED IS 0.05%",
         "AUTOMATIC WITHDRAWAL, ELECTRIC BILL WEB(S )",
         "RETURNED CHECK FEE, CHECK # 319 FOR $45.33 ON 04/07/11"]


def open_ofx_panel(environment, reader, path):
    menus = ("menu", "menu item")
    click(environment, reader, "File", roles=menus, what="the File menu")
    click(environment, reader, "Import", roles=menus, what="File > Import")
    click(environment, reader, "OFX...", roles=menus, what="File > Import > OFX...")
    panel = start.wait_for(lambda: start.visible_window(environment, "Import"), "the Import panel")
    time.sleep(0.5)
    keys(environment, panel, "ctrl+a")
    typed(environment, path)
    keys(environment, panel, "Return")


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def descriptions_shown(environment, window):
    found = subprocess.run(["xdotool", "getwindowpid", window], env=environment, capture_output=True, text=True)
    if not found.stdout.strip():
        return False
    for table in tables_of(environment, int(found.stdout)):
        cells = {cell.strip() for row in table["rows"] for cell in row}
        if all(description in cells for description in DESCRIPTIONS):
            return True
    return False


def import_files(environment, reader, screenshot, statement, failing):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        open_ofx_panel(environment, reader, statement)
        options = start.wait_for(lambda: start.visible_window(environment, OPTIONS_TITLE), "the OFX options window")
        # The statement pop-up reads as the statement it shows.
        wait_showing(reader, lambda: reader.find("1452687~7", ("combo box",)), "the statement 1452687~7")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, options)
        click(environment, reader, "OK", roles=("push button",), what="the options' OK")
        preview_window(environment, os.path.basename(statement))
        rows = wait_showing(reader, lambda: len(import_boxes(reader)) == 3 and import_boxes(reader),
                            "the preview's three rows")
        if not all(checked for checked, _ in rows):
            start.fail(f"the preview's rows are not all to be imported: {rows}")
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment,
                                                        f"Importing From:  {os.path.basename(statement)}"),
                       "the preview to close")
        start.wait_for(lambda: descriptions_shown(environment, window), "the register's three descriptions")

        open_ofx_panel(environment, reader, failing)
        start.wait_for(lambda: titled(environment, ERROR_WINDOW_TITLE), "the error window")
        time.sleep(0.8)
        errors = wait_showing(reader, lambda: reader.find("Errors", ("label", "text", "paragraph")),
                              "the list of errors")
        listed = text_of(errors)
        if "Code:  2000" not in listed:
            start.fail(f"the error window lists {listed!r}")
        if start.visible_window(environment, OPTIONS_TITLE):
            start.fail("the options window showed for a file with an error status")
        click(environment, reader, "OK", roles=("push button",), what="the error window's OK")
        start.wait_for(lambda: not titled(environment, ERROR_WINDOW_TITLE), "the error window to close")
        return start.wait_for(lambda: titled(environment, TITLE_WITH_CHECKING), "the document window")

    return step


def check_document(database):
    rows = start.query(database, "SELECT amount, entryFlags, checkNumber, description, notes FROM entries "
                                 "ORDER BY amount DESC")
    if [row[0] for row in rows] != [0.01, -25.0, -34.51]:
        start.fail(f"the entries are {rows}")
    checks = [(amount, number) for amount, flags, number, _, _ in rows if flags & CHECK]
    if checks != [(-25.0, 319)]:
        start.fail(f"the checks are {checks}")
    if sorted(row[3] for row in rows) != sorted(DESCRIPTIONS) or sorted(row[4] for row in rows) != sorted(NOTES):
        start.fail(f"the descriptions and notes are {rows}")
    types = dict(start.query(database, "SELECT t.name, t.isDeposit FROM types t JOIN accounts a ON "
                                       "t.accountCreator=a.creator AND t.accountNumber=a.number "
                                       "WHERE a.name='Checking'"))
    if types.get("CREDIT") != 1 or types.get("DEBIT") != 0 or types.get("CHECK") != 0:
        start.fail(f"the account's types are {types}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("import_ofx_test.py", "tallomir-import-ofx-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        statement = os.path.join(root, "checking.ofx")
        failing = os.path.join(root, "error.ofx")
        shutil.copyfile(os.path.join(FIXTURES, "ofxparse-checking.ofx"), statement)
        shutil.copyfile(os.path.join(FIXTURES, "ofxparse-error_message.ofx"), failing)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=import_files(environment, reader, screenshot, statement, failing))
        check_document(package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
