#!/usr/bin/env python3
"""The error window as a user meets it, on a virtual display of its own.

The first start makes a document with the account "Checking". File > Backup... is chosen from the
window's menu bar, and the user types a place inside /proc, where nothing can be made, not even by
root, answering "Continue" if the advice about the folder's volume appears. The backup fails: the
error window lists "While backing up the document:" and the errors under it, as a screen reader
reads the list. "Send to Quorvex..." hands the mail report to xdg-open (a recording one, first on
PATH) and closes the window; the document window takes the keyboard again, quits with the Quit
key, and its "Accounts.db" passes the integrity check.

Usage: error_window_test.py <tallomir executable> [screenshot.png]
With a path, the error window is grabbed there (its own X window, xwd and netpbm).
"""

import os
import stat
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import TITLE_WITH_CHECKING, ScreenReader, add_first_account, click, keys, titled, typed, wait_showing  # noqa: E402
import driving  # noqa: E402

# The window's title is its heading, written as a pattern for xdotool (the parentheses escaped).
ERROR_WINDOW_TITLE = r"Tallomir encountered the following error\(s\):"
BACKUP_PLACE = "/proc/Checking Backup.tlaccounts"


def recording_xdg_open(root, environment):
    """An xdg-open first on PATH that writes its arguments, one a line, to a file; answers the file."""
    folder = os.path.join(root, "bin")
    os.makedirs(folder, exist_ok=True)
    record = os.path.join(root, "xdg-open.txt")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as out:
        out.write(f"#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '{record}'; done\n")
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    environment["PATH"] = folder + os.pathsep + environment.get("PATH", os.environ.get("PATH", ""))
    return record


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def field_holding(reader, text):
    """The first showing text field whose text is `text`."""
    for node in reader.walk(reader.application()):
        try:
            if node.getRoleName() != "text" or not node.getState().contains(reader.pyatspi.STATE_SHOWING):
                continue
            if text_of(node) == text:
                return node
        except Exception:
            continue
    return None


def fail_backup(environment, reader, screenshot, record):
    def step(window):
        window = add_first_account(environment, "Checking", "0")
        click(environment, reader, "File", roles=("menu item",), what="the File menu")
        click(environment, reader, "Backup...", roles=("menu item",), what="File > Backup...")
        panel = start.wait_for(lambda: start.visible_window(environment, "Backup..."), "the backup panel")
        time.sleep(0.5)
        # The name field has the keyboard and takes the name; the folder goes in front of it as a
        # screen reader puts text in, since the field's completion list would take the keys of a
        # folder's name.
        folder, name = os.path.split(BACKUP_PLACE)
        keys(environment, panel, "ctrl+a")
        typed(environment, name)
        field = wait_showing(reader, lambda: field_holding(reader, name), "the name field")
        field.queryEditableText().setTextContents(BACKUP_PLACE)
        time.sleep(0.3)
        keys(environment, panel, "End", "Return")
        # /proc is no disk of this computer's: the advice about the volume may come first.
        deadline = time.monotonic() + start.WAIT_SECONDS
        while time.monotonic() < deadline and not titled(environment, ERROR_WINDOW_TITLE):
            advice = reader.find("Continue", ("push button",))
            if advice:
                click(environment, reader, "Continue", roles=("push button",), what="Continue of the advice")
            time.sleep(0.3)
        error_window = start.wait_for(lambda: titled(environment, ERROR_WINDOW_TITLE), "the error window")
        time.sleep(0.8)
        errors = wait_showing(reader, lambda: reader.find("Errors", ("label", "text", "paragraph")),
                              "the list of errors")
        listed = text_of(errors)
        if "While backing up the document:" not in listed:
            start.fail(f"the error window lists {listed!r}")
        if "Unable to" not in listed:
            start.fail(f"no error under the scope: {listed!r}")
        if screenshot:
            start.grab_screen(environment, screenshot, error_window)
        click(environment, reader, "Send to Quorvex...", roles=("push button",), what="Send to Quorvex...")
        start.wait_for(lambda: not titled(environment, ERROR_WINDOW_TITLE), "the error window to close")
        start.wait_for(lambda: os.path.exists(record), "xdg-open to be called")
        time.sleep(0.3)
        with open(record) as opened:
            links = [line.strip() for line in opened if line.strip()]
        if len(links) != 1 or not links[0].startswith("mailto:support@quorvex.example?subject=Tallomir%20"):
            start.fail(f"xdg-open was given {links!r}")
        body = urllib.parse.unquote(links[0].split("&body=", 1)[1])
        if "While backing up the document:" not in body:
            start.fail(f"the report's body is {body!r}")
        # The document window is usable again: it takes the keyboard, and the Quit key reaches it.
        return start.wait_for(lambda: titled(environment, TITLE_WITH_CHECKING), "the document window")
    return step


def main():
    run = driving.accessible_run("error_window_test.py", "tallomir-error-window-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        record = recording_xdg_open(root, environment)
        start.run_once(program, environment, then=fail_backup(environment, reader, screenshot, record),
                       title="Accounts", answer_first_account=False)
        database = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts",
                                "Accounts.db")
        if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
            start.fail("Accounts.db fails the integrity check")
        if start.query(database, "SELECT name FROM accounts") != [("Checking",)]:
            start.fail("the document lost its account")
        if os.path.exists(BACKUP_PLACE):
            start.fail(f"something was made at {BACKUP_PLACE}")
    driving.remove_own_runtime_folder()
    print("A failed backup showed the error window, whose report went to xdg-open; the document stayed whole")


if __name__ == "__main__":
    main()
