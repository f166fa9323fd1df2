#!/usr/bin/env python3
"""The launch window's recent documents, used as a user uses them.

Two documents, A and B, are copies of the package the program's first start makes; each is opened
once by giving its path to the program. With the preference "quit when the document is closed" off,
a start that opens A and closes its window with the keyboard shows the launch window listing A then
B: Down and Return open B, whose window shows. Once the program has quit, B's "Accounts.db" has
exactly one more record creator than before that start (it was opened once) and passes SQLite's
integrity check.

Usage: recent_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the launch window shows.
"""

import os
import plistlib
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402

LAUNCH_WINDOW_TITLE = "Tallomir"


def key(environment, window, *keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=environment, check=True)


def run(program, environment, arguments, title, then=None):
    """Starts the program with `arguments`, waits for the window titled `title`, does `then` (a
    function of the window answering the window to quit from), and quits with the Quit key."""
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program, *arguments], env=environment, stdout=log, stderr=log)
    try:
        def shown(name):
            def check():
                if process.poll() is not None:
                    start.fail(f"the program ended (status {process.returncode}) before {name} showed")
                return start.visible_window(environment, name)
            return check

        window = start.wait_for(shown(title), f"the window of {title}")
        time.sleep(1.0)  # the window fills itself, and notes its document, 0.01 seconds after it shows
        start.add_first_account(environment)
        if then:
            window = then(window, shown)
        start.add_first_account(environment)
        key(environment, window, "ctrl+q")
        try:
            status = process.wait(timeout=start.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            start.fail("the program did not quit")
        if status != 0:
            start.fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def turn_off_quit_when_document_is_closed(product_folder):
    path = os.path.join(product_folder, "Tallomir 2 Preferences")
    with open(path, "rb") as handle:
        data = handle.read()
    preferences = plistlib.loads(data)
    preferences["quitWhenDocumentIsClosed"] = False
    form = plistlib.FMT_BINARY if data.startswith(b"bplist") else plistlib.FMT_XML
    with open(path, "wb") as handle:
        handle.write(plistlib.dumps(preferences, fmt=form))


def creators(package):
    return start.query(os.path.join(package, "Accounts.db"), "SELECT count(*) FROM creators")[0][0]


def main():
    if len(sys.argv) < 2:
        start.fail("usage: recent_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            start.fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-recent-")
    environment = start.private_environment(root)
    server, display = start.start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        run(program, environment, [], "Accounts")
        home = environment["HOME"]
        a = os.path.join(home, "A.tlaccounts")
        b = os.path.join(home, "B.tlaccounts")
        for package in (a, b):
            shutil.copytree(os.path.join(product_folder, "Accounts.tlaccounts"), package)
        run(program, environment, [b], "B")
        run(program, environment, [a], "A")
        turn_off_quit_when_document_is_closed(product_folder)
        b_creators = creators(b)

        def close_then_open_second_row(window, shown):
            key(environment, window, "ctrl+w")
            launch = start.wait_for(shown(LAUNCH_WINDOW_TITLE), "the launch window")
            time.sleep(0.5)
            if screenshot:
                start.grab_screen(environment, screenshot)
            # A is the first row, selected; the second is B.
            key(environment, launch, "Down")
            key(environment, launch, "Return")
            opened = start.wait_for(shown("B"), "the window of B")
            time.sleep(1.0)
            if start.visible_window(environment, LAUNCH_WINDOW_TITLE):
                start.fail("the launch window stayed up over B's window")
            return opened

        run(program, environment, [a], "A", then=close_then_open_second_row)
        if start.query(os.path.join(b, "Accounts.db"), "PRAGMA integrity_check") != [("ok",)]:
            start.fail("B's Accounts.db fails the integrity check")
        if creators(b) != b_creators + 1:
            start.fail(f"B holds {creators(b)} creators, not one more than the {b_creators} before")
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("closing A's window shows the launch window listing A then B; Down and Return open B, "
          "which is saved whole at quit")


if __name__ == "__main__":
    main()
