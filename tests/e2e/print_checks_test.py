#!/usr/bin/env python3
"""Checks printed into a PDF file as a user prints them. On a first start the account sheet gets
"Checking"; with the program quit, a debit of 1,200.05 to "Grocer" dated today and one of 35.00 to
"Power Co" dated yesterday go into the package's "Accounts.db". On the second start File > Print
Checks... opens the chooser: both debits are ticked, 120 typed as the first number, and on Grocer's
row New Address... takes "12 Market St" and "Springfield, IL  62701". Print opens the print panel;
the first-use alignment question is answered No, "Save as PDF" chosen, a path typed and Print
pressed; "How's it look?" is answered OK. pdftotext finds the payees, Grocer's amount in words, the
address and both numbers; after quitting, the package holds the numbers in date order, the check
and printed flags, Grocer's new address and the payee's remembered address. A third start's chooser
offers 122 as the first number, read over the accessibility bus. A fourth start prints Grocer alone
with the alignment moved right three times in the panel: its payee lies 3 points right of where the
first PDF has it.

Usage: print_checks_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the chooser is grabbed there, and the print panel beside it (the same name
with "-panel.png").
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, type_into, wait_showing  # noqa: E402

MENUS = ("menu", "menu item")


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def date_number(day):
    return day.year * 10000 + day.month * 100 + day.day


def add_debits(database):
    import sqlite3
    today = datetime.date.today()
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        for idee, (payee, amount, day) in enumerate(
                (("Grocer", -1200.05, today), ("Power Co", -35.0, today - datetime.timedelta(days=1))), start=1):
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "toFrom, checkNumber, folderCreator, folderNumber) VALUES (?, ?, ?, ?, ?, ?, 1, ?, -1, 2147483647, 0)",
                (creator, number, creator, 910000 + idee, date_number(day), amount, payee))
        connection.commit()
    finally:
        connection.close()


def cells_named(reader, name):
    """The chooser's table cells read out as `name`, top to bottom."""
    found = [node for node in reader.walk(reader.application())
             if (node.name or "") == name and node.getRoleName() in ("table cell", "cell")]
    return sorted(found, key=lambda node: reader.centre(node)[1])


def address_cells(reader):
    """The rows' address cells, top to bottom; each row's pop-up lies over its cell."""
    found = [node for node in reader.walk(reader.application())
             if (node.name or "") == "No Address" and node.getRoleName() in ("table cell", "cell")]
    return sorted(found, key=lambda node: reader.centre(node)[1])


def choose_and_print(environment, reader, pdf, screenshot):
    def step(window):
        click(environment, reader, "File", roles=("menu item",), what="the File menu")
        click(environment, reader, "Print Checks...", roles=("menu item",), what="File > Print Checks...")
        chooser = start.wait_for(lambda: start.visible_window(environment, "Print Checks"), "the check chooser")
        subprocess.run(["xdotool", "windowfocus", "--sync", chooser], env=environment, check=False)
        click(environment, reader, "Print All", roles=("push button",), what="Print All")
        type_into(environment, reader, "First check number", "120")
        # Grocer, dated today, is the second row: the rows stand in date order.
        # Every row shows its address pop-up; Grocer, dated today, is the second row: the rows
        # stand in date order.
        popups = wait_showing(reader, lambda: len(address_cells(reader)) == 2 and address_cells(reader),
                              "the two address pop-ups")
        x, y = reader.centre(popups[1])
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        time.sleep(0.5)
        # The open pop-up's list finds an item by the first letters typed.
        driving.typed(environment, "New")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        address = start.wait_for(lambda: start.visible_window(environment, "New Address"), "the new address window")
        subprocess.run(["xdotool", "windowfocus", "--sync", address], env=environment, check=False)
        time.sleep(0.3)
        driving.typed(environment, "12 Market St")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        driving.typed(environment, "Springfield, IL  62701")
        click(environment, reader, "OK", roles=("push button",), what="OK of the new address")
        start.wait_for(lambda: not start.visible_window(environment, "New Address"), "the new address window to close")
        time.sleep(0.5)
        if screenshot:
            time.sleep(0.8)
            start.grab_screen(environment, screenshot, chooser)
        click(environment, reader, "Print", roles=("push button",), what="the chooser's Print")
        # The first print with this template asks about lining the checks up.
        wait_showing(reader, lambda: reader.find("No", ("push button",)), "the alignment question")
        click(environment, reader, "No", roles=("push button",), what="No to the alignment question")
        panel = start.wait_for(lambda: start.visible_window(environment, "Print"), "the print panel")
        subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
        wait_showing(reader, lambda: reader.find("Save as PDF", ("combo box",)), '"Save as PDF" in the printer pop-up')
        if screenshot:
            time.sleep(1.0)
            start.grab_screen(environment, screenshot[:-len(".png")] + "-panel.png", panel)
        type_into(environment, reader, "PDF file", pdf)
        click(environment, reader, "Print", roles=("push button",), what="the panel's Print")
        start.wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, f"the PDF file {pdf}")
        wait_showing(reader, lambda: reader.find("OK", ("push button",)), '"How\'s it look?"')
        click(environment, reader, "OK", roles=("push button",), what="OK to \"How's it look?\"")
        time.sleep(0.5)
        return start.wait_for(lambda: driving.titled(environment, TITLE_WITH_CHECKING), "the document window")

    return step


