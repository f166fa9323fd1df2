#!/usr/bin/env python3
"""The location advice as a user meets it, on a virtual display of its own.

The first start makes its document. File > New..., and the user types a place inside /proc, whose
file system ("proc") is local but not one this system keeps documents safe on: the advice "We
strongly recommend selecting a different location." appears, its message naming the volume "proc".
"Go Back" leaves the panel open; the user types a folder in the test's home instead, and the new
document opens there. File > New... into /proc again: this time the user ticks "Do not show this
message again" before "Go Back", and cancels the panel, which leaves the launch window; its Quit
button quits. The user defaults then hold "recommendedAppleFilesystems" = -1.

Usage: location_advice_test.py <tallomir executable> [screenshot.png]
With a path, the advice is grabbed there (its own X window, xwd and netpbm).
"""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, click, keys, typed, wait_showing  # noqa: E402
import driving  # noqa: E402

PANEL_TITLE = "Create Accounts Document"
STATEMENT = "We strongly recommend selecting a different location."
BOX = "Do not show this message again"


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def showing_text_containing(reader, part):
    for node in reader.walk(reader.application()):
        try:
            if not node.getState().contains(reader.pyatspi.STATE_SHOWING):
                continue
            if part in text_of(node):
                return node
        except Exception:
            continue
    return None


def field_holding(reader, text):
    for node in reader.walk(reader.application()):
        try:
            if node.getRoleName() == "text" and node.getState().contains(reader.pyatspi.STATE_SHOWING) \
                    and text_of(node) == text:
                return node
        except Exception:
            continue
    return None


def choose_place(environment, reader, path):
    """The whole path put into the open panel's name field, as a screen reader puts text in (the
    field's completion list would take the keys of a folder's name), then Return."""
    panel = start.wait_for(lambda: start.visible_window(environment, PANEL_TITLE), "the new document's panel")
    time.sleep(0.5)
    name = os.path.basename(path)
    keys(environment, panel, "ctrl+a")
    typed(environment, name)
    field = wait_showing(reader, lambda: field_holding(reader, name), "the name field")
    field.queryEditableText().setTextContents(path)
    time.sleep(0.3)
    keys(environment, panel, "End", "Return")
    return panel


def alert_window(environment):
    """The program's alert: a visible window named as the program, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=environment,
                           capture_output=True, text=True).stdout.split()
    for window in found:
        name = subprocess.run(["xdotool", "getwindowname", window], env=environment, capture_output=True,
                              text=True).stdout.strip()
        if name == "Tallomir":
            return window
    return None


def wait_for_advice(reader):
    wait_showing(reader, lambda: reader.find(STATEMENT), "the location advice")
    return wait_showing(reader, lambda: showing_text_containing(reader, 'The volume "proc"'),
                        "the advice's message naming the volume")


def new_documents(environment, reader, screenshot):
    def step(window):
        home = environment["HOME"]
        # Into /proc: the advice, then back to the panel, which is still open.
        keys(environment, window, "ctrl+n")
        choose_place(environment, reader, "/proc/Household")
        message = wait_for_advice(reader)
        if "isn't formatted for ext4, XFS or Btrfs" not in text_of(message):
            start.fail(f"the advice says {text_of(message)!r}")
        if screenshot:
            # The alert draws itself between the turns of its own loop.
            time.sleep(1.0)
            start.grab_screen(environment, screenshot, alert_window(environment))
        click(environment, reader, "Go Back", roles=("push button",), what="Go Back")
        start.wait_for(lambda: not reader.find(STATEMENT), "the advice to close")
        if not start.visible_window(environment, PANEL_TITLE):
            start.fail("the panel closed after Go Back")
        place = os.path.join(home, "Household")
        field = wait_showing(reader, lambda: reader.find("File name:", ("text",)), "the name field again")
        field.queryEditableText().setTextContents(place)
        time.sleep(0.3)
        keys(environment, start.visible_window(environment, PANEL_TITLE), "End", "Return")
        household = start.wait_for(lambda: start.visible_window(environment, "Household"), "Household's window")
        time.sleep(1.0)
        if not os.path.isfile(os.path.join(place + ".tlaccounts", "Accounts.db")):
            start.fail("the new document is not in the home folder")
        start.add_first_account(environment)

        # Into /proc again: never again, and back.
        keys(environment, household, "ctrl+n")
        choose_place(environment, reader, "/proc/Second")
        wait_for_advice(reader)
        click(environment, reader, BOX, roles=("check box",), what="the box")
        click(environment, reader, "Go Back", roles=("push button",), what="Go Back")
        start.wait_for(lambda: not reader.find(STATEMENT), "the advice to close")
        keys(environment, start.wait_for(lambda: start.visible_window(environment, PANEL_TITLE), "the panel"),
             "Escape")
        start.wait_for(lambda: not start.visible_window(environment, PANEL_TITLE), "the panel to close")
        # A new document closes the open one first: with the panel cancelled, the launch window
        # shows, and its Quit button quits.
        launch = start.wait_for(lambda: start.visible_window(environment, "Tallomir"), "the launch window")
        click(environment, reader, "Quit", roles=("push button",), what="the launch window's Quit")
        return launch
    return step


def main():
    run = driving.accessible_run("location_advice_test.py", "tallomir-location-advice-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        start.run_once(program, environment, then=new_documents(environment, reader, screenshot), title="Accounts")
        settings = glob.glob(os.path.join(root, "config", "**", "*.conf"), recursive=True)
        held = {}
        for path in settings:
            with open(path, encoding="utf-8", errors="replace") as file:
                for line in file:
                    key, _, value = line.strip().partition("=")
                    held[key] = value
        if held.get("recommendedAppleFilesystems") != "-1":
            start.fail(f"the user defaults hold {held!r} in {settings!r}")
        if "backupVolumeAdviceCount" in held:
            start.fail("the backup's own advice count was written")
    driving.remove_own_runtime_folder()
    print("The location advice showed for /proc, Go Back kept the panel open, the new document opened in the "
          "home folder, and the ticked box stored never again")


if __name__ == "__main__":
    main()
