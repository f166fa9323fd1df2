#!/usr/bin/env python3
"""The register printed into PDF files as a user prints it. On a first start the account sheet gets
"Checking" with a starting balance of 0; with the program quit, 45 entries ("Payee 1" to "Payee 45")
go into the package's "Accounts.db". On the second start Ctrl+P opens the print panel: "Save as PDF"
is chosen, a path typed and Print pressed. pdftotext finds every payee once, the footer with the
account's balance as the package stores it, and the page numbers 1 and 2. A second print, with the
layout that fits the page width and a font size of 12, keeps both in the preferences file once the
program quits; a third start's print panel opens with them.

Usage: print_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the print panel is grabbed on the third start, and the first page of the
first PDF is kept beside it (the same name with "-page.png").
"""

import os
import plistlib
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, type_into, wait_showing  # noqa: E402

ENTRIES = 45


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries(database):
    """45 plain entries of Checking, deposits on odd numbers and debits on even ones, a day apart."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        for n in range(1, ENTRIES + 1):
            amount = float(n if n % 2 else -n)
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "toFrom, folderCreator, folderNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 2147483647, 0)",
                (creator, number, creator, 900000 + n, 20260100 + 1 + (n % 28), amount, 2 if amount > 0 else 1,
                 f"Payee {n}"))
        # As another device writes them: the account's stored balance follows its entries.
        connection.execute("UPDATE accounts SET balance = startingBalance + (SELECT SUM(amount) FROM entries "
                           "WHERE accountCreator=? AND accountNumber=?) WHERE creator=? AND number=?",
                           (creator, number, creator, number))
        connection.commit()
    finally:
        connection.close()


def print_panel(environment):
    return start.wait_for(lambda: start.visible_window(environment, "Print"), "the print panel")


def print_into(environment, reader, window, path, before_print=None):
    """Ctrl+P, "Save as PDF", the path typed, Print; waits for the file."""
    keys(environment, window, "ctrl+p")
    panel = print_panel(environment)
    subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
    # A pop-up is read out by the item it shows: the display has no printer queues, so the panel
    # offers "Save as PDF" alone.
    wait_showing(reader, lambda: reader.find("Save as PDF", ("combo box",)), '"Save as PDF" in the printer pop-up')
    if before_print:
        before_print()
    type_into(environment, reader, "PDF file", path)
    click(environment, reader, "Print", roles=("push button",), what="the Print button")
    start.wait_for(lambda: not start.visible_window(environment, "Print"), "the print panel to close")
    start.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, f"the PDF file {path}")


def driving_text(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, check=True).stdout


def check_first_pdf(path, balance):
    text = pdf_text(path)
    for n in range(1, ENTRIES + 1):
        found = len(re.findall(rf"\bPayee {n}\b", text))
        if found != 1:
            start.fail(f"Payee {n} is printed {found} times")
    footers = [line.strip() for line in text.splitlines() if "Balance:" in line]
    if len(footers) != 2:
        start.fail(f"the footers are {footers}")
    for page, footer in enumerate(footers, start=1):
        if not footer.startswith("Checking") or not footer.endswith(f"Page {page}"):
            start.fail(f"page {page}'s footer reads {footer!r}")
        shown = re.search(r"Balance:\s+([^•]+)•", footer).group(1).strip()
        if re.sub(r"[^0-9.\-]", "", shown) != f"{balance:.2f}":
            start.fail(f"the footer's balance {shown!r} is not the account's {balance:.2f}")


def choose_letter(environment, reader):
    """Page Setup... in the panel, US Letter in Qt's page setup dialog, OK."""
    click(environment, reader, "Page Setup", roles=("push button",), what="the Page Setup button")
    dialog = start.wait_for(lambda: start.visible_window(environment, "Page Setup"), "the page setup dialog")
    subprocess.run(["xdotool", "windowfocus", "--sync", dialog], env=environment, check=False)
    sizes = wait_showing(reader, lambda: next((node for node in reader.walk(reader.application())
                                               if node.getRoleName() == "combo box" and (node.name or "").startswith(("A4", "Letter"))
                                               and node.getState().contains(reader.pyatspi.STATE_SHOWING)), None),
                         "the page size pop-up")
    letter = next((child for child in reader.walk(sizes) if (child.name or "").startswith(("Letter", "US Letter"))), None)
    if letter is None:
        start.fail("the page setup dialog offers no US Letter")
    x, y = reader.centre(sizes)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.5)
    click(environment, reader, letter.name.strip(), roles=("list item", "menu item"), what="US Letter")
    click(environment, reader, "OK", roles=("push button",), what="the page setup's OK")
    start.wait_for(lambda: not start.visible_window(environment, "Page Setup"), "the page setup dialog to close")


def print_twice(environment, reader, folder):
    def step(window):
        # The display's locale measures in centimetres: the register is printed on US Letter.
        print_into(environment, reader, window, os.path.join(folder, "first.pdf"),
                   lambda: choose_letter(environment, reader))

        def fit_width_at_12():
            click(environment, reader, "Layout fit to the page width", roles=("radio button",),
                  what="the layout that fits the page width")
            # The size box is read out by the size it shows: the preference's 10.
            click(environment, reader, "10", roles=("combo box",), what="the font size box")
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
            driving.typed(environment, "12")
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], env=environment, check=True)

        print_into(environment, reader, window, os.path.join(folder, "second.pdf"), fit_width_at_12)
        return window

    return step


def opens_with_stored_options(environment, reader, screenshot):
    def step(window):
        keys(environment, window, "ctrl+p")
        panel = print_panel(environment)
        radio = wait_showing(reader, lambda: reader.find("Layout fit to the page width", ("radio button",)),
                             "the layout choice")
        if not radio.getState().contains(reader.pyatspi.STATE_CHECKED):
            start.fail("the print panel does not start with the layout that fits the page width")
        wait_showing(reader, lambda: reader.find("12", ("combo box",)), "the font size box showing 12")
        if screenshot:
            time.sleep(0.8)
            start.grab_screen(environment, screenshot, panel)
        click(environment, reader, "Cancel", roles=("push button",), what="the Cancel button")
        start.wait_for(lambda: not start.visible_window(environment, "Print"), "the print panel to close")
        return window

    return step


def preferences_file(root):
    for folder, _, names in os.walk(root):
        if "Tallomir 2 Preferences" in names:
            return os.path.join(folder, "Tallomir 2 Preferences")
    start.fail("no preferences file was written")


def main():
    if not shutil.which("pdftotext"):
        start.fail("pdftotext is missing: run scripts/install-deps.sh")
    run = driving.accessible_run("print_test.py", "tallomir-print-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries(database)
        folder = os.path.join(root, "prints")
        os.makedirs(folder)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=print_twice(environment, reader, folder))
        if screenshot:
            subprocess.run(["pdftoppm", "-r", "60", "-png", "-f", "1", "-l", "1", "-singlefile",
                            os.path.join(folder, "first.pdf"), screenshot[:-len(".png")] + "-page"], check=False)
        ((balance,),) = start.query(database, "SELECT balance FROM accounts WHERE name='Checking'")
        check_first_pdf(os.path.join(folder, "first.pdf"), balance)
        with open(preferences_file(root), "rb") as file:
            preferences = plistlib.load(file)
        if (preferences.get("entryPrintLayoutMode"), preferences.get("entryPrintFontSize")) != (1, 12):
            start.fail(f"the preferences hold layout {preferences.get('entryPrintLayoutMode')} and size "
                       f"{preferences.get('entryPrintFontSize')}")
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=opens_with_stored_options(environment, reader, screenshot))
    print("ok")


if __name__ == "__main__":
    main()