def shows_next_number(environment, reader):
    """File > Print Checks... on a later start: the first number is the one after the last stored."""
    def step(window):
        click(environment, reader, "File", roles=("menu item",), what="the File menu")
        click(environment, reader, "Print Checks...", roles=("menu item",), what="File > Print Checks...")
        start.wait_for(lambda: start.visible_window(environment, "Print Checks"), "the check chooser")
        field = wait_showing(reader, lambda: reader.find("First check number", ("text", "entry")),
                             "the first check number field")
        text = field.queryText()
        shown = text.getText(0, text.characterCount)
        if shown != "122":
            start.fail(f"the chooser starts at {shown!r}, not 122")
        click(environment, reader, "Cancel", roles=("push button",), what="the chooser's Cancel")
        start.wait_for(lambda: not start.visible_window(environment, "Print Checks"), "the chooser to close")
        return window

    return step


def print_grocer_moved_right(environment, reader, pdf):
    """Grocer alone, the alignment moved 3 points right in the panel, into a new PDF."""
    def step(window):
        click(environment, reader, "File", roles=("menu item",), what="the File menu")
        click(environment, reader, "Print Checks...", roles=("menu item",), what="File > Print Checks...")
        chooser = start.wait_for(lambda: start.visible_window(environment, "Print Checks"), "the check chooser")
        subprocess.run(["xdotool", "windowfocus", "--sync", chooser], env=environment, check=False)
        # The tick boxes are read out by what they say; Grocer's row is the second.
        boxes = wait_showing(reader, lambda: len(cells_named(reader, "Do not print")) == 2
                             and cells_named(reader, "Do not print"), "the two tick boxes")
        x, y = reader.centre(boxes[1])
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        wait_showing(reader, lambda: cells_named(reader, "Print"), "Grocer ticked")
        click(environment, reader, "Print", roles=("push button",), what="the chooser's Print")
        panel = start.wait_for(lambda: start.visible_window(environment, "Print"), "the print panel")
        time.sleep(1.0)
        if reader.find("No", ("push button",)):
            click(environment, reader, "No", roles=("push button",), what="No to the alignment question")
        subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
        click(environment, reader, "Adjust Alignment", roles=("push button",), what="Adjust Alignment...")
        alignment = start.wait_for(lambda: start.visible_window(environment, "Adjust Alignment"),
                                   "the alignment window")
        time.sleep(0.5)
        # Its page has many parts for a screen reader to read: the buttons are clicked where the
        # window lays them out, Move Right three times, then Done.
        for x, y in ((130, 610), (130, 610), (130, 610), (695, 610)):
            subprocess.run(["xdotool", "mousemove", "--sync", "--window", alignment, str(x), str(y), "click", "1"],
                           env=environment, check=True)
            time.sleep(0.4)
        start.wait_for(lambda: not start.visible_window(environment, "Adjust Alignment"), "the alignment window to close")
        subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
        # The panel still offers "Save as PDF", the display's one printer. Its parts are clicked
        # where it lays them out: a screen reader takes long to read the panel again once the
        # alignment window has been up.
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", panel, "490", "49", "click", "1"],
                       env=environment, check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
        driving.typed(environment, pdf)
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", panel, "697", "384", "click", "1"],
                       env=environment, check=True)
        start.wait_for(lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, f"the PDF file {pdf}")
        wait_showing(reader, lambda: reader.find("OK", ("push button",)), '"How\'s it look?"')
        click(environment, reader, "OK", roles=("push button",), what="OK to \"How's it look?\"")
        time.sleep(0.5)
        return start.wait_for(lambda: driving.titled(environment, TITLE_WITH_CHECKING), "the document window")

    return step


