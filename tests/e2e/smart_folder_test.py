#!/usr/bin/env python3
"""A smart folder defined condition by condition, as a user does it. On a first start the account
sheet gets "Checking"; with the program quit, four entries go into the package's "Accounts.db":
+100.00 "Salary", +20.00 "Gift", -60.00 "Rent" and +75.00 "Rent refund". On the second start
Account > New Smart Folder... opens the sheet; the folder is named "Big", its first row set to
"Amount", "is greater than", 50, and a second row, added with the first row's add button, to
"Description", "contains", "rent"; OK. The folder's register shows "Rent refund" alone (read over
the accessibility bus). Once the program quit, SQL finds the folder and its two conditions in that
order. The third start shows the folder's one entry again, and Edit Smart Folder... shows its two
rows in their order.

Usage: smart_folder_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the sheet is grabbed once both rows are filled in.
"""

import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, wait_showing  # noqa: E402

DEPOSIT = 0x2
DEBIT = 0x1
ENTRIES = [("Salary", 100.0), ("Gift", 20.0), ("Rent", -60.0), ("Rent refund", 75.0)]
SHEET_TITLE = "Smart Folder"
MENUS = ("menu", "menu item")


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def add_entries(database):
    """The four entries of Checking, one a day from a week ago on, written as another device would."""
    import sqlite3
    connection = sqlite3.connect(database)
    try:
        ((creator, number),) = connection.execute(
            "SELECT creator, number FROM accounts WHERE name='Checking'").fetchall()
        first = datetime.date.today() - datetime.timedelta(days=7)
        for place, (description, amount) in enumerate(ENTRIES):
            day = first + datetime.timedelta(days=place)
            connection.execute(
                "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, entryFlags, "
                "folderCreator, folderNumber, description) VALUES (?, ?, ?, ?, ?, ?, ?, 2147483647, 0, ?)",
                (creator, number, creator, 900001 + place, day.year * 10000 + day.month * 100 + day.day, amount,
                 DEPOSIT if amount > 0 else DEBIT, description))
        connection.commit()
    finally:
        connection.close()


def in_sheet(reader):
    """The nodes of the sheet's editor; none while it does not show."""
    holder = reader.find("Smart folder conditions")
    return list(reader.walk(holder)) if holder is not None else []


def showing_all(reader, name, roles):
    """Every showing node of the editor with that name and role, from the top left down."""
    found = []
    for node in in_sheet(reader):
        try:
            if (node.name or "").strip() != name or node.getRoleName() not in roles:
                continue
            if node.getState().contains(reader.pyatspi.STATE_SHOWING):
                found.append(node)
        except Exception:
            continue
    return sorted(found, key=lambda node: tuple(reversed(reader.centre(node))))


def pop_up_titles(reader):
    """The titles of the editor's pop-ups, row by row: the pop-ups show their choice as their name."""
    found = []
    for node in in_sheet(reader):
        try:
            if node.getRoleName() == "push button" and node.getState().contains(reader.pyatspi.STATE_SHOWING) \
                    and node.name not in ("Remove condition", "Add condition"):
                found.append(node)
        except Exception:
            continue
    return [node.name for node in sorted(found, key=lambda node: tuple(reversed(reader.centre(node))))]


def press(environment, reader, name, roles, index=0, what=None):
    """Clicks the index-th showing control of the editor with that name (counted from the top), or
    with index None the sheet's first; the sheet is given the keyboard first: the display runs no
    window manager."""
    if index is None:
        node = wait_showing(reader, lambda: reader.find(name, roles), what or f'"{name}"')
    else:
        node = wait_showing(reader, lambda: (showing_all(reader, name, roles)[index:index + 1] or [None])[0],
                            what or f'"{name}"')
    sheet = start.visible_window(environment, SHEET_TITLE)
    if sheet:
        subprocess.run(["xdotool", "windowfocus", "--sync", sheet], env=environment, check=False)
    x, y = reader.centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.4)


def choose(environment, reader, popup, downs, index=0):
    """Opens the index-th pop-up that shows `popup` and chooses the item `downs` places below its
    menu's first item, by keys: the menu opens with no item current and has the keyboard."""
    press(environment, reader, popup, ("push button",), index, f'the {index + 1}. pop-up "{popup}"')
    time.sleep(0.4)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "80", *(["Down"] * (downs + 1)), "Return"],
                   env=environment, check=True)
    time.sleep(0.5)


def type_into(environment, reader, name, text, index=0):
    press(environment, reader, name, ("text", "entry"), index, f'the {index + 1}. field "{name}"')
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
    driving.typed(environment, text)


def field_texts(reader, name):
    texts = []
    for node in showing_all(reader, name, ("text", "entry")):
        texts.append(node.queryText().getText(0, -1))
    return texts


