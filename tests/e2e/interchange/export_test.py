#!/usr/bin/env python3
"""An account exported as a user exports it, and read back. On a first start the account sheet gets
"Checking" with a starting balance of 0; Ctrl++ opens a deposit of 100.00, and the sheet's rapid
Debit button a check of 25.50 to "Grocer" with the category Food:Groceries, which Return stores.
File > Export > QIF... opens the save panel with its accessory; the path is typed and Return
exports with the choices kept. Ctrl+Alt+N adds the account "Copy", and File > Import > QIF... of the
exported file shows its preview with the opening record and the two entries, which OK and the
confirmation import. File > Export > Text... with "Checking" chosen in the export pop-up and
tab-separated data turns the name field's extension to "txt"; Return exports. After quitting, the
text file holds the header row, Checking's opening row and its two entries, and with SQL on the
package's "Accounts.db" "Copy" holds Checking's two entries with the same dates, amounts, payees,
categories and check number, and the opening record as an entry of 0.00 described "Starting Balance".

Usage: export_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the QIF export's save panel is grabbed with its accessory, and the text
export's once it offers "txt", beside it with "-text" before the extension.
"""

import os
import subprocess
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import import_qif_test as qif  # noqa: E402
import start_test as start  # noqa: E402
from driving import ScreenReader, add_first_account, click, keys, titled, type_into, typed, wait_showing  # noqa: E402

MENUS = ("menu", "menu item")
HEADER = "Date\tAccount\tType\tDescription\tTo/From\tCategory\tNotes\tResolved\tTax-Deductible\tAmount\tKind\tCheck #\tID\tBalance"


def type_entries(environment, reader, window):
    keys(environment, window, "ctrl+plus")
    sheet = start.wait_for(lambda: start.visible_window(environment, "Deposit"), "the deposit sheet")
    time.sleep(0.5)
    # The keyboard starts in the date: Tab passes its three sections and the type.
    keys(environment, sheet, "Tab", "Tab", "Tab", "Tab")
    typed(environment, "100.00")
    click(environment, reader, "OK and New Debit", what="the rapid Debit button")
    click(environment, reader, "Check #", roles=("check box",), what="the check box")
    type_into(environment, reader, "Amount", "25.50")
    type_into(environment, reader, "To", "Grocer")
    type_into(environment, reader, "Category", "Food:Groceries")
    keys(environment, start.visible_window(environment, "Debit"), "Tab")
    keys(environment, start.visible_window(environment, "Debit"), "Return")
    start.wait_for(lambda: not start.visible_window(environment, "Debit"), "the debit sheet to close")
    start.wait_for(lambda: shows_balances(environment, window), "the balances 100.00 and 74.50")


def shows_balances(environment, window):
    saved = qif.BALANCES
    qif.BALANCES = ["100.00", "74.50"]
    try:
        return qif.balances_shown(environment, window)
    finally:
        qif.BALANCES = saved


def name_field(reader):
    """The save panel's name field and its text, as a screen reader reads them."""
    for node in reader.walk(reader.application()):
        try:
            if node.getRoleName() not in ("text", "entry"):
                continue
            content = node.queryText()
            text = content.getText(0, content.characterCount)
            if " Export." in text and node.getState().contains(reader.pyatspi.STATE_SHOWING):
                return node, text
        except Exception:
            continue
    return None, ""


def export_panel(environment, reader, item, title):
    click(environment, reader, "File", roles=MENUS, what="the File menu")
    click(environment, reader, "Export", roles=MENUS, what="File > Export")
    click(environment, reader, item, roles=MENUS, what=f"File > Export > {item}")
    panel = start.wait_for(lambda: start.visible_window(environment, title), f"the {title} panel")
    time.sleep(0.5)
    return panel


def type_path(environment, panel, path):
    keys(environment, panel, "ctrl+a")
    typed(environment, path)
    keys(environment, panel, "Return")
    start.wait_for(lambda: os.path.exists(path), f"the file {path}")


