#!/usr/bin/env python3
"""A whole sync between two running copies of the program on one virtual display, the study (A)
and the kitchen (B), each with its own home and data folders, its own first document and its own
computer name, finding each other through one shared discovery folder.

1. Typed as users type them: the study's accounts "Checking", with a deposit of 10.00 from
   "From A", and "Spare", which its window is left showing; the kitchen's account "Savings" with a
   deposit of 20.00 from "From B".
2. File > Sync in both; the study chooses the kitchen and types the passcode the kitchen's Sync
   window shows (read over the accessibility bus), then Sync.
3. Both progress windows close; each document lists all three accounts and shows both deposits in
   All Accounts; neither program listens any more.
4. The study's window shows "Spare" again, as before the sync.
5. File > Sync in both again: the study lists the kitchen as "Last synced on" today.
6. Hostile peers try the kitchen while its Sync window waits: plain bytes to its port, the peer
   tool's garbage and a wrong passcode are refused, the Sync window stays and the package is byte
   for byte as before. Past the right passcode, the tool's final data of another document and final
   data that is no database are refused with an error saying which; the kitchen's document comes
   back holding the same rows in every table (no pairing with the peer either), and File > Sync
   waits again.
7. The study syncs with the kitchen again, with no passcode asked.
8. Both quit. With SQL on both packages: both deposits once each, each synced documents list naming
   the other with the same pair secret, found in no other row, and the integrity check passes.

Usage: sync_test.py <tallomir executable> <sync_peer_tool executable> [screenshot folder]
With a folder, progress.png (the study's progress window) and synced.png (the study's window after
the sync) are grabbed into it.
Without a UTS namespace for each program's host name (unshare, as root) the test is skipped.
"""

import datetime
import glob
import os
import socket
import sqlite3
import subprocess
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The import tests' helpers (package_database, shows_text) serve these tests too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "interchange"))
import start_test as start  # noqa: E402
import driving  # noqa: E402
from import_qif_test import shows_text  # noqa: E402
from two_programs import (ProgramReader, can_name_hosts, click, click_node, close_whats_new,  # noqa: E402
                          launch, listening_ports, open_sync_window, program_environment, quit_program,
                          raise_window, windows_of)

SKIPPED = 77
STUDY, KITCHEN = "Study", "Kitchen"
NAMES = (STUDY, KITCHEN)
ERRORS_TITLE = r"Tallomir encountered the following error\(s\):"
ACCOUNTS = ("Checking", "Savings", "Spare")
DEPOSITS = ("From A", "From B")


class Program:
    """One of the two running programs: its process, environment and screen reader."""

    def __init__(self, name, process, own):
        self.name, self.process, self.own = name, process, own
        self.pid = process.pid
        self.reader = ProgramReader(self.pid)

    def windows(self, title):
        return windows_of(self.own, self.pid, title)

    def document_window(self):
        return start.wait_for(lambda: self.windows(f"^{start.WINDOW_TITLE}"), f"{self.name}'s document window")[0]

    def showing_account(self, account):
        return self.windows(f"^{start.WINDOW_TITLE}:  {account}$")


def add_account(program, name, balance=None):
    """The account sheet filled with `name` (and a starting balance on the first) and Return."""
    sheet = start.wait_for(lambda: program.windows(f"^{start.ACCOUNT_SHEET_TITLE}$"),
                           f"{program.name}'s account sheet")[0]
    time.sleep(0.5)
    driving.keys(program.own, sheet, "ctrl+a")
    driving.typed(program.own, name)
    if balance is not None:
        driving.keys(program.own, sheet, "Tab", "Tab", "Tab", "ctrl+a")
        driving.typed(program.own, balance)
    driving.keys(program.own, sheet, "Return")
    start.wait_for(lambda: not program.windows(f"^{start.ACCOUNT_SHEET_TITLE}$"), f"{program.name}'s sheet to close")
    return start.wait_for(lambda: program.showing_account(name), f"{program.name} showing {name}")[0]


def add_deposit(program, window, amount, payee):
    raise_window(program.own, window)
    driving.keys(program.own, window, "ctrl+plus")
    sheet = start.wait_for(lambda: program.windows("^Deposit$"), f"{program.name}'s deposit sheet")[0]
    time.sleep(0.5)
    # The keyboard starts in the date: Tab passes its three sections and the type.
    driving.keys(program.own, sheet, "Tab", "Tab", "Tab", "Tab")
    driving.typed(program.own, amount)
    driving.type_into(program.own, program.reader, "From", payee)
    driving.keys(program.own, sheet, "Return")
    start.wait_for(lambda: not program.windows("^Deposit$"), f"{program.name}'s deposit sheet to close")


