#!/usr/bin/env python3
"""Changes that a killed run had not yet saved, brought back by the next start. On a first start the
new document's account sheet gets "Checking"; Ctrl++ opens a deposit of 123.45 from "Payroll",
which Return stores, and within a second of that (before the save that follows a change within
seconds) the program is killed with SIGKILL: the package's "Accounts.db" must not hold the deposit
yet, and the killed run's temporary folder keeps its working copy. The second start shows an alert,
read over the accessibility bus, that it recovered the changes made to "Accounts"; Return answers it,
and the register shows the deposit. After the Quit key the left-over working copy is gone, and SQL
on the package's database finds the deposit once, in Checking, and the integrity check passes.

Usage: crash_recovery_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the recovery alert is up.
"""

import os
import re
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from accessible import tables_of  # noqa: E402
from driving import (TITLE_WITH_CHECKING, ScreenReader, add_first_account, keys,  # noqa: E402
                     titled, type_into, typed, wait_showing)
import driving  # noqa: E402
from repair_test import alert_windows, focus_new_alert  # noqa: E402

AMOUNT = "123.45"
PAYEE = "Payroll"
RECOVERED = 'recovered the changes made to "Accounts"'
# How long the deposit sheet may take to close after Return.
RETURN_SECONDS = 3


def started(program, environment):
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    return subprocess.Popen([program], env=environment, stdout=log, stderr=log), log


def main_window(environment, process, title):
    def shown():
        if process.poll() is not None:
            start.fail(f"the program ended (status {process.returncode}) before {title!r} showed")
        return titled(environment, title)
    return start.wait_for(shown, f"the window {title!r}")


def deposit_shown(environment, window):
    """Whether a table of the program's window shows a row with the deposit's amount and payee."""
    found = subprocess.run(["xdotool", "getwindowpid", window], env=environment, capture_output=True, text=True)
    if not found.stdout.strip():
        return False
    for table in tables_of(environment, int(found.stdout)):
        for row in table["rows"]:
            # The cells show the currency's symbol before the figure.
            if any(re.sub(r"[^0-9.\-]", "", cell) == AMOUNT for cell in row) and \
                    any(cell.strip() == PAYEE for cell in row):
                return True
    return False


def deposit_rows(database):
    return start.query(database, f"SELECT amount, toFrom FROM entries WHERE amount={AMOUNT}")


def run_folders_with_working_copies(database):
    """The run folders in the program's temporary items that keep a working copy with its record."""
    temporary = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(database))), "Temporary Items")
    if not os.path.isdir(temporary):
        return set()
    return {name for name in os.listdir(temporary)
            if os.path.isdir(os.path.join(temporary, name)) and
            any(file.endswith(".origin") for file in os.listdir(os.path.join(temporary, name)))}


def package_holds_checking(database):
    try:
        return start.query(database, "SELECT name FROM accounts") == [("Checking",)]
    except sqlite3.Error:  # not there yet, or being replaced by a save
        return False


def store_deposit_then_kill(program, environment, reader, database):
    """The first start: Checking, then the deposit stored with Return and the program killed before
    the save that follows it."""
    process, log = started(program, environment)
    try:
        main_window(environment, process, start.WINDOW_TITLE)
        window = add_first_account(environment, "Checking", "0")
        # A tick of the save that comes due while a sheet is up waits for the sheet and saves as it
        # closes: the deposit's sheet opens once the account is saved, so that the deposit's own
        # save comes the usual seconds after it.
        start.wait_for(lambda: package_holds_checking(database), "Checking in the package")
        keys(environment, window, "ctrl+plus")
        sheet = start.wait_for(lambda: start.visible_window(environment, "Deposit"), "the deposit sheet")
        time.sleep(0.5)
        # The keyboard starts in the date: Tab passes its three sections and the type.
        keys(environment, sheet, "Tab", "Tab", "Tab", "Tab")
        typed(environment, AMOUNT)
        type_into(environment, reader, "From", PAYEE)
        keys(environment, sheet, "Return")
        # Watched closely: the kill must come before the save that follows the change.
        deadline = time.monotonic() + RETURN_SECONDS
        while start.visible_window(environment, "Deposit"):
            if time.monotonic() > deadline:
                start.fail("Return left the deposit sheet open")
            time.sleep(0.05)
        # The save follows a change within seconds: the kill comes before it.
        process.kill()
        process.wait()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()
    if deposit_rows(database):
        start.fail("the package held the deposit before the program was killed: nothing was left to recover")


def alert_text(reader, pid):
    """The texts that the program's alert shows, as a screen reader reads them."""
    texts = []
    desktop = reader.pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for node in reader.walk(app):
            try:
                if node.getRoleName() == "label" and node.name and \
                        node.getState().contains(reader.pyatspi.STATE_SHOWING):
                    texts.append(node.name)
            except Exception:
                continue
    return texts


def recover_and_quit(program, environment, reader, screenshot):
    """The second start: the recovery alert, answered with Return, then the register with the
    deposit, and the Quit key."""
    process, log = started(program, environment)
    try:
        def recovery_texts():
            if process.poll() is not None:
                start.fail(f"the program ended (status {process.returncode}) before the recovery alert showed")
            return [text for text in alert_text(reader, process.pid) if RECOVERED in text]

        # The text first: a window of the program may carry its bare name for a moment as it opens.
        texts = wait_showing(reader, recovery_texts, "the recovery alert")
        alert = focus_new_alert(environment, process, [], "the recovery alert's window")
        expected = f'Tallomir {RECOVERED} before it quit unexpectedly.'
        if texts[0].strip() != expected:
            start.fail(f"the recovery alert reads {texts[0]!r}, not {expected!r}")
        if screenshot:
            start.grab_screen(environment, screenshot)
        keys(environment, alert, "Return")
        start.wait_for(lambda: alert not in alert_windows(environment, process), "the recovery alert to close")

        window = main_window(environment, process, TITLE_WITH_CHECKING)
        start.wait_for(lambda: deposit_shown(environment, window),
                       f"the deposit of {AMOUNT} from {PAYEE} in the register")
        keys(environment, window, "ctrl+q")
        try:
            status = process.wait(timeout=start.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            start.fail("the program did not quit")
        if status != 0:
            start.fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()


def main():
    run = driving.accessible_run("crash_recovery_test.py", "tallomir-crash-recovery-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        database = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts",
                                "Accounts.db")
        store_deposit_then_kill(program, environment, reader, database)
        left_over = run_folders_with_working_copies(database)
        if not left_over:
            start.fail("the killed run left no working copy with its record")
        recover_and_quit(program, environment, reader, screenshot)
        # Once its changes are in the package, the left-over goes: another start would offer them again.
        if left_over & run_folders_with_working_copies(database):
            start.fail(f"the recovered working copy is still kept in {sorted(left_over)}")

        if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
            start.fail("Accounts.db fails the integrity check")
        rows = start.query(database, f"SELECT e.amount, e.toFrom, a.name FROM entries e JOIN accounts a ON "
                                     f"e.accountCreator=a.creator AND e.accountNumber=a.number "
                                     f"WHERE e.amount={AMOUNT}")
        if rows != [(float(AMOUNT), PAYEE, "Checking")]:
            start.fail(f"the package holds {rows}, not the deposit of {AMOUNT} from {PAYEE} in Checking once")
    print("ok")


if __name__ == "__main__":
    main()
