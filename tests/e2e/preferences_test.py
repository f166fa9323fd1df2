#!/usr/bin/env python3
"""The Preferences window used as a user uses it, on a virtual display of its own.

The program starts with a new "Accounts" document; Ctrl+comma opens Preferences; the keyboard
alone moves to the Security segment (the Right arrow key, from segment to segment); after Tab
"abc" goes into the password field and, after another Tab, into its confirmation; Return is OK.
Quitting with the Quit key leaves the package's "Accounts.db" holding the SHA-1 digest of "abc" as
the document's password, and whole.

Usage: preferences_test.py <tallomir executable> [screenshot folder]
With a folder, the screen is grabbed on each of the four panes (xwd and netpbm).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test  # noqa: E402  (its display, window and folder helpers)
from start_test import fail, query, wait_for  # noqa: E402

ABC_DIGEST = "A9993E364706816ABA3E25717850C26C9CD0D89D"


def keys(environment, *names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], env=environment, check=True)
        time.sleep(0.15)


def set_password(environment, shots):
    def step(window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        keys(environment, "ctrl+comma")
        sheet = wait_for(lambda: start_test.visible_window(environment, "Preferences"), "the Preferences window")
        subprocess.run(["xdotool", "windowfocus", "--sync", sheet], env=environment, check=False)
        time.sleep(0.5)
        # The keyboard starts on the General segment; each Right moves to the next pane.
        for name in ("general", "date", "entry"):
            if shots:
                start_test.grab_screen(environment, os.path.join(shots, f"preferences-{name}.png"))
            keys(environment, "Right")
        time.sleep(0.3)
        keys(environment, "Tab")
        subprocess.run(["xdotool", "type", "--delay", "40", "abc"], env=environment, check=True)
        keys(environment, "Tab")
        subprocess.run(["xdotool", "type", "--delay", "40", "abc"], env=environment, check=True)
        if shots:
            time.sleep(0.3)
            start_test.grab_screen(environment, os.path.join(shots, "preferences-security.png"))
        keys(environment, "Return")
        wait_for(lambda: not start_test.visible_window(environment, "Preferences"), "the window to close")
        return window
    return step


def main():
    if len(sys.argv) < 2:
        fail("usage: preferences_test.py <tallomir executable> [screenshot folder]")
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")
    root = tempfile.mkdtemp(prefix="tallomir-preferences-")
    environment = start_test.private_environment(root)
    server, display = start_test.start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        start_test.run_once(program, environment, then=set_password(environment, shots))
        database = os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db")
        password = query(database, "SELECT hex(password) FROM general")
        if password != [(ABC_DIGEST,)]:
            fail(f"the document's password is {password}, not the digest of \"abc\"")
        if query(database, "PRAGMA integrity_check") != [("ok",)]:
            fail("Accounts.db fails the integrity check")
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("Preferences opened with Ctrl+comma, the password typed on the Security pane reached the document")


if __name__ == "__main__":
    main()
