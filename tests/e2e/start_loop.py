#!/usr/bin/env python3
"""Starts and quits Tallomir many times, to find a start or quit that ends abnormally.

Run by hand (it is no CTest test: it takes minutes). A first start makes the document and gives it
its first account, as a user would. Each round then starts the program on one virtual
display, waits for its main window, waits a moment that changes from round to round (so that the
quit meets the start-up's timers and the save at different points), and quits with the Quit key.
Rounds alternate between a start with no argument (the last document) and a start given the
document's path. Any status but 0, a signal included, is counted and its log kept.

Usage: start_loop.py <tallomir executable> [rounds]   (default 300)
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test  # noqa: E402  (its display, window and folder helpers)


def one_round(program, environment, arguments, linger):
    """Answers (status, log text) of one start and quit; status None when it did not quit."""
    log_path = os.path.join(environment["HOME"], "round.log")
    with open(log_path, "wb") as log:
        process = subprocess.Popen([program, *arguments], env=environment, stdout=log, stderr=log)
        deadline = time.monotonic() + start_test.WAIT_SECONDS
        window = None
        while process.poll() is None and time.monotonic() < deadline and not window:
            window = start_test.visible_window(environment, start_test.WINDOW_TITLE)
            time.sleep(0.05)
        if window and process.poll() is None:
            time.sleep(linger)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], env=environment, check=False)
        try:
            status = process.wait(timeout=start_test.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            status = None
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return status, log.read()


def main():
    if len(sys.argv) < 2:
        start_test.fail("usage: start_loop.py <tallomir executable> [rounds]")
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    root = tempfile.mkdtemp(prefix="tallomir-loop-")
    environment = start_test.private_environment(root)
    package = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2", "Accounts.tlaccounts")
    random.seed(1)
    server, display = start_test.start_display()
    environment["DISPLAY"] = display
    abnormal = []
    try:
        # A new document has no account, and its window asks for the first one with a sheet that
        # holds quitting off while it is up: one start answers it, so that every round can quit.
        start_test.run_once(program, environment)
        for round_number in range(1, rounds + 1):
            arguments = [package] if round_number % 2 == 0 and os.path.isdir(package) else []
            linger = random.choice([0.0, 0.01, 0.05, 0.1, 0.3, 1.0])
            status, log = one_round(program, environment, arguments, linger)
            if status != 0:
                abnormal.append((round_number, status, arguments, linger, log))
                print(f"round {round_number}: status {status} (arguments {arguments}, quit after {linger} s)")
                print(log[-4000:])
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print(f"{rounds} starts, {rounds - len(abnormal)} ended normally, {len(abnormal)} abnormally")
    sys.exit(1 if abnormal else 0)


if __name__ == "__main__":
    main()
