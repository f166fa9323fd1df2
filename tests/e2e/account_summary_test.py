#!/usr/bin/env python3
"""An account's own summary made through its summary tab and read as a screen reader reads it. On
a first start the account sheet gets "Checking" with 100 to start; with the program quit, SQL adds
entries from January to March 2024 (deposits, debits, one void entry, categories on two levels) and
one in April. On the second start the user opens the Summaries segment, presses New, and in the
options sheet types the name "Q1", picks the custom range with the keyboard, types 1/1/2024 and
3/31/2024, chooses monthly periods and entries listed, and presses OK. The list then shows "Q1"
selected; the report shows three month headings before "Overall Summary", totals equal to SQL's
sums over the same rows (void left out), and a last "Balance as of" of the starting balance plus
everything through 31 March. After a restart "Q1" is still selected with the same totals, prints
into a PDF file under its title and range, and its one `summaries` row holds the custom range, its
dates and the monthly periods.

Usage: account_summary_test.py <tallomir executable> [sheet.png]
With a screenshot path, the sheet is grabbed before OK, and the tab, showing the report, into the
same name with "-tab" before its extension.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessible  # noqa: E402
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, typed  # noqa: E402

DEBIT, DEPOSIT, VOID = 0x1, 0x2, 0x80
SHEET_TITLE = "Summary Options"
# (date, amount, void)
ENTRIES = [
    (20240105, 1200.0, False), (20240112, -45.5, False), (20240120, -300.0, True),
    (20240203, -89.99, False), (20240215, 1200.0, False), (20240228, -12.25, False),
    (20240301, -640.0, False), (20240317, 75.0, False), (20240331, -20.0, False),
    (20240405, -999.0, False),
]


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries(database):
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        # A category with its parent, and a top-level one: two levels.
        child = connection.execute(
            "SELECT c.creator, c.number FROM categories c JOIN categories p ON c.parentCreator = p.creator AND "
            "c.parentNumber = p.number LIMIT 1").fetchall()
        top = connection.execute(
            "SELECT creator, number FROM categories WHERE parentCreator IS NULL OR parentCreator = 0 LIMIT 1").fetchall()
        categories = (child + top) or [(0, 0)]
        for n, (date, amount, void) in enumerate(ENTRIES, start=1):
            flags = (DEPOSIT if amount > 0 else DEBIT) | (VOID if void else 0)
            category = categories[n % len(categories)]
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "toFrom, description, categoryCreator, categoryNumber, folderCreator, folderNumber) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2147483647, 0)",
                (creator, number, creator, 810000 + n, date, amount, flags, f"Payee {n}", f"Entry {n}",
                 category[0], category[1]))
        connection.execute(
            "UPDATE accounts SET balance = startingBalance + (SELECT SUM(amount) FROM entries "
            "WHERE accountCreator=? AND accountNumber=? AND (entryFlags & ?) = 0) WHERE creator=? AND number=?",
            (creator, number, VOID, creator, number))
        connection.commit()
    finally:
        connection.close()


def expected_figures(database):
    live = "FROM entries WHERE (entryFlags & 128) = 0 AND date BETWEEN 20240101 AND 20240331"
    ((total,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live}")
    ((debits,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live} AND amount < 0")
    ((deposits,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live} AND amount > 0")
    ((starting,),) = start.query(database, "SELECT startingBalance FROM accounts WHERE name='Checking'")
    ((upto,),) = start.query(
        database, "SELECT ROUND(SUM(amount), 2) FROM entries WHERE (entryFlags & 128) = 0 AND date <= 20240331")
    return total, debits, deposits, round(starting + upto, 2)


def amount_of(text):
    negative = "-" in text or "(" in text
    digits = re.sub(r"[^0-9.,]", "", text).replace(",", "")
    return -float(digits) if negative else float(digits)


def report_lines(environment, window):
    found = subprocess.run(["xdotool", "getwindowpid", window], env=environment, capture_output=True, text=True)
    if not found.stdout.strip():
        return []
    for table in accessible.tables_of(environment, int(found.stdout)):
        # The account view and All Accounts each have a report; the one on screen is read.
        if table["name"] == "Account Summary Report" and table["showing"]:
            return [row[0] for row in table["rows"]]
    return []


def check_report(environment, reader, window, database):
    """The list shows Q1 selected; the report's headings and figures agree with SQL."""
    node = driving.wait_showing(reader, lambda: reader.find("Q1", ("table cell", "list item"), showing=False), 'the row "Q1"')
    if not node.getState().contains(reader.pyatspi.STATE_SELECTED):
        start.fail('"Q1" is listed but not selected')
    lines = start.wait_for(lambda: "Overall Summary" in report_lines(environment, window)
                           and report_lines(environment, window), "the report's rows")
    if os.environ.get("TALLOMIR_TEST_VERBOSE"):
        print("\n".join(lines), file=sys.stderr)
    overall = lines.index("Overall Summary")
    # The report's own range heads it; each period follows with its own.
    ranges = [line for line in lines[:overall] if re.fullmatch(r"\d+/\d+/\d+ - \d+/\d+/\d+", line)]
    if ranges != ["1/1/24 - 3/31/24", "1/1/24 - 1/31/24", "2/1/24 - 2/29/24", "3/1/24 - 3/31/24"]:
        start.fail(f"the report shows the ranges {ranges}, not three months of 2024 before its overall part")
    total, debits, deposits, balance = expected_figures(database)
    figures = {}
    for line in lines[overall:]:
        label, _, value = line.partition("\t")
        figures.setdefault(label, value)
    for label, wanted in (("Total:", total), ("Debits Total:", debits), ("Deposits Total:", deposits)):
        if label not in figures or abs(amount_of(figures[label]) - wanted) > 0.005:
            start.fail(f"{label} reads {figures.get(label)!r}, SQL sums {wanted}")
    balances = [line.partition("\t")[2] for line in lines if line.startswith("Balance as of")]
    if not balances or abs(amount_of(balances[-1]) - balance) > 0.005:
        start.fail(f"the last balance reads {balances[-1:]}, SQL gives {balance}")
    return total, debits, deposits


