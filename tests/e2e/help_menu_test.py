#!/usr/bin/env python3
"""The Help menu as a user meets it, on a virtual display of its own. The first start shows
"What's New in Tallomir", which the user closes. With Alt held, Help shows the diagnostic items;
Logging Mode > All is chosen. Tallomir > About Tallomir shows the version. Help > Reset Account
Preferences closes the document and opens it again. After quitting, the user defaults hold
"loggingMode" = 2 and the document's database passes its integrity check.

Usage: help_menu_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the Help menu with its diagnostic items is grabbed there, and the About
window beside it ("-about" before the extension).
"""

import glob
import os
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, click, keys, titled, wait_showing  # noqa: E402
import driving  # noqa: E402

WHATS_NEW = "What's New in Tallomir"
MENUS = ("menu", "menu item")


def alt(environment, down):
    subprocess.run(["xdotool", "keydown" if down else "keyup", "alt"], env=environment, check=True)


def open_help_with_alt(environment, reader):
    """Opens Help with Alt held, so that the diagnostic items are there; Alt stays held."""
    alt(environment, True)
    time.sleep(0.2)
    click(environment, reader, "Help", roles=MENUS, what="the Help menu")
    wait_showing(reader, lambda: reader.find("Go to Tallomir 2 Folder", MENUS), "the diagnostic items")


def grab_with_newest_window(environment, path):
    """The screen, and beside it ("-window" before the extension) the window mapped last, grabbed by
    its id: a popup or a new window may not be on the root's picture yet."""
    start.grab_screen(environment, path)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=environment,
                           capture_output=True, text=True).stdout.split()
    if found:
        base, extension = os.path.splitext(path)
        start.grab_screen(environment, f"{base}-window{extension}", max(found, key=int))


def version_line(reader):
    """The About window's version line ("Version <version> (<build>)"), or None."""
    for node in reader.walk(reader.application()):
        try:
            if node.getRoleName() == "label" and (node.name or "").startswith("Version "):
                return node
        except Exception:
            continue
    return None


def main():
    run = driving.accessible_run("help_menu_test.py", "tallomir-help-menu-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()

        def step(window):
            notes = start.wait_for(lambda: titled(environment, WHATS_NEW), "What's New")
            wait_showing(reader, lambda: reader.find(WHATS_NEW, ("frame", "window", "dialog", "filler")),
                         "What's New on the accessibility bus")
            keys(environment, notes, "ctrl+w")
            start.wait_for(lambda: not titled(environment, WHATS_NEW), "What's New to close")
            window = start.wait_for(lambda: start.visible_window(environment, start.WINDOW_TITLE),
                                    "the document window")

            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
            open_help_with_alt(environment, reader)
            wait_showing(reader, lambda: reader.find("Logging Mode", MENUS), '"Logging Mode"')
            if screenshot:
                time.sleep(1.5)  # the menu paints itself once shown
                grab_with_newest_window(environment, screenshot)
            click(environment, reader, "Logging Mode", roles=MENUS, what='"Logging Mode"')
            click(environment, reader, "All", roles=MENUS, what="Logging Mode > All")
            alt(environment, False)
            time.sleep(0.5)

            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
            click(environment, reader, "Tallomir", roles=MENUS, what="the Tallomir menu")
            click(environment, reader, "About Tallomir", roles=MENUS, what="About Tallomir")
            version = wait_showing(reader, lambda: version_line(reader), "the version line")
            if "(" not in version.name:
                start.fail(f"the version line reads {version.name!r}")
            if screenshot:
                time.sleep(0.5)
                base, extension = os.path.splitext(screenshot)
                grab_with_newest_window(environment, f"{base}-about{extension}")
            keys(environment, window, "Escape")
            time.sleep(0.5)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
            open_help_with_alt(environment, reader)
            click(environment, reader, "Reset Account Preferences", roles=MENUS, what="Reset Account Preferences")
            alt(environment, False)
            closed = window

            def reopened():
                shown = start.visible_window(environment, start.WINDOW_TITLE)
                return shown if shown and shown != closed else None

            window = start.wait_for(reopened, "the document window to come back")
            time.sleep(1.0)
            return window

        start.run_once(program, environment, then=step)

        written = [path for path in glob.glob(os.path.join(root, "config", "**", "*.conf"), recursive=True)
                   if "loggingMode=2" in open(path, encoding="utf-8", errors="replace").read()]
        if not written:
            start.fail("no user defaults file holds loggingMode=2")
        databases = glob.glob(os.path.join(root, "data", "**", "Accounts.db"), recursive=True)
        if not databases:
            start.fail("no document was saved")
        for database in databases:
            with sqlite3.connect(f"file:{database}?mode=ro", uri=True) as connection:
                answer = connection.execute("PRAGMA integrity_check").fetchone()[0]
            if answer != "ok":
                start.fail(f"{database} fails its integrity check: {answer}")
    driving.remove_own_runtime_folder()
    print("What's New showed on the first start; with Alt held Help offered the diagnostic items, the "
          "logging mode was stored, the document came back after its account preferences were reset and "
          "About showed the version")


if __name__ == "__main__":
    main()