def first_word_box(path, word):
    """The left edge of the first `word` in the PDF, in points."""
    boxes = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, text=True, check=True).stdout
    found = re.search(rf'<word xMin="([0-9.]+)"[^>]*>{re.escape(word)}</word>', boxes)
    if not found:
        start.fail(f"no {word!r} in {path}")
    return float(found.group(1))


def check_pdf(path):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout
    for expected in ("Grocer", "One Thousand Two Hundred & 05/100", "12 Market St", "Power Co", "120", "121"):
        if not re.search(re.escape(expected), text):
            start.fail(f"the PDF has no {expected!r}:\n{text}")


def check_database(database):
    rows = start.query(database, "SELECT toFrom, checkNumber, entryFlags & 0x8010, entryFlags & 0x20000, "
                                 "checkAddressNumber FROM entries WHERE toFrom IN ('Grocer','Power Co') ORDER BY toFrom")
    grocer, power = rows
    if (power[1], grocer[1]) != (120, 121):
        start.fail(f"the checks are numbered {rows}")
    if power[2] != 0x8010 or grocer[2] != 0x8010:
        start.fail(f"the check and printed flags are {rows}")
    if grocer[3] != 0x20000:
        start.fail(f"Grocer's address flag is missing: {grocer}")
    addresses = start.query(database, "SELECT creator, number, address FROM checkaddresses WHERE checkTo='Grocer'")
    if len(addresses) != 1 or addresses[0][2] != "12 Market St\nSpringfield, IL  62701":
        start.fail(f"the addresses are {addresses}")
    stored = start.query(database, "SELECT checkAddressCreator, checkAddressNumber FROM entries WHERE toFrom='Grocer'")
    if stored[0] != addresses[0][:2]:
        start.fail(f"Grocer's entry names address {stored[0]}, not {addresses[0][:2]}")
    payees = start.query(database, "SELECT lastCheckAddressCreator, lastCheckAddressNumber FROM checktos "
                                   "WHERE checkTo='Grocer'")
    if payees != [addresses[0][:2]]:
        start.fail(f"the payee memory holds {payees}")


def main():
    if not shutil.which("pdftotext"):
        start.fail("pdftotext is missing: run scripts/install-deps.sh")
    run = driving.accessible_run("print_checks_test.py", "tallomir-print-checks-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_debits(database)
        pdf = os.path.join(root, "checks.pdf")
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=choose_and_print(environment, reader, pdf, screenshot))
        check_pdf(pdf)
        check_database(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=shows_next_number(environment, reader))
        moved = os.path.join(root, "moved.pdf")
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=print_grocer_moved_right(environment, reader, moved))
        shift = first_word_box(moved, "Grocer") - first_word_box(pdf, "Grocer")
        if abs(shift - 3) > 0.05:
            start.fail(f"Grocer moved {shift:.2f} points, not 3")
    driving.remove_own_runtime_folder()
    print("ok")


if __name__ == "__main__":
    main()
