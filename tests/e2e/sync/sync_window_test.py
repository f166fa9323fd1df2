#!/usr/bin/env python3
"""File > Sync between two running copies of the program on one virtual display, each with its own
home and data folders and its own first document, both finding each other through one shared
discovery folder, and each with a computer name of its own ("Study" and "Kitchen").

1. File > Sync in both: each Sync window lists the other, with "Never synced." and its picture
   (read over the accessibility bus), never itself, and shows a five-digit passcode.
2. In the study, the kitchen is chosen: the passcode sheet asks for the kitchen's passcode, five
   other digits are typed and Sync pressed. The study says it could not reach the kitchen and its
   document window comes back; the kitchen's Sync window stays, with a new passcode.
3. Escape in the kitchen: its document window comes back. Neither program listens any more.
4. After quitting, both documents hold what they held before: one account, no synced document.

Usage: sync_window_test.py <tallomir executable> [screenshot.png]
With a screenshot path, the screen is grabbed while the study's Sync window lists the kitchen.
Without a UTS namespace for each program's host name (unshare, as root) the test is skipped.
"""

import glob
import os
import sqlite3
import sys
import time

# The shared helpers live one folder up, beside the other end-to-end tests.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
import driving  # noqa: E402
from two_programs import (ProgramReader, can_name_hosts, click, click_node, close_whats_new,  # noqa: E402
                          launch, listening_ports, open_sync_window, program_environment, quit_program,
                          raise_window, windows_of)

SKIPPED = 77
NAMES = ("Study", "Kitchen")
ERRORS_TITLE = r"Tallomir encountered the following error\(s\):"
UNREACHABLE = "The other device could not be reached to sync."


def device_rows(reader):
    return [text for text in reader.texts("table cell") if text.startswith(NAMES)]