def export_and_import(environment, reader, screenshot, root):
    qif_path = os.path.join(root, "Checking.qif")
    text_path = os.path.join(root, "Checking.txt")

    def step(window):
        window = add_first_account(environment, "Checking", "0")
        type_entries(environment, reader, window)

        panel = export_panel(environment, reader, "QIF...", "Export QIF")
        wait_showing(reader, lambda: reader.find("Checking", ("combo box",)), "Checking chosen in the export pop-up")
        if screenshot:
            start.grab_screen(environment, screenshot, panel)
        type_path(environment, panel, qif_path)

        keys(environment, window, "ctrl+alt+n")
        sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE), "the sheet of Copy")
        keys(environment, sheet, "ctrl+a")
        typed(environment, "Copy")
        keys(environment, sheet, "Return")
        window = start.wait_for(lambda: titled(environment, "Accounts:  Copy"), "Copy's window")

        options = qif.open_import_panel(environment, reader, qif_path)
        time.sleep(0.5)
        qif.press_ok(environment, reader, options)
        qif.preview_window(environment, os.path.basename(qif_path))
        rows = wait_showing(reader, lambda: len(qif.import_boxes(reader)) == 3 and qif.import_boxes(reader),
                            "the preview's opening record and two entries")
        if not all(checked for checked, _ in rows):
            start.fail(f"the preview's rows are not all to be imported: {rows}")
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment, f"Importing From:  {os.path.basename(qif_path)}"),
                       "the preview to close")

        panel = export_panel(environment, reader, "Text...", "Export Text")
        click(environment, reader, "Copy", roles=("combo box",), what="the export pop-up")
        # The pop-up lists the accounts in their order: Checking stands just above Copy.
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Up", "Return"], env=environment, check=True)
        wait_showing(reader, lambda: reader.find("Checking", ("combo box",)), "Checking chosen in the export pop-up")
        click(environment, reader, "Tab-separated", roles=("radio button",), what="tab-separated data")
        wait_showing(reader, lambda: name_field(reader)[1].endswith(".txt"), "the name field's txt")
        if screenshot:
            start.grab_screen(environment, "-text".join(os.path.splitext(screenshot)), panel)
        # The radio button has the keyboard: a click gives it back to the name field.
        x, y = reader.centre(name_field(reader)[0])
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        type_path(environment, panel, text_path)
        return window

    return step, qif_path, text_path


def check_text(path):
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    if lines[0] != HEADER:
        start.fail(f"the text's first line is {lines[0]!r}")
    rows = [line.split("\t") for line in lines[1:] if line]
    shown = [(row[1], row[3], row[4], row[5], row[9], row[11]) for row in rows]
    expected = [("Checking", "Starting Balance", "", "", "0.00", ""),
                ("Checking", "", "", "", "100.00", ""),
                ("Checking", "", "Grocer", "Food:Groceries", "-25.50", "1")]
    if shown != expected:
        start.fail(f"the text's rows are {rows}")


def check_document(database):
    def entries_of(name):
        return start.query(database, "SELECT e.date, e.amount, e.toFrom, c.name, e.checkNumber, e.entryFlags & 0x10, "
                                     "e.description FROM entries e JOIN accounts a ON a.creator=e.accountCreator AND "
                                     "a.number=e.accountNumber LEFT JOIN categories c ON c.creator=e.categoryCreator "
                                     f"AND c.number=e.categoryNumber WHERE a.name='{name}' ORDER BY e.amount")
    checking = entries_of("Checking")
    copy = entries_of("Copy")
    if len(checking) != 2 or checking[0][5] != 0x10 or checking[0][3] != "Groceries":
        start.fail(f"Checking holds {checking}")
    opening = [row for row in copy if row[6] == "Starting Balance"]
    if len(opening) != 1 or opening[0][1] != 0.0:
        start.fail(f"Copy's opening record is {opening} in {copy}")
    copied = [row[:6] for row in copy if row[6] != "Starting Balance"]
    if copied != [row[:6] for row in checking]:
        start.fail(f"Copy holds {copied}, Checking {checking}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("export_test.py", "tallomir-export-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        step, _, text_path = export_and_import(environment, reader, screenshot, root)
        start.run_once(program, environment, title="Accounts", answer_first_account=False, then=step)
        check_text(text_path)
        check_document(qif.package_database(root))
    print("ok")


if __name__ == "__main__":
    main()
