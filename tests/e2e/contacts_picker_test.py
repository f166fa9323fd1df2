#!/usr/bin/env python3
"""Shows the contacts picker's own window on a virtual display of its own, over a vCard file of two
people in its contacts folder. The list shows both under their letter headings and counts them; the
user types "smi" into the search field, which leaves Smith alone under "S" and counts one; a click
on Smith's address selects the row, and the picker announces Smith with that address.

Usage: contacts_picker_test.py <contacts_picker_window executable> [screenshot.png]
With a screenshot path, the window is grabbed after the search.
"""

import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_test as start  # noqa: E402
from driving import ScreenReader, click, type_into, wait_showing  # noqa: E402
import driving  # noqa: E402

CARDS = (b"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:smith\r\nN:Smith;Al;;;\r\n"
         b"ADR;TYPE=HOME:;;7 Oak Ave;Springfield;IL;62701;\r\nEND:VCARD\r\n"
         b"BEGIN:VCARD\r\nVERSION:2.1\r\nN:Jones;Bo\r\nADR;HOME:;;9 Elm St;Shelbyville;;;\r\nEND:VCARD\r\n")


def main():
    run = driving.accessible_run("contacts_picker_test.py", "tallomir-contacts-")
    with run as (program, screenshot, root, environment):
        cards = os.path.join(root, "cards")
        os.makedirs(cards)
        with open(os.path.join(cards, "people.vcf"), "wb") as file:
            file.write(CARDS)
        picker = subprocess.Popen([program, cards], env=environment, stdout=subprocess.PIPE, text=True)
        try:
            reader = ScreenReader()
            window = start.wait_for(lambda: start.visible_window(environment, "Contacts"), "the Contacts window")
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment, check=False)
            # The count is a label that reads as its text.
            wait_showing(reader, lambda: reader.find("2 names/addresses"), "the count of both people")
            for shown in ("Al Smith", "Bo Jones", "S", "J"):
                wait_showing(reader, lambda: reader.find(shown), f'the row "{shown}"')

            type_into(environment, reader, "Search Contacts", "smi")
            wait_showing(reader, lambda: reader.find("1 name/address"), "the count of one match")
            wait_showing(reader, lambda: reader.find("Bo Jones") is None, "Jones to leave the list")
            wait_showing(reader, lambda: reader.find("Al Smith"), "Smith's row")
            if screenshot:
                start.grab_screen(environment, screenshot, window)

            click(environment, reader, "7 Oak Ave\nSpringfield IL 62701", what="Smith's address")
            ready, _, _ = select.select([picker.stdout], [], [], start.WAIT_SECONDS)
            line = picker.stdout.readline().strip() if ready else "nothing"

            if line != "selected Al Smith|7 Oak Ave/Springfield IL 62701":
                start.fail(f"the picker announced {line!r}")
        finally:
            picker.terminate()
            picker.wait(timeout=10)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