def main():
    if not can_name_hosts():
        print("SKIPPED: no UTS namespace can be made here (unshare --uts needs root), so both programs "
              "would publish under one computer name", file=sys.stderr)
        sys.exit(SKIPPED)
    run = driving.accessible_run("sync_window_test.py", "tallomir-sync-window-")
    with run as (program, screenshot, root, environment):
        services = os.path.join(root, "services")
        os.makedirs(services)
        processes, environments, readers, windows = {}, {}, {}, {}
        try:
            for name in NAMES:
                own = program_environment(os.path.join(root, name), environment, services)
                environments[name] = own
                processes[name] = launch(program, own, name)
                pid = processes[name].pid
                windows[name] = start.wait_for(lambda: windows_of(own, pid, f"^{start.WINDOW_TITLE}"),
                                               f"{name}'s window")[0]
                # The first account's sheet: Return takes the name it proposes.
                sheet = start.wait_for(lambda: windows_of(own, pid, f"^{start.ACCOUNT_SHEET_TITLE}$"),
                                       f"{name}'s account sheet")[0]
                time.sleep(1.0)  # the window fills itself once shown

                def sheet_answered():
                    # A first start shows What's New over the window, with the keys.
                    close_whats_new(own, pid)
                    shown = windows_of(own, pid, f"^{start.ACCOUNT_SHEET_TITLE}$")
                    if shown:
                        driving.keys(own, shown[0], "Return")
                        time.sleep(1.0)
                    return not shown

                start.wait_for(sheet_answered, f"{name}'s account sheet to close")
                readers[name] = ProgramReader(pid)
                time.sleep(1.0)
                # All Accounts is shown while the sync runs.
                raise_window(own, windows[name])
                click(own, readers[name], "All Accounts", None, f"{name}'s All Accounts row")
                start.wait_for(lambda: windows_of(own, pid, "All Accounts"), f"{name} showing All Accounts")

            # 1. File > Sync in both.
            for name in NAMES:
                open_sync_window(environments[name], processes[name].pid, readers[name], name)
            passcodes = {}
            for name, other in zip(NAMES, reversed(NAMES)):
                reader = readers[name]
                driving.wait_showing(reader, lambda: f"{other} Never synced." in device_rows(reader),
                                     f"{name} listing {other}")
                driving.wait_showing(reader, lambda: "Picture" in reader.texts("table cell"),
                                     f"{other}'s picture in {name}'s list")
                rows = device_rows(reader)
                if rows != [f"{other} Never synced."]:
                    start.fail(f"{name} lists {rows}")
                passcodes[name] = driving.wait_showing(reader, lambda: reader.field_text("Passcode"),
                                                       f"{name}'s passcode")
                if len(passcodes[name]) != 5 or not passcodes[name].isdigit():
                    start.fail(f"{name} shows the passcode {passcodes[name]!r}")
            if screenshot:
                study_window = windows_of(environments["Study"], processes["Study"].pid, "^Sync$")[0]
                raise_window(environments["Study"], study_window)
                time.sleep(1.0)
                start.grab_screen(environments["Study"], screenshot)

            # 2. The study picks the kitchen and types five other digits.
            study, kitchen = readers["Study"], readers["Kitchen"]
            own = environments["Study"]
            raise_window(own, windows_of(own, processes["Study"].pid, "^Sync$")[0])
            click(own, study, "Kitchen Never synced.", ("table cell",), "the kitchen's row")
            click(own, study, "Sync", ("push button",), "the Sync button")
            # The sheet's passcode field comes after the window's own.
            field = driving.wait_showing(study, lambda: study.showing("Passcode", ("text", "entry"))[1:],
                                         "the passcode sheet")[-1]
            wrong = "00000" if passcodes["Kitchen"] != "00000" else "11111"
            click_node(own, study, field)
            driving.typed(own, wrong)
            time.sleep(0.3)
            click_node(own, study, study.showing("Sync", ("push button",))[-1])
            error = start.wait_for(lambda: windows_of(own, processes["Study"].pid, f"^{ERRORS_TITLE}$"),
                                   "the study's error window")[0]
            start.wait_for(lambda: [text for text in study.error_texts() if UNREACHABLE in text],
                           "the study's error saying why")
            driving.keys(own, error, "Return")
            start.wait_for(lambda: windows_of(own, processes["Study"].pid, f"^{start.WINDOW_TITLE}"),
                           "the study's document window to come back")
            if windows_of(own, processes["Study"].pid, "^Sync$"):
                start.fail("the study's Sync window stayed")
            kitchen_environment = environments["Kitchen"]
            if not windows_of(kitchen_environment, processes["Kitchen"].pid, "^Sync$"):
                start.fail("the kitchen's Sync window went away")
            driving.wait_showing(kitchen, lambda: (kitchen.field_text("Passcode") or passcodes["Kitchen"])
                                 != passcodes["Kitchen"], "the kitchen's new passcode")

            # 3. Escape in the kitchen.
            sync_window = windows_of(kitchen_environment, processes["Kitchen"].pid, "^Sync$")[0]
            raise_window(kitchen_environment, sync_window)
            driving.keys(kitchen_environment, sync_window, "Escape")
            start.wait_for(lambda: not windows_of(kitchen_environment, processes["Kitchen"].pid, "^Sync$"),
                           "the kitchen's Sync window to close")
            start.wait_for(lambda: windows_of(kitchen_environment, processes["Kitchen"].pid,
                                              f"^{start.WINDOW_TITLE}"), "the kitchen's document window")
            for name in NAMES:
                start.wait_for(lambda: not listening_ports(processes[name].pid), f"{name} to stop listening")
            if os.listdir(services):
                start.fail(f"services still published: {os.listdir(services)}")

            for name in NAMES:
                quit_program(environments[name], processes[name], name)
        finally:
            for process in processes.values():
                if process.poll() is None:
                    process.kill()
                    process.wait()

        # 4. Both documents as before.
        for name in NAMES:
            databases = glob.glob(os.path.join(root, name, "data", "**", "Accounts.db"), recursive=True)
            if len(databases) != 1:
                start.fail(f"{name} has the databases {databases}")
            connection = sqlite3.connect(databases[0])
            try:
                if connection.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                    start.fail(f"{name}'s database is damaged")
                accounts = connection.execute("SELECT count(*) FROM accounts").fetchone()[0]
                synced = connection.execute("SELECT count(*) FROM synceddocuments").fetchone()[0]
            finally:
                connection.close()
            if (accounts, synced) != (1, 0):
                start.fail(f"{name} holds {accounts} accounts and {synced} synced documents")
    print("sync window: both lists, a refused passcode and the windows coming back as expected")


if __name__ == "__main__":
    main()