def first_start(program_path, root, environment, services, name, account):
    own = program_environment(os.path.join(root, name), environment, services)
    program = Program(name, launch(program_path, own, name), own)
    program.document_window()
    start.wait_for(lambda: program.windows(f"^{start.ACCOUNT_SHEET_TITLE}$"), f"{name}'s account sheet")
    time.sleep(1.0)  # the window fills itself once shown
    # A first start shows What's New over the window and its sheet.
    start.wait_for(lambda: close_whats_new(own, program.pid), f"{name}'s What's New to close")
    return program, add_account(program, account, "0")


def device_rows(reader):
    return [text for text in reader.texts("table cell") if text.startswith(NAMES)]


def package_files(database):
    """Every file of the package holding `database`, by name, with its bytes."""
    folder = os.path.dirname(database)
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, name))}


def package_rows(database):
    """Every table's rows of the package's database; of the general row all but the window's
    selection, which names All Accounts by an identifier of the run that shows it."""
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        rows = {}
        for (table,) in connection.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"):
            columns = [row[1] for row in connection.execute(f'PRAGMA table_info("{table}")')
                       if not (table == "general" and row[1].startswith("selected"))]
            listed = ",".join(f'"{column}"' for column in columns)
            rows[table] = sorted(connection.execute(f'SELECT {listed} FROM "{table}"').fetchall(), key=repr)
        return rows
    except sqlite3.Error:
        return None  # being saved just now
    finally:
        connection.close()


def package_database(root, name):
    databases = glob.glob(os.path.join(root, name, "data", "**", "Accounts.db"), recursive=True)
    if len(databases) != 1:
        start.fail(f"{name} has the databases {databases}")
    return databases[0]


def document_id(database):
    value = start.query(database, "SELECT documentID FROM general")[0][0]
    return value.decode() if isinstance(value, bytes) else str(value)


def shows_everything(program):
    """The three accounts in the list, and both deposits once All Accounts shows."""
    reader = program.reader
    for account in ACCOUNTS:
        driving.wait_showing(reader, lambda: reader.find(account), f"{account} in {program.name}'s accounts list")
    raise_window(program.own, program.document_window())
    click(program.own, reader, "All Accounts", None, f"{program.name}'s All Accounts row")
    driving.wait_showing(reader, lambda: all(shows_text(reader, text) for text in DEPOSITS),
                         f"both deposits in {program.name}'s All Accounts")


def passcode_sheet_fields(reader):
    # The sheet's passcode field comes after the window's own.
    return reader.showing("Passcode", ("text", "entry"))[1:]


def window_name(own, window):
    return subprocess.run(["xdotool", "getwindowname", window], env=own, capture_output=True, text=True).stdout


def choose_and_sync(study, kitchen_passcode, screenshot_folder=None):
    """The study chooses the kitchen in its Sync window and presses Sync; with a passcode, types it
    into the sheet that asks for it. Answers whether a passcode sheet showed."""
    reader, own = study.reader, study.own
    raise_window(own, study.windows("^Sync$")[0])
    row = driving.wait_showing(reader, lambda: [node for node in reader.walk(reader.application())
                                                if (node.name or "").strip().startswith(KITCHEN)
                                                and node.getRoleName() == "table cell"], "the kitchen's row")[0]
    click_node(own, reader, row)
    before = set(study.windows(".*"))
    click(own, reader, "Sync", ("push button",), "the Sync button")
    asked = False
    if kitchen_passcode:
        field = driving.wait_showing(reader, lambda: passcode_sheet_fields(reader), "the passcode sheet")[-1]
        click_node(own, reader, field)
        driving.typed(own, kitchen_passcode)
        time.sleep(0.3)
        before = set(study.windows(".*"))
        click_node(own, reader, reader.showing("Sync", ("push button",))[-1])
        asked = True
    if screenshot_folder:
        # The progress window has no title of its own: it is the window that shows once Sync is
        # pressed, before the document's window comes back.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            fresh = [window for window in study.windows(".*") if window not in before
                     and not window_name(own, window).startswith((start.WINDOW_TITLE, "Sync"))]
            if fresh:
                start.grab_screen(own, os.path.join(screenshot_folder, "progress.png"), fresh[0])
                break
            time.sleep(0.02)
        else:
            print("note: the progress window closed before it could be grabbed", file=sys.stderr)
    if not asked:
        # Either a passcode sheet asks, or the sync runs on and the Sync window closes.
        def what_follows():
            if passcode_sheet_fields(reader):
                return "asked"
            return "closed" if not study.windows("^Sync$") else None

        asked = start.wait_for(what_follows, "the sync to start") == "asked"
    return asked