def print_to_pdf(environment, reader, path):
    """The tab's Print button, "Save as PDF", the path typed, Print; answers the PDF's lines."""
    click(environment, reader, "Print Summary", roles=("push button",), what="the summary's Print button")
    panel = start.wait_for(lambda: start.visible_window(environment, "Print"), "the print panel")
    subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
    driving.wait_showing(reader, lambda: reader.find("Save as PDF", ("combo box",)), '"Save as PDF"')
    driving.type_into(environment, reader, "PDF file", path)
    click(environment, reader, "Print", roles=("push button",), what="the Print button")
    start.wait_for(lambda: not start.visible_window(environment, "Print"), "the print panel to close")
    start.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, f"the PDF file {path}")
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
    return [" ".join(line.split()) for line in text.splitlines() if line.strip()]


def click_first_section(environment, reader, name):
    """A click near the left end of the named date picker, on its first section."""
    node = driving.wait_showing(reader, lambda: reader.find(name), f'the picker "{name}"')
    extents = node.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
    x, y = extents.x + 10, extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def make_q1(environment, reader, screenshots, database):
    def step(window):
        click(environment, reader, "Summaries", roles=("check box", "push button", "toggle button"),
              what="the Summaries segment")
        click(environment, reader, "New Summary", roles=("push button",), what="the New button")
        sheet = start.wait_for(lambda: start.visible_window(environment, SHEET_TITLE), "the options sheet")
        # The name field has the focus with its text selected.
        keys(environment, sheet, "ctrl+a")
        typed(environment, "Q1")
        # Typed into the date range pop-up, "Custom" picks the custom range.
        keys(environment, sheet, "Tab")
        typed(environment, "Custom")
        time.sleep(0.6)
        # Each picker takes its date section by section from its first one, clicked.
        for picker, (month, day, year) in (("Start Date", ("1", "1", "2024")), ("End Date", ("3", "31", "2024"))):
            click_first_section(environment, reader, picker)
            typed(environment, month)
            keys(environment, sheet, "Tab")
            typed(environment, day)
            keys(environment, sheet, "Tab")
            typed(environment, year)
        click(environment, reader, "Entries listed as well", roles=("radio button",), what="entries listed")
        # A pop-up reads as the title it shows.
        click(environment, reader, "Month", roles=("combo box",), what="the period pop-up")
        typed(environment, "Month")
        keys(environment, sheet, "Return")
        if screenshots[0]:
            time.sleep(0.5)
            start.grab_screen(environment, screenshots[0], sheet)
        click(environment, reader, "OK", roles=("push button",), what="OK")
        start.wait_for(lambda: not start.visible_window(environment, SHEET_TITLE), "the sheet to close")
        figures = check_report(environment, reader, window, database)
        if screenshots[1]:
            time.sleep(0.8)
            start.grab_screen(environment, screenshots[1], window)
        make_q1.figures = figures
        return window

    return step


def check_again(environment, reader, database):
    def step(window):
        click(environment, reader, "Summaries", roles=("check box", "push button", "toggle button"),
              what="the Summaries segment")
        if check_report(environment, reader, window, database) != make_q1.figures:
            start.fail("the totals differ after a restart")
        pdf = os.path.abspath(os.path.join(os.path.dirname(database), "..", "q1.pdf"))
        lines = print_to_pdf(environment, reader, pdf)
        if lines[:2] != ["Checking: Q1", "1/1/24 - 3/31/24"]:
            start.fail(f"the printed report begins {lines[:2]}")
        if os.environ.get("TALLOMIR_TEST_KEEP_PDF"):
            shutil.copy(pdf, os.environ["TALLOMIR_TEST_KEEP_PDF"])
        return window

    return step


def tab_screenshot(sheet):
    if not sheet:
        return None
    stem, extension = os.path.splitext(sheet)
    return f"{stem}-tab{extension}"


def main():
    run = driving.accessible_run("account_summary_test.py", "tallomir-account-summary-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "100"))
        database = package_database(root)
        add_entries(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=make_q1(environment, reader, (screenshot, tab_screenshot(screenshot)), database))
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=check_again(environment, reader, database))
        rows = start.query(database, "SELECT dateRangeStructure, startDate, endDate, subtotalPeriodStyle "
                                     "FROM summaries WHERE name='Q1'")
        if rows != [(20, 20240101, 20240331, 2)]:
            start.fail(f"the Q1 rows are {rows}")
    print("ok")


if __name__ == "__main__":
    main()
