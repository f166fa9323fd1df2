#!/usr/bin/env python3
"""Starts Tallomir with a damaged check templates file in its support folder, as a user would, on a
virtual display of its own. The launch says the file is not in the right format; the user clicks
"Create New Templates File". The program goes on to its window and quits with its Quit key; the
damaged file stays beside the new start, renamed, byte for byte.

Usage: check_templates_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the alert is up.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, click, wait_showing  # noqa: E402
import driving  # noqa: E402

DAMAGED = b"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Templates</key><array><dict>"
CREATE = "Create New Templates File"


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


def main():
    run = driving.accessible_run("check_templates_test.py", "tallomir-check-templates-")
    with run as (program, screenshot, root, environment):
        reader = ScreenReader()
        support = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        os.makedirs(support, exist_ok=True)
        user_file = os.path.join(support, "Check Templates.plist")
        with open(user_file, "wb") as file:
            file.write(DAMAGED)

        def answer_alert(window):
            wait_showing(reader, lambda: reader.find(CREATE, ("push button",)), f'"{CREATE}"')
            if screenshot:
                time.sleep(1.0)  # the alert paints itself once shown
                # Alerts have no title of their own and take the program's name.
                start.grab_screen(environment, screenshot, alert_window(environment))
            click(environment, reader, CREATE, roles=("push button",), what=CREATE)
            start.wait_for(lambda: not reader.find(CREATE, ("push button",)), "the alert to close")
            return window

        start.run_once(program, environment, then=answer_alert, title="Accounts", answer_first_account=False)
        if os.path.exists(user_file):
            start.fail("the damaged templates file is still in place")
        aside = os.path.join(support, "Check Templates (damaged).plist")
        if not os.path.exists(aside):
            start.fail(f"no file was kept aside; the folder holds {sorted(os.listdir(support))}")
        with open(aside, "rb") as file:
            if file.read() != DAMAGED:
                start.fail("the file kept aside differs from the damaged file")
    driving.remove_own_runtime_folder()
    print("A damaged check templates file was kept aside and the program started with a new one")


if __name__ == "__main__":
    main()
