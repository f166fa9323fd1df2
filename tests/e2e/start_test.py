#!/usr/bin/env python3
"""Starts Tallomir as a user would, on a virtual display of its own, with empty folders.

The first start must show the main window of a new "Accounts" document, with the sheet for its
first account, which Return answers ("Account 1"); quitting with the Quit
key leaves "Accounts.tlaccounts" in the product folder, whose "Accounts.db" passes SQLite's
integrity check, holds data version 28 and one general row, and already holds the built-in
records of a new document: the smart folders "This Year" and "Last Year", sixteen summaries with
" Custom..." first, and the categories of the program's list. A second start opens that same
package: its window shows again, no second package is made, and the opening adds one record
creator to the document. A third start opens a second document through File > Open..., its path
typed into the dialog: its window shows, and the opening adds one creator to that document. A
fourth start makes a new document with File > New (its key), "Household" typed into the panel
and Return: a window titled "Household" shows, and once the program has quit "Household.tlaccounts"
holds the same built-in records.

Usage: start_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed once the new document's window shows (xwd and
netpbm).
"""

import os
import plistlib
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Accounts"
WAIT_SECONDS = 60


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def private_environment(root):
    """The program's environment for a run of its own: a home, XDG folders and a temporary folder,
    each private, under `root`, and the X11 platform."""
    environment = {key: value for key, value in os.environ.items() if not key.startswith(("XDG_", "QT_"))}
    folders = {"HOME": "home", "XDG_DATA_HOME": "data", "XDG_CONFIG_HOME": "config",
               "XDG_CACHE_HOME": "cache", "XDG_RUNTIME_DIR": "runtime", "TMPDIR": "tmp"}
    for variable, name in folders.items():
        path = os.path.join(root, name)
        os.makedirs(path, mode=0o700)
        environment[variable] = path
    environment["QT_QPA_PLATFORM"] = "xcb"
    return environment


def start_display():
    """Xvfb on the first free display; answers the process and the display name."""
    read_end, write_end = os.pipe()
    # -noreset: by default the server resets when its last client leaves, and a program that
    # connects during the reset cannot open the display and aborts.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        server.kill()
        fail("the virtual display did not start")
    return server, ":" + number.decode().strip()


