#!/usr/bin/env python3
"""An All Accounts summary read as a user's screen reader reads it. On a first start the account
sheet gets "Checking"; with the program quit, SQL adds 30 entries over three months (some void, in
three categories) and an All Accounts summary "Quarter" from the first entry to the last, subtotaled
per month. On the second start the user shows All Accounts › Summary and selects the summary. The
report, read over the accessibility bus, shows the overall "Total:", "Debits Total:" and
"Deposits Total:" and every month's "Balance as of …" equal to SQL's sums over the same document.
The user then prints the report with the pane's Print button into a PDF file, whose title, header
lines and page footer pdftotext reads back.

Usage: summary_report_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the window is grabbed showing the report.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessible  # noqa: E402
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click  # noqa: E402

DEBIT, DEPOSIT, VOID = 0x1, 0x2, 0x80
MONTH_ENDS = (20260131, 20260228, 20260331)


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries_and_summary(database):
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        categories = connection.execute(
            "SELECT creator, number FROM categories WHERE parentCreator IS NULL OR parentCreator=0 LIMIT 3").fetchall()
        for n in range(1, 31):
            month, day = 1 + (n - 1) // 10, 1 + ((n - 1) % 10) * 2
            amount = float(n * 3 if n % 3 == 0 else -n)
            flags = (DEPOSIT if amount > 0 else DEBIT) | (VOID if n % 7 == 0 else 0)
            category = categories[n % len(categories)] if categories else (0, 0)
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "toFrom, description, categoryCreator, categoryNumber, folderCreator, folderNumber) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2147483647, 0)",
                (creator, number, creator, 800000 + n, 20260000 + month * 100 + day, amount, flags,
                 f"Payee {n}", f"Entry {n}", category[0], category[1]))
        connection.execute(
            "UPDATE accounts SET balance = startingBalance + (SELECT SUM(amount) FROM entries "
            "WHERE accountCreator=? AND accountNumber=? AND (entryFlags & ?) = 0) WHERE creator=? AND number=?",
            (creator, number, VOID, creator, number))
        ((first, last),) = connection.execute(
            "SELECT MIN(date), MAX(date) FROM entries WHERE accountCreator=? AND accountNumber=?",
            (creator, number)).fetchall()
        connection.execute(
            "INSERT INTO summaries (accountCreator, accountNumber, name, creator, number, dateRangeStructure, "
            "startDate, endDate, showStyle, groupEntriesStyle, showDebits, showDeposits, showResolved, "
            "showTaxDeductible, showChecks, subtotalDescriptions, subtotalTypes, subtotalToFroms, "
            "subtotalCategories, subtotalPeriodStyle, parentCategorySubtotalsIncludeSubcategorySubtotals, filter, "
            "filterType, filterData, modifiedDate, subtotalChartStyle) "
            "VALUES (0, 0, 'Quarter', ?, 700001, 20, ?, ?, 1, 0, 1, 1, 2, 2, 2, 0, 0, 0, 1, 2, 1, 0, 0, '', 0, 0)",
            (creator, first, last))
        connection.commit()
    finally:
        connection.close()


def expected_figures(database):
    """SQL's sums: the overall totals and each month's ending balance, void entries left out."""
    live = "FROM entries WHERE (entryFlags & 128) = 0"
    ((total,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live}")
    ((debits,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live} AND amount < 0")
    ((deposits,),) = start.query(database, f"SELECT ROUND(SUM(amount), 2) {live} AND amount > 0")
    ((starting,),) = start.query(database, "SELECT startingBalance FROM accounts WHERE name='Checking'")
    balances = []
    for end in MONTH_ENDS:
        ((upto,),) = start.query(database, f"SELECT ROUND(COALESCE(SUM(amount), 0), 2) {live} AND date <= {end}")
        balances.append(round(starting + upto, 2))
    return total, debits, deposits, balances


def amount_of(text):
    """The figure a formatted amount shows: "-$1,234.50" or "($1,234.50)" reads -1234.5."""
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


def print_report(environment, reader, path):
    """The pane's Print button, "Save as PDF", the path typed, Print; then the PDF's header and footer."""
    path = os.path.abspath(path)
    click(environment, reader, "Print Summary", roles=("push button",), what="the summary's Print button")
    panel = start.wait_for(lambda: start.visible_window(environment, "Print"), "the print panel")
    subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
    driving.wait_showing(reader, lambda: reader.find("Save as PDF", ("combo box",)), '"Save as PDF"')
    driving.type_into(environment, reader, "PDF file", path)
    click(environment, reader, "Print", roles=("push button",), what="the Print button")
    start.wait_for(lambda: not start.visible_window(environment, "Print"), "the print panel to close")
    start.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, f"the PDF file {path}")
    text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, check=True).stdout
    lines = [" ".join(line.split()) for line in text.splitlines() if line.strip()]
    if not lines or lines[0] != "Checking: Quarter":
        start.fail(f"the printed title is {lines[:1]}")
    if "Showing All Entries" not in lines or "Subtotaling Categories, per Month" not in lines:
        start.fail(f"the printed header is {lines[:5]}")
    if not any(re.fullmatch(r"Checking: Quarter \u2022 \S+ \u2022 Page 1", line) for line in lines):
        start.fail(f"no footer of page 1 among {lines}")


def quarter_selected(reader):
    node = reader.find("Quarter", ("table cell", "list item"), showing=False)
    return node is not None and node.getState().contains(reader.pyatspi.STATE_SELECTED)


def show_report(environment, reader, screenshot, database):
    def step(window):
        click(environment, reader, "All Accounts", what="All Accounts")
        click(environment, reader, "Summary", roles=("check box",),
              what="the Summary mode")
        # "Quarter" sorts after the sixteen summaries every document starts with: the list is
        # scrolled to its end before the row is clicked.
        first = driving.wait_showing(reader, lambda: reader.find("All Entries, Month To Date", ("table cell", "list item")),
                                     "the list of summaries")
        x, y = reader.centre(first)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "10", "5"],
                       env=environment, check=True)
        time.sleep(0.3)
        click(environment, reader, "Quarter", roles=("table cell", "list item"), what="the summary Quarter")
        driving.wait_showing(reader, lambda: quarter_selected(reader), '"Quarter" selected')
        lines = start.wait_for(lambda: [line for line in report_lines(environment, window) if line.startswith("Total:")]
                               and report_lines(environment, window), "the report's rows")
        if screenshot:
            time.sleep(0.8)
            start.grab_screen(environment, screenshot, window)
        total, debits, deposits, balances = expected_figures(database)
        overall = lines[lines.index("Overall Summary"):] if "Overall Summary" in lines else lines
        figures = {}
        for line in overall:
            label, _, value = line.partition("\t")
            figures.setdefault(label, value)
        for label, wanted in (("Total:", total), ("Debits Total:", debits), ("Deposits Total:", deposits)):
            if label not in figures or abs(amount_of(figures[label]) - wanted) > 0.005:
                start.fail(f"{label} reads {figures.get(label)!r}, SQL sums {wanted}")
        shown = [amount_of(line.partition("\t")[2]) for line in lines if line.startswith("Balance as of")]
        for wanted in balances:
            if not any(abs(value - wanted) < 0.005 for value in shown):
                start.fail(f"no balance reads {wanted}: {shown}")
        print_report(environment, reader, os.path.join(os.path.dirname(database), "..", "summary.pdf"))
        return window

    return step


def main():
    run = driving.accessible_run("summary_report_test.py", "tallomir-summary-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries_and_summary(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=show_report(environment, reader, screenshot, database))
    print("ok")


if __name__ == "__main__":
    main()