def wait_sync_done(programs):
    for program in programs:
        start.wait_for(lambda: not program.windows("^Sync$"), f"{program.name}'s Sync window to close")
        if program.windows(f"^{ERRORS_TITLE}$"):
            start.fail(f"{program.name} shows errors: {program.reader.error_texts()}")
        program.document_window()
        start.wait_for(lambda: not listening_ports(program.pid), f"{program.name} to stop listening")
    for program in programs:
        if program.process.poll() is not None:
            start.fail(f"{program.name} ended during the sync")


def hostile_peers(tool, services, kitchen, kitchen_id, study_database, scratch, after_proof):
    """Each hostile peer tries the kitchen's waiting Sync window and is refused: before the passcode
    is proven, plain bytes, the tool's garbage and a wrong passcode; with `after_proof`, the right
    passcode and then final data of another document, and final data that is no database."""
    reader = kitchen.reader
    passcode_file = os.path.join(scratch, "passcode")
    not_a_database = os.path.join(scratch, "noise.db")
    with open(not_a_database, "wb") as file:
        file.write(b"SQLite format 3\0" + bytes(range(256)) * 64)
    other_document = os.path.join(scratch, "other.db")
    with open(study_database, "rb") as source, open(other_document, "wb") as copy:
        copy.write(source.read())

    # Plain bytes straight to the port the kitchen listens on.
    ports = [] if after_proof else start.wait_for(lambda: listening_ports(kitchen.pid), "the kitchen to listen")
    for port in ports:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
            connection.sendall(b"GET / HTTP/1.0\r\n\r\n" + bytes(range(256)) * 16)
            connection.settimeout(10)
            try:
                while connection.recv(4096):
                    pass
            except OSError:
                pass

    # The tool's modes: what it sends, the status that says it was refused, and, past the passcode,
    # the kitchen's reason.
    if after_proof:
        modes = (("initiator", other_document, 1, "The other computer sent another document's database."),
                 ("initiator", not_a_database, 1,
                  "The other computer did not send an Accounts database of this version."))
    else:
        modes = (("garbage", other_document, 0, None), ("wrong-passcode", other_document, 0, None))
    for mode, database, refused, why in modes:
        passcode = driving.wait_showing(reader, lambda: reader.field_text("Passcode"), "the kitchen's passcode")
        with open(passcode_file, "w", encoding="ascii") as file:
            file.write(passcode)
        received = os.path.join(scratch, f"received-{mode}")
        run = subprocess.run([tool, mode, services, "hostile document", database, received, passcode_file,
                              kitchen_id], capture_output=True, text=True, timeout=90)
        if run.returncode != refused:
            start.fail(f"the peer tool's {mode} with {os.path.basename(database)} ended with {run.returncode}, "
                       f"not {refused}: {run.stderr}")
        if refused:
            # Past the passcode the sync had begun: the kitchen refuses the data with its error
            # window, says what failed, and its document comes back.
            error = start.wait_for(lambda: kitchen.windows(f"^{ERRORS_TITLE}$"), f"the kitchen's error after {mode}")[0]
            driving.wait_showing(reader, lambda: [text for text in reader.error_texts() if why in text],
                                 f'the kitchen saying "{why}"')
            driving.keys(kitchen.own, error, "Return")
            start.wait_for(lambda: not kitchen.windows(f"^{ERRORS_TITLE}$"), "the kitchen's error window to close")
            kitchen.document_window()
            open_sync_window(kitchen.own, kitchen.pid, reader, kitchen.name)
        if kitchen.process.poll() is not None:
            start.fail(f"the kitchen ended after the peer tool's {mode}")
        if not kitchen.windows("^Sync$"):
            start.fail(f"the kitchen's Sync window went away after the peer tool's {mode}")


def check_packages(databases, ids):
    secrets = {}
    for name, other in zip(NAMES, reversed(NAMES)):
        database = databases[name]
        if start.query(database, "PRAGMA integrity_check") != [("ok",)]:
            start.fail(f"{name}'s database fails the integrity check")
        accounts = sorted(row[0] for row in start.query(database, "SELECT name FROM accounts"))
        if accounts != sorted(ACCOUNTS):
            start.fail(f"{name} holds the accounts {accounts}")
        entries = sorted(start.query(database, "SELECT toFrom, amount FROM entries"))
        if entries != [("From A", 10.0), ("From B", 20.0)]:
            start.fail(f"{name} holds the entries {entries}")
        rows = start.query(database, "SELECT documentID, pairSecret FROM synceddocuments")
        named = [row for row in rows if (row[0].decode() if isinstance(row[0], bytes) else str(row[0])) == ids[other]]
        if len(named) != 1 or not named[0][1]:
            start.fail(f"{name}'s synced documents {[row[0] for row in rows]} do not name {other} once with a secret")
        secret = named[0][1]
        if any(row[1] == secret for row in rows if row is not named[0]):
            start.fail(f"{name}'s pair secret is in another row too")
        secrets[name] = secret
    if secrets[STUDY] != secrets[KITCHEN]:
        start.fail("the two documents keep different pair secrets")


