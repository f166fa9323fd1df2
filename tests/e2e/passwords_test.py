#!/usr/bin/env python3
"""Account and document passwords as a user sets and types them. The first start makes "Checking".
Account > Edit Account... and the Security segment: "Secret" and "secret" typed into the two fields
and Return keep the sheet up with "Account Password and Re-typed Password do not match!" (read over
the accessibility bus); "Secret" in both and Return close it. Account > Lock Account, then a click
on "Checking" shows its password sheet: "wrong" and Return show "The entered password is
incorrect.", "Secret" and Return show the register. The document password "abc" is set through
Preferences, and the program quits. With SQL: the account's password is the SHA-1 digest of
"Secret". The next start shows the document's password sheet: "abc" and Return fill the window, and
"Checking", locked again, asks for its password: "Secret" shows the register. Another start:
Cancel in the document's password sheet shows the launch window.

Usage: passwords_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the second start's document password sheet is grabbed, and the screen
again (beside it, "-register") once the register shows.
"""

import hashlib
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driving  # noqa: E402
import preferences_test  # noqa: E402
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, wait_showing  # noqa: E402

MISMATCH = "Account Password and Re-typed Password do not match!"
INCORRECT = "The entered password is incorrect."
PASSWORD_SHEET_TITLE = "Password"
LAUNCH_WINDOW_TITLE = "Tallomir"
MENUS = ("menu", "menu item")


def package_database(root):
    return os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts", "Accounts.db")


def showing(reader, name):
    return lambda: reader.find(name)


def account_row(reader, name):
    """The accounts list's row of the account, not a title or a menu item of that name."""
    for node in reader.walk(reader.application()):
        try:
            if (node.name or "").strip() != name:
                continue
            if node.getRoleName() not in ("tree item", "table cell", "list item"):
                continue
            if node.getState().contains(reader.pyatspi.STATE_SHOWING):
                return node
        except Exception:
            continue
    return None


def press(environment, reader, node):
    x, y = reader.centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=environment, check=True)
    time.sleep(0.3)


def type_secret(environment, reader, name, text):
    """Types into the password field named `name` in place of what it holds."""
    click(environment, reader, name, roles=("password text", "text", "entry"), what=f'the field "{name}"')
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
    driving.typed(environment, text)


def type_password(environment, sheet, text):
    """Types into the focused password field of a sheet, in place of what it holds, and presses Return."""
    keys(environment, sheet, "ctrl+a")
    driving.typed(environment, text)
    keys(environment, sheet, "Return")


def first_start(environment, reader):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        # 2: the Security pane's two fields must agree.
        click(environment, reader, "Account", roles=MENUS, what="the Account menu")
        click(environment, reader, "Edit Account", roles=MENUS, what="Account > Edit Account")
        sheet = start.wait_for(lambda: start.visible_window(environment, start.ACCOUNT_SHEET_TITLE), "the account sheet")
        time.sleep(0.5)
        click(environment, reader, "Security", what="the Security segment")
        type_secret(environment, reader, "Account Password", "Secret")
        type_secret(environment, reader, "Re-typed Password", "secret")
        keys(environment, sheet, "Return")
        wait_showing(reader, showing(reader, MISMATCH), "the mismatch message")
        if not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE):
            start.fail("the sheet closed with two different passwords")
        type_secret(environment, reader, "Re-typed Password", "Secret")
        keys(environment, sheet, "Return")
        start.wait_for(lambda: not start.visible_window(environment, start.ACCOUNT_SHEET_TITLE),
                       "the account sheet to close")
        # 3: locked, the account asks for its password.
        click(environment, reader, "Account", roles=MENUS, what="the Account menu")
        click(environment, reader, "Lock Account", roles=MENUS, what="Account > Lock Account")
        row = wait_showing(reader, lambda: account_row(reader, "Checking"), "the accounts list's Checking")
        press(environment, reader, row)
        password = start.wait_for(lambda: start.visible_window(environment, PASSWORD_SHEET_TITLE),
                                  "the account's password sheet")
        time.sleep(0.5)
        type_password(environment, password, "wrong")
        wait_showing(reader, showing(reader, INCORRECT), "the wrong password's message")
        type_password(environment, password, "Secret")
        start.wait_for(lambda: driving.titled(environment, TITLE_WITH_CHECKING), "the register of Checking")
        # 4: the document's password, through Preferences.
        return preferences_test.set_password(environment, None)(window)

    return step


def second_start(environment, reader, screenshot):
    def step(window):
        sheet = start.wait_for(lambda: start.visible_window(environment, PASSWORD_SHEET_TITLE),
                               "the document's password sheet")
        time.sleep(0.5)
        if screenshot:
            # The sheet's own window: with no compositing manager, a grab of the whole screen
            # shows a sheet black.
            start.grab_screen(environment, screenshot, sheet)
        type_password(environment, sheet, "abc")
        # The window fills, and Checking, locked again, asks for its own password.
        start.wait_for(lambda: start.visible_window(environment, PASSWORD_SHEET_TITLE) and
                       reader.find('The Account "Checking" is protected by a password.'),
                       "the account's password sheet")
        sheet = start.visible_window(environment, PASSWORD_SHEET_TITLE)
        time.sleep(0.5)
        type_password(environment, sheet, "Secret")
        window = start.wait_for(lambda: driving.titled(environment, TITLE_WITH_CHECKING), "the register of Checking")
        if screenshot:
            time.sleep(0.5)
            base, extension = os.path.splitext(screenshot)
            start.grab_screen(environment, f"{base}-register{extension}")
        return window

    return step


def cancelled_start(program, environment, reader):
    """A start left at the document's password sheet with Cancel: the launch window shows."""
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        sheet = start.wait_for(lambda: start.visible_window(environment, PASSWORD_SHEET_TITLE),
                               "the document's password sheet")
        time.sleep(0.5)
        keys(environment, sheet, "Escape")
        launch = start.wait_for(lambda: start.visible_window(environment, LAUNCH_WINDOW_TITLE), "the launch window")
        if start.visible_window(environment, start.WINDOW_TITLE):
            start.fail("the document's window stayed up after Cancel")
        time.sleep(0.5)
        click(environment, reader, "Quit", roles=("push button",), what="the launch window's Quit")
        if process.wait(timeout=start.WAIT_SECONDS) != 0:
            start.fail(f"the program ended with status {process.returncode}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def main():
    with driving.accessible_run("passwords_test.py", "tallomir-passwords-") as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, then=first_start(environment, reader), answer_first_account=False)
        database = package_database(root)
        # 5.
        secret = hashlib.sha1(b"Secret").hexdigest().upper()
        if start.query(database, "SELECT hex(password) FROM accounts") != [(secret,)]:
            start.fail(f"the account's password is {start.query(database, 'SELECT hex(password) FROM accounts')}")
        # 6, 7.
        start.run_once(program, environment, then=second_start(environment, reader, screenshot),
                       answer_first_account=False)
        cancelled_start(program, environment, reader)
    print("the account's password was refused when the two texts differed, stored as its digest, asked for "
          "after Lock Account and at the next start after the document's; Cancel there shows the launch window")


if __name__ == "__main__":
    main()