def wait_for(predicate, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        answer = predicate()
        if answer:
            return answer
        time.sleep(0.2)
    fail(f"gave up waiting for {what}")


def visible_window(environment, title):
    """A visible window titled `title`; a document's window may follow its name with what it shows
    ("Accounts:  All Accounts")."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}(:  .*)?$"],
                           env=environment, capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if ids else None


# The title of the account sheet, which a document without accounts shows by itself once loaded.
ACCOUNT_SHEET_TITLE = "Account"


def add_first_account(environment):
    """Answers the sheet for a document's first account, when it shows, with Return: OK adds the
    account with the name it proposes. The sheet holds quitting off while it is up."""
    sheet = visible_window(environment, ACCOUNT_SHEET_TITLE)
    if not sheet:
        return
    subprocess.run(["xdotool", "windowfocus", "--sync", sheet], env=environment, check=False)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
    wait_for(lambda: not visible_window(environment, ACCOUNT_SHEET_TITLE), "the account sheet to close")


def grab_screen(environment, path, window=None):
    """The whole screen, or the one window `window` (an X window id), as a PNG at `path`."""
    source = f"-id {window}" if window else "-root"
    grab = subprocess.run(f"xwd {source} -silent | xwdtopnm 2>/dev/null | pnmtopng > '{path}'",
                          shell=True, env=environment)
    if grab.returncode != 0:
        print("note: no screenshot taken (xwd and netpbm are needed)", file=sys.stderr)


def run_once(program, environment, screenshot=None, then=None, title=WINDOW_TITLE, answer_first_account=True):
    """Starts the program, waits for its main window (titled `title`), answers a first account's
    sheet with Return unless `then` is to fill it, does `then` (a function of the window), and
    quits with the Quit key."""
    log = open(os.path.join(environment["HOME"], "run.log"), "ab")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    try:
        def main_window():
            if process.poll() is not None:
                fail(f"the program ended (status {process.returncode}) before its window showed")
            return visible_window(environment, title)

        window = wait_for(main_window, "the main window")
        time.sleep(1.0)  # the window fills itself 0.01 seconds after it shows
        if screenshot:
            grab_screen(environment, screenshot)
        if answer_first_account:
            add_first_account(environment)
        if then:
            window = then(window)
        add_first_account(environment)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], env=environment, check=True)
        try:
            status = process.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            fail("the program did not quit")
        if status != 0:
            fail(f"the program ended with status {status}")
    finally:
        if process.poll() is None:
            process.kill()
        log.close()


def open_through_dialog(environment, package):
    """File > Open..., the package's whole path typed into the dialog, Return; answers the window
    of the document it opened."""
    def step(window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+o"], env=environment, check=True)
        dialog = wait_for(lambda: visible_window(environment, "Open"), "the Open dialog")
        time.sleep(0.5)
        subprocess.run(["xdotool", "windowfocus", "--sync", dialog], env=environment, check=False)
        subprocess.run(["xdotool", "type", "--delay", "20", package], env=environment, check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        title = os.path.splitext(os.path.basename(package))[0]
        opened = wait_for(lambda: visible_window(environment, title), f"the window of {title}")
        time.sleep(1.0)
        return opened
    return step


def make_through_new(environment, name, screenshot=None):
    """File > New by its key, `name` typed into the panel, Return; answers the window of the new
    document, once it shows."""
    def step(window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+n"], env=environment, check=True)
        panel = wait_for(lambda: visible_window(environment, "Create Accounts Document"),
                         "the panel of the new document")
        time.sleep(0.5)
        subprocess.run(["xdotool", "windowfocus", "--sync", panel], env=environment, check=False)
        # The panel proposes a name of its own: the typed one replaces it.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env=environment, check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", name], env=environment, check=True)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], env=environment, check=True)
        made = wait_for(lambda: visible_window(environment, name), f"the window of {name}")
        time.sleep(1.0)
        if screenshot:
            grab_screen(environment, screenshot)
        return made
    return step


def categories_in_list():
    """The program's category list in the order a new document numbers it: top-level categories
    in the file's order, each followed by its children by name, in pre-order."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                          "categories.plist")
    with open(source, "rb") as handle:
        top = plistlib.load(handle)["categories"]

    def walk(category, parent):
        yield category.get("name", ""), parent
        for child in sorted(category.get("children", []), key=lambda c: c.get("name", "").casefold()):
            yield from walk(child, category.get("name", ""))

    return [pair for category in top for pair in walk(category, "")]


def check_built_in_records(database, name):
    """The records every new document starts with, numbered from 2000 in the order made."""
    folders = query(database, "SELECT name, number FROM filters WHERE accountCreator=2147483647 "
                              "ORDER BY number")
    if folders != [("This Year", 2000), ("Last Year", 2002)]:
        fail(f"{name} holds the smart folders {folders}")
    summaries = query(database, "SELECT count(*), min(number), max(number) FROM summaries "
                                "WHERE accountCreator=0 AND accountNumber=0")
    if summaries != [(16, 2004, 2019)]:
        fail(f"{name} holds the summaries {summaries}, not 16 numbered 2004 to 2019")
    first = query(database, "SELECT name FROM summaries WHERE accountCreator=0 ORDER BY name LIMIT 1")
    if first != [(" Custom...",)]:
        fail(f"{name}'s first summary is {first}")
    categories = query(database, "SELECT c.name, coalesce(p.name, ''), c.number FROM categories c "
                                 "LEFT JOIN categories p ON c.parentCreator=p.creator AND "
                                 "c.parentNumber=p.number ORDER BY c.number")
    expected = categories_in_list()
    if [(c, p) for c, p, _ in categories] != expected:
        fail(f"{name}'s categories are not the list's in pre-order: {categories[:5]}...")
    if [n for _, _, n in categories] != list(range(2020, 2020 + len(expected))):
        fail(f"{name}'s categories are not numbered from 2020 on")


def check_document(database, name):
    if query(database, "PRAGMA integrity_check") != [("ok",)]:
        fail(f"{name} fails the integrity check")
    if query(database, "SELECT dataVersion FROM general") != [(28,)]:
        fail(f"{name} is not one general row of data version 28")
    check_built_in_records(database, name)


def query(database, sql):
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        return connection.execute(sql).fetchall()
    finally:
        connection.close()


def check_package(product_folder):
    packages = sorted(name for name in os.listdir(product_folder) if name.endswith(".tlaccounts"))
    if packages != ["Accounts.tlaccounts"]:
        fail(f"the product folder holds {packages}, not one Accounts.tlaccounts")
    database = os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db")
    if not os.path.isfile(database):
        fail("the package has no Accounts.db")
    if query(database, "PRAGMA integrity_check") != [("ok",)]:
        fail("Accounts.db fails the integrity check")
    if query(database, "SELECT dataVersion FROM general") != [(28,)]:
        fail("Accounts.db is not one general row of data version 28")
    return query(database, "SELECT count(*) FROM creators")[0][0]


def main():
    if len(sys.argv) < 2:
        fail("usage: start_test.py <tallomir executable> [screenshot.png]")
    program = os.path.abspath(sys.argv[1])
    screenshot = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is missing: run scripts/install-deps.sh")

    root = tempfile.mkdtemp(prefix="tallomir-start-")
    environment = private_environment(root)

    server, display = start_display()
    environment["DISPLAY"] = display
    try:
        product_folder = os.path.join(root, "data", "Quorvex Software, Inc.", "Tallomir 2")
        run_once(program, environment)
        creators = check_package(product_folder)
        check_built_in_records(os.path.join(product_folder, "Accounts.tlaccounts", "Accounts.db"),
                               "the first start's document")
        run_once(program, environment)
        if check_package(product_folder) != creators + 1:
            fail("the second start did not open the package the first one made")

        # A second document, opened through File > Open... by typing its path.
        second = os.path.join(environment["HOME"], "Second.tlaccounts")
        shutil.copytree(os.path.join(product_folder, "Accounts.tlaccounts"), second)
        second_database = os.path.join(second, "Accounts.db")
        second_creators = query(second_database, "SELECT count(*) FROM creators")[0][0]
        run_once(program, environment, then=open_through_dialog(environment, second))
        if os.listdir(second) != ["Accounts.db"]:
            fail(f"the second document holds {os.listdir(second)}, not its database alone")
        if query(second_database, "PRAGMA integrity_check") != [("ok",)]:
            fail("the second document's Accounts.db fails the integrity check")
        if query(second_database, "SELECT count(*) FROM creators")[0][0] != second_creators + 1:
            fail("the second document was not opened")

        # A new document through File > New: the last document (the second) shows first.
        run_once(program, environment, title="Second",
                 then=make_through_new(environment, "Household", screenshot))
        household = os.path.join(product_folder, "Household.tlaccounts")
        packages = sorted(name for name in os.listdir(product_folder) if name.endswith(".tlaccounts"))
        if packages != ["Accounts.tlaccounts", "Household.tlaccounts"]:
            fail(f"the product folder holds {packages}, not the new Household.tlaccounts beside Accounts")
        if os.listdir(household) != ["Accounts.db"]:
            fail(f"Household.tlaccounts holds {os.listdir(household)}, not its database alone")
        check_document(os.path.join(household, "Accounts.db"), "Household.tlaccounts")
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(root, ignore_errors=True)
    print("the program starts with its main window and a document holding the built-in records, "
          "quits, opens its document again, opens a second one through File > Open... and makes "
          "\"Household\" through File > New")


if __name__ == "__main__":
    main()