def main():
    if not can_name_hosts():
        print("SKIPPED: no UTS namespace can be made here (unshare --uts needs root), so both programs "
              "would publish under one computer name", file=sys.stderr)
        sys.exit(SKIPPED)
    # The peer tool comes before the screenshot folder; the session bus runs this again first.
    driving.under_own_session_bus()
    if len(sys.argv) < 3:
        start.fail("usage: sync_test.py <tallomir executable> <sync_peer_tool executable> [screenshot folder]")
    tool = os.path.abspath(sys.argv.pop(2))
    run = driving.accessible_run("sync_test.py", "tallomir-sync-")
    with run as (program_path, screenshots, root, environment):
        if screenshots:
            os.makedirs(screenshots, exist_ok=True)
        services = os.path.join(root, "services")
        scratch = os.path.join(root, "scratch")
        os.makedirs(services)
        os.makedirs(scratch)
        programs = []
        try:
            # 1. Accounts and deposits as users type them.
            study, checking = first_start(program_path, root, environment, services, STUDY, "Checking")
            programs.append(study)
            add_deposit(study, checking, "10.00", "From A")
            driving.keys(study.own, checking, "ctrl+alt+n")
            add_account(study, "Spare")
            kitchen, savings = first_start(program_path, root, environment, services, KITCHEN, "Savings")
            programs.append(kitchen)
            add_deposit(kitchen, savings, "20.00", "From B")
            databases = {name: package_database(root, name) for name in NAMES}
            ids = {name: document_id(databases[name]) for name in NAMES}

            # 2. File > Sync in both; the study types the kitchen's passcode.
            for program in programs:
                open_sync_window(program.own, program.pid, program.reader, program.name)
            reader = kitchen.reader
            driving.wait_showing(study.reader, lambda: f"{KITCHEN} Never synced." in device_rows(study.reader),
                                 "the study listing the kitchen")
            passcode = driving.wait_showing(reader, lambda: reader.field_text("Passcode"), "the kitchen's passcode")
            choose_and_sync(study, passcode, screenshots)

            # 3. and 4. Both progress windows close; both documents hold everything; the study
            # shows Spare again.
            wait_sync_done(programs)
            start.wait_for(lambda: study.showing_account("Spare"), "the study showing Spare again")
            shows_everything(study)
            if screenshots:
                time.sleep(0.5)
                start.grab_screen(study.own, os.path.join(screenshots, "synced.png"), study.document_window())
            shows_everything(kitchen)

            # 5. File > Sync again: the study lists the kitchen as synced today.
            for program in programs:
                open_sync_window(program.own, program.pid, program.reader, program.name)
            today = datetime.date.today()
            synced = f"{KITCHEN} Last synced on {today.month}/{today.day}/{today:%y}."
            driving.wait_showing(study.reader, lambda: synced in device_rows(study.reader),
                                 f'the study listing "{synced}"')
            if device_rows(study.reader) != [synced]:
                start.fail(f"the study lists {device_rows(study.reader)}")

            # 6. Hostile peers try the kitchen, which stays as it was: its package byte for byte
            # while its Sync window waits, its data row for row once it ended refused syncs (each
            # File > Sync saves the document and the window's selection with it).
            raise_window(kitchen.own, kitchen.windows("^Sync$")[0])
            driving.wait_showing(reader, lambda: reader.field_text("Passcode"), "the kitchen's passcode")
            time.sleep(1.0)
            before = package_files(databases[KITCHEN])
            hostile_peers(tool, services, kitchen, ids[KITCHEN], databases[STUDY], scratch, after_proof=False)
            if package_files(databases[KITCHEN]) != before:
                start.fail("a hostile peer changed the kitchen's package")
            rows_before = package_rows(databases[KITCHEN])
            hostile_peers(tool, services, kitchen, ids[KITCHEN], databases[STUDY], scratch, after_proof=True)
            rows_after = package_rows(databases[KITCHEN])
            if rows_after != rows_before:
                changed = [table for table in rows_before if rows_before[table] != (rows_after or {}).get(table)]
                start.fail(f"a hostile peer past the passcode changed the kitchen's {changed}")

            # 7. The study syncs with the kitchen again, without a passcode.
            if choose_and_sync(study, None):
                start.fail("the study asked for a passcode for a paired document")
            wait_sync_done(programs)
            start.wait_for(lambda: study.showing_account("All Accounts"), "the study showing All Accounts again")

            # 8. Both quit.
            for program in programs:
                quit_program(program.own, program.process, program.name)
        finally:
            for program in programs:
                if program.process.poll() is None:
                    program.process.kill()
                    program.process.wait()
        check_packages(databases, ids)
    print("ok")


if __name__ == "__main__":
    main()
