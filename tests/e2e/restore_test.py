#!/usr/bin/env python3
"""Restores a damaged document from its automatic backup, as a user would, on a virtual display.

The first start makes the first document and quits; the test then adds, with SQL, an account
"Checking" holding two entries. The second start opens the document, which makes its periodic
backup (a zip archive in the document's folder of the backups folder), and quits. The test damages
the root page of table entries in the package's "Accounts.db", which no repair can lose. The third
start meets the damage: the user moves to "Restore Backup..." with Tab and presses Space, then
Return on the restore question; the main window shows. After the Quit key the package's database
passes the integrity check and holds "Checking" with its two entries.

Usage: restore_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the restore question is up.
"""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from repair_test import alert_windows, focus_new_alert, passes_integrity_check  # noqa: E402
import start_test  # noqa: E402  (the first account's sheet)
from start_test import (WINDOW_TITLE, fail, grab_screen, private_environment, query, run_once,  # noqa: E402
                        start_display, visible_window, wait_for)

ACCOUNT_WITH_ENTRIES = """
INSERT INTO accounts (name,creator,number,version,currency,hidden) VALUES ('Checking',0,10001,28,'USD',0);
INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,folderCreator)
    VALUES (0,10001,0,20001,20260101,-12.5,2147483647),(0,10001,0,20002,20260102,40,2147483647);
"""

# The damage alert opens with its default button, "Repair", focused: one Tab reaches
# "Restore Backup...".
TABS_TO_RESTORE_BACKUP = 1


def add_account_with_entries(database):
    connection = sqlite3.connect(database)
    try:
        connection.executescript(ACCOUNT_WITH_ENTRIES)
        connection.commit()
    finally:
        connection.close()


def damage_entries(database):
    """The root page of table entries becomes bytes that are no b-tree page."""
    connection = sqlite3.connect(database)
    try:
        root_page, = connection.execute("SELECT rootpage FROM sqlite_master WHERE name='entries'").fetchone()
        page_size, = connection.execute("PRAGMA page_size").fetchone()
    finally:
        connection.close()
    with open(database, "r+b") as file:
        file.seek((root_page - 1) * page_size)
        file.write(b"\x5a" * page_size)
    if passes_integrity_check(database):
        fail("the damaged database still passes the integrity check")


def check_backup(backups_folder, document_id):
    folders = [name for name in os.listdir(backups_folder) if document_id in name]
    if folders != [f"Accounts ({document_id})"]:
        fail(f"the backups folder holds {os.listdir(backups_folder)}, not the document's folder")
    archives = os.listdir(os.path.join(backups_folder, folders[0]))
    if len(archives) != 1 or not archives[0].startswith("Accounts_") or \
            not archives[0].endswith("_1.0.tlaccounts.zip"):
        fail(f"the second start left the backups {archives}, not one periodic zip archive")
    archive = os.path.join(backups_folder, folders[0], archives[0])
    if shutil.which("unzip") and subprocess.run(["unzip", "-tqq", archive]).returncode != 0:
        fail(f"{archive} fails the zip tool's test")


def restore_on_start(program, environment, screenshot):
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        damage_alert = focus_new_alert(environment, process, [], "the damage alert")
        for _ in range(TABS_TO_RESTORE_BACKUP):
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], env=environment, check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "space"], env=environment, check=True)
        wait_for(lambda: damage_alert not in alert_windows(environment, process), "the damage alert to close")

        focus_new_alert(environment, process, [damage_alert], "the restore question")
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


def check_restored(database):
    if not passes_integrity_check(database):
        fail("the restored Accounts.db fails the integrity check")
    if query(database, "SELECT name FROM accounts ORDER BY name") != [("Account 1",), ("Checking",)]:
        fail("the account is not in the restored document")
    if query(database, "SELECT number, amount FROM entries ORDER BY number") != [(20001, -12.5), (20002, 40.0)]:
        fail("the entries are not in the restored document")


def main():
    if len(sys.argv) < 2:
        fail("usage: restore_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-restore-")
    environment = private_environment(root)

    server, display = start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        database = os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db")
        run_once(program, environment)
        add_account_with_entries(database)
        run_once(program, environment)
        document_id, = query(database, "SELECT documentID FROM general")[0]
        check_backup(os.path.join(product_folder, "Backups"), document_id)
        damage_entries(database)
        restore_on_start(program, environment, screenshot)
        check_restored(database)
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("the program backs up its document on opening and restores the backup in place of the damaged "
          "document, and the restored document opens and saves")


if __name__ == "__main__":
    main()
