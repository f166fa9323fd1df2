#!/usr/bin/env python3
"""Starts Tallomir on an Accounts file of an earlier version, as a user would, on a virtual display.

The program starts with the path of "Old.plist" (tests/store/fixtures/) on its command line. Return
on the alert that says the data must be upgraded into a new document; in the panel that follows,
"Converted" typed over the name it proposes, and Return: the main window of "Converted" shows with
the file's accounts. After the Quit key, "Converted.tlaccounts" passes SQLite's integrity check,
holds data version 28, both accounts, the cleared debit (entry flags 0x101) and the transfer whose
two halves name each other; the old file is as it was.

Usage: legacy_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the converted document's window shows.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from repair_test import focus_new_alert  # noqa: E402
from start_test import (WAIT_SECONDS, fail, grab_screen, private_environment, query, start_display,  # noqa: E402
                        visible_window, wait_for)

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store", "fixtures", "Old.plist")
NAME = "Converted"


def key(environment, *keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=environment, check=True)


def convert_on_start(program, environment, legacy, screenshot):
    """Starts the program on the old file, agrees to the upgrade, names the new document and quits."""
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    # The panel opens in the folder the program was started in.
    process = subprocess.Popen([program, legacy], env=environment, cwd=os.path.dirname(legacy),
                               stdout=log, stderr=log)
    try:
        focus_new_alert(environment, process, [], "the alert of the upgrade")
        key(environment, "Return")

        panel = wait_for(lambda: visible_window(environment, "Create Accounts Document"),
                         "the panel of the new document")
        time.sleep(0.5)
        subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
        # The panel proposes "Accounts.tlaccounts": the typed name replaces it.
        key(environment, "ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", NAME], env=environment, check=True)
        key(environment, "Return")

        def main_window():
            if process.poll() is not None:
                fail(f"the program ended (status {process.returncode}) before its window showed")
            return visible_window(environment, NAME)

        window = wait_for(main_window, f"the window of {NAME}")
        time.sleep(1.0)  # the window fills itself once it shows
        if screenshot:
            grab_screen(environment, screenshot)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        key(environment, "ctrl+q")
        try:
            status = process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            fail("the program did not quit")
        if status != 0:
            fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def check_converted(database):
    if query(database, "PRAGMA integrity_check") != [("ok",)]:
        fail("Converted.tlaccounts fails the integrity check")
    if query(database, "SELECT dataVersion FROM general") != [(28,)]:
        fail("Converted.tlaccounts is not one general row of data version 28")
    accounts = query(database, "SELECT name FROM accounts ORDER BY name")
    if accounts != [("Checking",), ("Savings",)]:
        fail(f"Converted.tlaccounts holds the accounts {accounts}")
    cleared = query(database, "SELECT entryFlags FROM entries WHERE description='Fuel'")
    if cleared != [(0x101,)]:
        fail(f"the cleared debit has the flags {cleared}, not 0x101")
    halves = query(database, "SELECT count(*) FROM entries e JOIN entries o "
                             "ON e.linkedEntryCreator=o.creator AND e.linkedEntryNumber=o.number "
                             "AND o.linkedEntryCreator=e.creator AND o.linkedEntryNumber=e.number "
                             "AND e.linkedAccountCreator=o.accountCreator AND e.linkedAccountNumber=o.accountNumber "
                             "WHERE e.description IN ('To savings', 'From checking')")
    if halves != [(2,)]:
        fail("the two halves of the transfer do not name each other")


def main():
    if len(sys.argv) < 2:
        fail("usage: legacy_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-legacy-")
    environment = private_environment(root)
    server, display = start_display()
    environment["DISPLAY"] = display
    try:
        documents = os.path.join(environment["HOME"], "Documents")
        os.makedirs(documents)
        legacy = os.path.join(documents, "Old.plist")
        shutil.copyfile(FIXTURE, legacy)
        with open(legacy, "rb") as file:
            before = file.read()

        convert_on_start(program, environment, legacy, screenshot)

        package = os.path.join(documents, NAME + ".tlaccounts")
        if sorted(os.listdir(documents)) != [NAME + ".tlaccounts", "Old.plist"]:
            fail(f"the folder holds {sorted(os.listdir(documents))}, not the new package beside the old file")
        if os.listdir(package) != ["Accounts.db"]:
            fail(f"{NAME}.tlaccounts holds {os.listdir(package)}, not its database alone")
        check_converted(os.path.join(package, "Accounts.db"))
        with open(legacy, "rb") as file:
            if file.read() != before:
                fail("the old file was changed")
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("the program converts an Accounts file of an earlier version into a new document that opens, "
          "with its accounts, cleared entries and transfer, and leaves the file as it was")


if __name__ == "__main__":
    main()
