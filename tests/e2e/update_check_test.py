#!/usr/bin/env python3
"""Check for Updates as a user meets it, on a virtual display of its own, with the build's feed
address, whose host never resolves.

The first start runs the background check (the preference is on by default): it fails quietly and
no window of the update check shows. Tallomir > Check for Updates... shows the progress window,
then the error window, whose statement a screen reader reads as "Tallomir can't access the latest
update information right now."; OK closes it, and the command runs again to the same end. The
windows mapped on the display (watched with xev) show the progress window coming before the error
window each time.

Usage: update_check_test.py <tallomir executable> [screenshot.png]
With a path, the screen is grabbed there while the error window shows, and the window alone beside
it ("-window" before the extension).
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, click, keys, titled, wait_showing  # noqa: E402
import driving  # noqa: E402

WHATS_NEW = "What's New in Tallomir"
MENUS = ("menu", "menu item")
ERROR_STATEMENT = "Tallomir can't access the latest update information right now."
# The accessible names of the update check's four windows.
UPDATE_WINDOWS = ("Checking for Updates", "Update Available", "Up to Date", "Update Information Unavailable")
# The seconds after which the background check has long ended: the feed's host fails to resolve at once.
BACKGROUND_CHECK_SECONDS = 3
MAPPED = re.compile(r"MapNotify event.*?\n\s*event 0x[0-9a-f]+, window (0x[0-9a-f]+), override (YES|NO)")


def update_window_showing(reader):
    for name in UPDATE_WINDOWS:
        if reader.find(name):
            return name
    return None


def statement_showing(reader):
    return reader.find(ERROR_STATEMENT, ("label",))


def windows_mapped(record):
    """The top-level windows mapped since the watch began, in order; menus (override-redirect) left out."""
    with open(record, encoding="utf-8", errors="replace") as handle:
        return [window for window, override in MAPPED.findall(handle.read()) if override == "NO"]


def main():
    run = driving.accessible_run("update_check_test.py", "tallomir-update-check-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        record = os.path.join(root, "mapped.txt")

        def step(window):
            notes = start.wait_for(lambda: titled(environment, WHATS_NEW), "What's New")
            keys(environment, notes, "ctrl+w")
            start.wait_for(lambda: not titled(environment, WHATS_NEW), "What's New to close")
            window = start.wait_for(lambda: start.visible_window(environment, start.WINDOW_TITLE),
                                    "the document window")
            time.sleep(BACKGROUND_CHECK_SECONDS)
            shown = update_window_showing(reader)
            if shown:
                start.fail(f"the background check showed {shown!r}")

            with open(record, "w") as out:
                watch = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=environment,
                                         stdout=out, stderr=subprocess.DEVNULL)
            try:
                time.sleep(0.5)
                for attempt in (1, 2):
                    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
                    click(environment, reader, "Tallomir", roles=MENUS, what="the Tallomir menu")
                    click(environment, reader, "Check for Updates...", roles=MENUS, what="Check for Updates...")
                    wait_showing(reader, lambda: statement_showing(reader), "the error window's statement")
                    if reader.find("Checking for updates...", ("label",)):
                        start.fail("the progress window is still up beside the error window")
                    if screenshot and attempt == 1:
                        time.sleep(0.5)
                        start.grab_screen(environment, screenshot)
                        mapped = windows_mapped(record)
                        if mapped:
                            base, extension = os.path.splitext(screenshot)
                            start.grab_screen(environment, f"{base}-window{extension}", mapped[-1])
                    click(environment, reader, "OK", roles=("push button",), what="the error window's OK")
                    start.wait_for(lambda: not statement_showing(reader), "the error window to close")
            finally:
                watch.terminate()
                watch.wait()
            mapped = windows_mapped(record)
            if len(mapped) != 4 or mapped[0] != mapped[2] or mapped[1] != mapped[3] or mapped[0] == mapped[1]:
                start.fail(f"expected the progress window, then the error window, twice; mapped: {mapped}")
            return window

        start.run_once(program, environment, then=step)
    driving.remove_own_runtime_folder()
    print("the background check at launch stayed quiet; Check for Updates... showed its progress, then "
          f"\"{ERROR_STATEMENT}\", twice")


if __name__ == "__main__":
    main()
