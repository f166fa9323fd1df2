#!/usr/bin/env python3
"""Starts Tallomir on a damaged document, as a user would, on a virtual display of its own.

The first start makes the first document and quits. The test then adds, with SQL, an account with
two entries and a folder, and damages the root page of table folders in the package's
"Accounts.db". The second start meets the damage: Return on "Repair", then Return on the alert
that lists what the repair cannot keep (the folders sentence; an alert shows there only when the
repair loses something the user is told of); the main window shows. After the
Quit key, the package's database passes the integrity check, holds the account and its entries,
and no longer holds the folder.

Usage: repair_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the alert of the data loss is up.
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test  # noqa: E402  (the first account's sheet)
from start_test import (WINDOW_TITLE, fail, grab_screen, private_environment, query, run_once,  # noqa: E402
                        start_display, visible_window, wait_for)

ACCOUNT_WITH_ENTRIES_AND_FOLDER = """
INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES ('Checking',0,10001,28,'USD',0);
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator)
    VALUES (0,10001,0,20001,20260101,-12.5,2147483647),(0,10001,0,20002,20260102,40,2147483647);
INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate)
    VALUES ('Archive',0,20003,0,10001,0);
"""


def add_records_and_damage_folders(database):
    connection = sqlite3.connect(database)
    try:
        connection.executescript(ACCOUNT_WITH_ENTRIES_AND_FOLDER)
        connection.commit()
        root_page, = connection.execute("SELECT rootpage FROM sqlite_master WHERE name='folders'").fetchone()
        page_size, = connection.execute("PRAGMA page_size").fetchone()
    finally:
        connection.close()
    # The table's root page becomes bytes that are no b-tree page.
    with open(database, "r+b") as file:
        file.seek((root_page - 1) * page_size)
        file.write(b"\x5a" * page_size)
    if passes_integrity_check(database):
        fail("the damaged database still passes the integrity check")


def passes_integrity_check(database):
    try:
        return query(database, "PRAGMA integrity_check") == [("ok",)]
    except sqlite3.DatabaseError:
        return False


def alert_windows(environment, process):
    """The program's visible alerts: windows without a title of their own, which take its name."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "--name",
                            "^Tallomir$"], env=environment, capture_output=True, text=True)
    return found.stdout.split()


def focus_new_alert(environment, process, seen, what):
    """Waits for an alert of the program that is none of `seen` and gives it the keyboard."""
    def new_window():
        if process.poll() is not None:
            fail(f"the program ended (status {process.returncode}) before {what} showed")
        fresh = [window for window in alert_windows(environment, process) if window not in seen]
        return fresh[0] if fresh else None

    window = wait_for(new_window, what)
    time.sleep(1.0)  # the alert lays itself out once shown
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    return window


def repair_on_start(program, environment, screenshot):
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        damage_alert = focus_new_alert(environment, process, [], "the damage alert")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        wait_for(lambda: damage_alert not in alert_windows(environment, process), "the damage alert to close")

        loss_alert = focus_new_alert(environment, process, [damage_alert], "the data-loss alert")
        if screenshot:
            grab_screen(environment, screenshot)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)

        def main_window():
            if process.poll() is not None:
                fail(f"the program ended (status {process.returncode}) before its window showed")
            return visible_window(environment, WINDOW_TITLE)

        window = wait_for(main_window, "the main window")
        time.sleep(1.0)
        start_test.add_first_account(environment)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], env=environment, check=True)
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("the program did not quit")
        if status != 0:
            fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def check_repaired(database):
    if not passes_integrity_check(database):
        fail("the repaired Accounts.db fails the integrity check")
    if query(database, "SELECT name FROM accounts ORDER BY name") != [("Account 1",), ("Checking",)]:
        fail("the account did not survive the repair")
    if query(database, "SELECT number, amount FROM entries ORDER BY number") != [(20001, -12.5), (20002, 40.0)]:
        fail("the entries did not survive the repair")
    if query(database, "SELECT count(*) FROM folders") != [(0,)]:
        fail("the folder of the damaged table is still there")


def main():
    if len(sys.argv) < 2:
        fail("usage: repair_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-repair-")
    environment = private_environment(root)

    server, display = start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        run_once(program, environment)
        database = os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db")
        add_records_and_damage_folders(database)
        repair_on_start(program, environment, screenshot)
        check_repaired(database)
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("the program repairs a damaged document after the user agreed to the loss of its folders, "
          "and the repaired document opens and saves")


if __name__ == "__main__":
    main()