def register_descriptions(reader):
    node = reader.find("Entries", ("table", "tree table", "tree"))
    if node is None:
        return None
    table = node.queryTable()
    names = {name for name, _ in ENTRIES}
    shown = set()
    for row in range(table.nRows):
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            if cell is not None and (cell.name or "").strip() in names:
                shown.add((cell.name or "").strip())
    return sorted(shown)


def wait_for_rows(reader, wanted, what):
    return wait_showing(reader, lambda: register_descriptions(reader) == sorted(wanted), what)


def define_folder(environment, reader, screenshot):
    def step(window):
        wait_for_rows(reader, [name for name, _ in ENTRIES], "the four entries")
        # 1.
        driving.click(environment, reader, "Account", roles=MENUS, what="the Account menu")
        driving.click(environment, reader, "New Smart Folder...", roles=MENUS, what="Account > New Smart Folder...")
        sheet = start.wait_for(lambda: start.visible_window(environment, SHEET_TITLE), "the smart folder's sheet")
        time.sleep(0.5)
        type_into(environment, reader, "Smart folder name", "Big")
        # 2.
        # "Amount" comes after "Entry"; "is greater than" after "is equal to" and "is less than".
        choose(environment, reader, "Date", 1)
        choose(environment, reader, "is equal to", 2)
        type_into(environment, reader, "Condition text", "50")
        # 3.
        press(environment, reader, "Add condition", ("push button",), 0, "the first row's add button")
        wait_showing(reader, lambda: len(showing_all(reader, "Condition text", ("text", "entry"))) == 2,
                     "a second row")
        type_into(environment, reader, "Condition text", "rent", index=1)
        titles = pop_up_titles(reader)
        if titles != ["Amount", "is greater than", "Description", "contains"]:
            start.fail(f"the rows' pop-ups show {titles}")
        press(environment, reader, "Smart folder name", ("text", "entry"), 0, "the name field")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, sheet)
        press(environment, reader, "OK", ("push button",), None, "the sheet's OK")
        start.wait_for(lambda: not start.visible_window(environment, SHEET_TITLE), "the sheet to close")
        # 4.
        wait_for_rows(reader, ["Rent refund"], "Rent refund alone")
        return window

    return step


def check_stored(database):
    folders = start.query(database, "SELECT creator, number FROM filters WHERE name='Big'")
    if len(folders) != 1:
        start.fail(f"{len(folders)} smart folders named Big are stored")
    ((creator, number),) = folders
    conditions = start.query(
        database,
        "SELECT c.category, c.qualifier, c.data FROM filterconditions c JOIN filterconditiongroups g "
        "ON c.conditiongroupCreator=g.creator AND c.conditiongroupNumber=g.number "
        f"WHERE g.filterCreator={int(creator)} AND g.filterNumber={int(number)} ORDER BY c.rowid")
    if conditions != [(11, 3, "50.00"), (0, 6, "rent")]:
        start.fail(f"the folder's conditions are stored as {conditions}")


def folder_row(reader, name):
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() == name and node.getRoleName() in ("tree item", "table cell", "list item") \
                    and node.getState().contains(reader.pyatspi.STATE_SHOWING):
                return node
        except Exception:
            continue
    return None


def check_next_start(environment, reader):
    def step(window):
        row = wait_showing(reader, lambda: folder_row(reader, "Big"), "the smart folder in the accounts list")
        x, y = reader.centre(row)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
        wait_for_rows(reader, ["Rent refund"], "the folder's one entry on the next start")
        driving.click(environment, reader, "Account", roles=MENUS, what="the Account menu")
        driving.click(environment, reader, "Edit Smart Folder...", roles=MENUS, what="Account > Edit Smart Folder...")
        start.wait_for(lambda: start.visible_window(environment, SHEET_TITLE), "the smart folder's sheet")
        texts = wait_showing(reader, lambda: field_texts(reader, "Condition text") or None, "the rows' fields")
        titles = pop_up_titles(reader)
        if texts != ["50.00", "rent"] or titles != ["Amount", "is greater than", "Description", "contains"]:
            start.fail(f"the sheet's rows show {titles} and {texts}")
        press(environment, reader, "Cancel", ("push button",), None, "the sheet's Cancel")
        start.wait_for(lambda: not start.visible_window(environment, SHEET_TITLE), "the sheet to close")
        return window

    return step


def main():
    run = driving.accessible_run("smart_folder_test.py", "tallomir-smart-folder-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=lambda window: add_first_account(environment, "Checking", "0"))
        database = package_database(root)
        add_entries(database)
        start.run_once(program, environment, title=TITLE_WITH_CHECKING, answer_first_account=False,
                       then=define_folder(environment, reader, screenshot))
        check_stored(database)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=check_next_start(environment, reader))
    print("ok")


if __name__ == "__main__":
    main()
