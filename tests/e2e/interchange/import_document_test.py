#!/usr/bin/env python3
"""Another finance program's document imported as a user imports it. On a first start the account
sheet gets "Checking". File > Import > Quicken Essentials... opens the panel, into which the path of
a store the test builds is typed: the member "data" of a package, with the accounts A, B and C (the
panel opens a typed folder rather than choosing it). The options
window lists them; Down chooses B; OK shows the preview with B's two transactions, and OK and OK in
the confirmation import them. With SQL on the package's "Accounts.db" once the program quit:
"Checking" holds B's transactions, the split one with its two lines, marked imported; the store's
categories came along (the all-categories box is on by default), the unused one too; the store is
byte for byte as it was.

Usage: import_document_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the options window is grabbed while it shows B.
"""

import os
import sqlite3
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, titled, typed, wait_showing  # noqa: E402
from import_qif_test import import_boxes, package_database, preview_window  # noqa: E402

OPTIONS_TITLE = "Import Options"
IMPORTED = 0x2000


def build_store(package):
    """The other program's store: three accounts, B with a plain and a split transaction."""
    os.makedirs(package)
    path = os.path.join(package, "data")
    connection = sqlite3.connect(path)
    connection.executescript(
        "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR);"
        "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, ZACCOUNT INTEGER, ZENTEREDDATE TIMESTAMP, "
        "ZAMOUNT DECIMAL, ZUSERPAYEE INTEGER, ZFIPAYEE INTEGER, ZACTION INTEGER, ZNOTE VARCHAR, "
        "ZRECONCILESTATUS INTEGER, ZCHECKNUMBER INTEGER, ZCREATIONDATE TIMESTAMP);"
        "CREATE TABLE ZCASHFLOWTRANSACTIONENTRY (Z_PK INTEGER PRIMARY KEY, ZPARENT INTEGER, "
        "ZCATEGORYTAG INTEGER, ZNOTE VARCHAR, ZAMOUNT DECIMAL, ZSEQUENCENUMBER INTEGER);"
        "CREATE TABLE ZTAG (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME VARCHAR, ZPARENTCATEGORY INTEGER, "
        "ZTAXRELATED INTEGER);"
        "CREATE TABLE ZUSERPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
        "CREATE TABLE ZFIPAYEE (Z_PK INTEGER PRIMARY KEY, ZALIAS INTEGER, ZNAME VARCHAR);"
        "INSERT INTO ZACCOUNT VALUES (1, 1, 'A'), (2, 1, 'B'), (3, 1, 'C');"
        "INSERT INTO ZUSERPAYEE VALUES (1, 'Rail Co');"
        "INSERT INTO ZTAG VALUES (10, 37, 'Travel', NULL, 0), (11, 37, 'Train', 10, 0), (12, 37, 'Books', NULL, 0),"
        " (13, 37, 'Unused', NULL, 0);"
        "INSERT INTO ZTRANSACTION VALUES (1, 1, 732196800, -1, 0, 0, 0, 'Only in A', 0, 0, 600000000),"
        " (2, 2, 732196800, -20, 1, 0, 0, 'Ticket', 0, 0, 600000001),"
        " (3, 2, 732283200, -30, 0, 0, 0, 'Trip and book', 0, 0, 600000002),"
        " (4, 3, 732196800, -3, 0, 0, 0, 'Only in C', 0, 0, 600000003);"
        "INSERT INTO ZCASHFLOWTRANSACTIONENTRY VALUES (1, 2, 11, NULL, -20, 0), (2, 3, 11, 'train', -18, 0),"
        " (3, 3, 12, 'book', -12, 1);")
    connection.commit()
    connection.close()
    with open(path, "rb") as file:
        return file.read()


def open_document_panel(environment, reader, path):
    menus = ("menu", "menu item")
    click(environment, reader, "File", roles=menus, what="the File menu")
    click(environment, reader, "Import", roles=menus, what="File > Import")
    click(environment, reader, "Quicken Essentials...", roles=menus, what="File > Import > the document item")
    panel = start.wait_for(lambda: start.visible_window(environment, "Import"), "the Import panel")
    time.sleep(0.5)
    keys(environment, panel, "ctrl+a")
    typed(environment, path)
    keys(environment, panel, "Return")


def import_document(environment, reader, screenshot, store):
    def step(window):
        add_first_account(environment, "Checking", "0")
        open_document_panel(environment, reader, os.path.join(store, "data"))
        options = start.wait_for(lambda: start.visible_window(environment, OPTIONS_TITLE), "the options window")
        wait_showing(reader, lambda: reader.find("A", ("combo box",)), "the account A")
        time.sleep(0.5)
        keys(environment, options, "Down")
        wait_showing(reader, lambda: reader.find("B", ("combo box",)), "the account B")
        if screenshot:
            time.sleep(0.5)
            start.grab_screen(environment, screenshot, options)
        click(environment, reader, "OK", roles=("push button",), what="the options' OK")
        preview_window(environment, "data")
        wait_showing(reader, lambda: len(import_boxes(reader)) == 2 and import_boxes(reader),
                     "the preview's two rows")
        click(environment, reader, "OK", roles=("push button",), what="the preview's OK")
        click(environment, reader, "Import the entries", roles=("push button",), what="the confirmation's OK")
        start.wait_for(lambda: not start.visible_window(environment,
                                                        "Importing From:  data"),
                       "the preview to close")
        return start.wait_for(lambda: titled(environment, TITLE_WITH_CHECKING), "the document window")

    return step


def check_document(database):
    rows = start.query(database, "SELECT description, amount, entryFlags FROM entries ORDER BY amount DESC")
    if [(row[0], row[1]) for row in rows] != [("Ticket", -20.0), ("Trip and book", -30.0)]:
        start.fail(f"the entries are {rows}")
    if not all(row[2] & IMPORTED for row in rows):
        start.fail(f"the entries are not marked imported: {rows}")
    lines = start.query(database, "SELECT s.amount FROM splitLineItems s JOIN entries e ON "
                                  "s.entryCreator=e.creator AND s.entryNumber=e.number "
                                  "WHERE e.description='Trip and book' ORDER BY s.amount")
    if lines != [(-18.0,), (-12.0,)]:
        start.fail(f"the split lines are {lines}")
    names = {row[0] for row in start.query(database, "SELECT name FROM categories")}
    if not {"Travel", "Train", "Books", "Unused"} <= names:
        start.fail(f"the categories are {sorted(names)}")
    if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
        start.fail("Accounts.db fails the integrity check")


def main():
    run = driving.accessible_run("import_document_test.py", "tallomir-import-document-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        store = os.path.join(root, "Home.quickendata")
        before = build_store(store)
        start.run_once(program, environment, title="Accounts", answer_first_account=False,
                       then=import_document(environment, reader, screenshot, store))
        check_document(package_database(root))
        with open(os.path.join(store, "data"), "rb") as file:
            if file.read() != before:
                start.fail("the store was changed")
    print("ok")


if __name__ == "__main__":
    main()
