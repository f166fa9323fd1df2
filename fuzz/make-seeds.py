#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Seeds are small valid inputs (and a few near misses) from which the fuzzer starts; the replay tests
run each of them once. Running this again rewrites the files it makes and leaves others alone.

Usage: make-seeds.py [corpus folder]   (default: the corpus folder beside this script)
"""

import datetime
import io
import os
import plistlib
import sqlite3
import struct
import sys
import tempfile
import warnings
import zipfile

CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as file:
        file.write(data)


def parts(*texts):
    """Texts joined by NUL bytes, as the targets that take several texts cut them."""
    return b"\0".join(text.encode("utf-8") if isinstance(text, str) else text for text in texts)


# Property lists: every value kind, in both forms.
VALUES = {
    "name": "Checking ünïcode ✓",
    "count": 42,
    "negative": -7,
    "large": 2**62,
    "rate": 1.0825,
    "open": True,
    "closed": False,
    "bytes": b"\x00\x01\xfe\xff",
    "when": datetime.datetime(2024, 2, 29, 13, 45, 30),
    "list": [1, "two", 3.5, [], {}],
    "nested": {"inner": {"deeper": ["a", b"b", False]}},
}


def property_lists():
    write("property_list", "all-kinds.xml", plistlib.dumps(VALUES, fmt=plistlib.FMT_XML))
    write("property_list", "all-kinds.bplist", plistlib.dumps(VALUES, fmt=plistlib.FMT_BINARY))
    write("property_list", "array.xml", plistlib.dumps(["a", 1, 2.5], fmt=plistlib.FMT_XML))
    write("property_list", "string.bplist", plistlib.dumps("text", fmt=plistlib.FMT_BINARY))
    write("property_list", "uid.bplist", plistlib.dumps({"root": plistlib.UID(1)}, fmt=plistlib.FMT_BINARY))
    write("property_list", "empty-dictionary.xml", plistlib.dumps({}, fmt=plistlib.FMT_XML))


# Keyed archives: the layout the archiver writes, with UIDs into "$objects".
def archive(objects, root=1):
    return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000,
                           "$top": {"root": plistlib.UID(root)}, "$objects": ["$null"] + objects},
                          fmt=plistlib.FMT_BINARY)


def class_entry(name, chain):
    return {"$classname": name, "$classes": chain}


def keyed_archives():
    UID = plistlib.UID
    dictionary = class_entry("NSDictionary", ["NSDictionary", "NSObject"])
    array = class_entry("NSArray", ["NSArray", "NSObject"])
    date = class_entry("NSDate", ["NSDate", "NSObject"])
    write("keyed_archive", "string-root", archive(["plain text"]))
    write("keyed_archive", "dictionary", archive([
        {"NS.keys": [UID(2), UID(3)], "NS.objects": [UID(4), UID(5)], "$class": UID(6)},
        "amount", "note", 12.5, "lunch", dictionary]))
    write("keyed_archive", "nested", archive([
        {"NS.objects": [UID(2), UID(3), UID(4)], "$class": UID(5)},
        {"NS.keys": [UID(6)], "NS.objects": [UID(7)], "$class": UID(8)},
        {"NS.time": 730000000.5, "$class": UID(9)},
        b"\x01\x02\x03", array, "flag", True, dictionary, date]))
    write("keyed_archive", "mutable-string", archive([
        {"NS.string": "mutable", "$class": UID(2)},
        class_entry("NSMutableString", ["NSMutableString", "NSString", "NSObject"])]))
    # Near misses: a class outside the value classes, and an array that contains itself.
    write("keyed_archive", "foreign-class", archive([
        {"NS.relative": "file:///", "$class": UID(2)}, class_entry("NSURL", ["NSURL", "NSObject"])]))
    write("keyed_archive", "self-reference", archive([{"NS.objects": [UID(1)], "$class": UID(2)}, array]))


# Preferences files: an old one that every migration step changes, and a current one with every kind
# of value, the keyed archives of the row colours and the print settings among them.
def preferences():
    UID = plistlib.UID
    dictionary = class_entry("NSDictionary", ["NSDictionary", "NSObject"])
    array = class_entry("NSArray", ["NSArray", "NSObject"])
    write("preferences", "version-1.xml", plistlib.dumps({
        "debitColor_Red": 0.5, "debitColor_Green": 0.25, "debitColor_Blue": 0.0, "debitColor_Alpha": 1.0,
        "accountPreferences": [{"tables": [{"selectedFilterDictionary": {"a": 1}, "width": 5}]}],
        "allAccountsPreferences": {"tables": []}, "selectedAccountNumber": 3,
        "liveUpdatingFilters": True, "showAllItemsInEntryDetailMenus": False, "version": 1,
    }, fmt=plistlib.FMT_XML))
    write("preferences", "current.bplist", plistlib.dumps({
        "version": 7, "uniqueID": "11111111-2222-3333-4444-555555555555", "backupInterval": 14,
        "debitsColor": "0.50000,0.25000,0.00000,1.00000", "futureEntriesAlpha": 0.75,
        "entryFont": "DejaVu Sans", "entryFontSize": 14, "scheduleLookAhead": 80, "scheduleLookAheadType": 1,
        "entrySplitSectionSize": "{400, 100}", "QIFExportAccount": -5, "QIFImportEncoding": 30,
        "preferencesCategoriesColumnWidths": {"category": 300}, "accountsFileLocation": "~/Documents",
        "lastAccountsFileBookmark": b"bookmark", "listHighlightStyle": 81,
        "alternatingRowColors": archive([{"NS.objects": [UID(2), UID(3)], "$class": UID(4)},
                                         "1,1,1,1", "0.9,0.9,0.9,1", array]),
        "printInfo": archive([{"NS.keys": [UID(2)], "NS.objects": [UID(3)], "$class": UID(4)},
                              "paperName", "iso-a4", dictionary]),
    }, fmt=plistlib.FMT_BINARY))
    write("preferences", "wrong-types.xml", plistlib.dumps({
        "version": "7", "backupInterval": "x", "debitsColor": 1, "entryFontSize": 500,
        "scheduleLookAhead": -3, "printInfo": b"not an archive", "alternatingRowColors": "text",
    }, fmt=plistlib.FMT_XML))


def keyed_archive_of(root):
    """A keyed archive of plain property-list values, laid out as the platform's archiver does."""
    UID = plistlib.UID
    objects = ["$null"]
    classes = {}

    def class_uid(name, chain):
        if name not in classes:
            objects.append(class_entry(name, chain))
            classes[name] = UID(len(objects) - 1)
        return classes[name]

    def add(value):
        if isinstance(value, dict):
            at = len(objects)
            objects.append(None)
            keys = [add(key) for key in value]
            values = [add(item) for item in value.values()]
            objects[at] = {"NS.keys": keys, "NS.objects": values,
                           "$class": class_uid("NSDictionary", ["NSDictionary", "NSObject"])}
            return UID(at)
        if isinstance(value, list):
            at = len(objects)
            objects.append(None)
            items = [add(item) for item in value]
            objects[at] = {"NS.objects": items, "$class": class_uid("NSArray", ["NSArray", "NSObject"])}
            return UID(at)
        objects.append(value)
        return UID(len(objects) - 1)

    top = add(root)
    return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": top},
                           "$objects": objects}, fmt=plistlib.FMT_BINARY)


# The two settings blobs of a document: an account's preferences (with its tables and columns) and
# the print settings; then the same keys holding numbers that no integer or date holds.
def preference_blobs():
    column = {"identifier": "date", "width": 90, "show": True, "lastIndex": 0}
    table = {"identifier": "entry", "sortDescending": False, "selectedColumn": "date", "selectedRow": 3,
             "selectedEntryIndex": 12, "columns": [column, dict(column, identifier="amount", width=-1)],
             "selectedIdees": [struct.pack("<ii", 3, 41)]}
    account = {"account": struct.pack("<ii", 3, 7), "displayExpanded": True, "lastEntryDate": 20240131,
               "lastCheckNumber": 1042, "checkPrintingStartingCheckNumber": 100,
               "scheduleReminderIntervalStyle": 10, "scheduleReminderLastReminderDate": 729000000.5,
               "tables": [table, {"identifier": "reconcile", "selectedRow": 0, "columns": []}, {"columns": 5}]}
    write("preference_blobs", "account.archive", keyed_archive_of(account))
    write("preference_blobs", "all-accounts.archive", keyed_archive_of(
        {"account": b"\0" * 8, "tables": [dict(table, identifier="allAccounts")]}))
    nan, infinity = float("nan"), float("inf")
    write("preference_blobs", "numbers-out-of-range.archive", keyed_archive_of(
        dict(account, lastEntryDate=nan, lastCheckNumber=1e300, checkPrintingStartingCheckNumber=-infinity,
             scheduleReminderIntervalStyle=2**63, scheduleReminderLastReminderDate=infinity,
             tables=[dict(table, selectedRow=-1e300, selectedEntryIndex=nan)])))
    write("preference_blobs", "wrong-kinds.archive", keyed_archive_of(
        {"account": 5, "tables": "none", "lastEntryDate": "today", "lastCheckNumber": [1],
         "scheduleReminderLastReminderDate": "later"}))
    write("preference_blobs", "print-info.archive", keyed_archive_of(
        {"paperName": "na-letter", "paperWidth": 612.0, "paperHeight": 792.0, "orientation": 1,
         "topMargin": 90.0, "bottomMargin": 90.0, "leftMargin": 72.0, "rightMargin": 72.0,
         "scalingFactor": 0.75, "printerName": "Office"}))
    write("preference_blobs", "print-info-out-of-range.archive", keyed_archive_of(
        {"paperName": "", "paperWidth": nan, "paperHeight": -infinity, "orientation": 1e300,
         "scalingFactor": 0.0, "topMargin": -1e308}))


def xml_dictionaries():
    write("xml_dictionary", "statement.xml", (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE>"
        "<SEVERITY>INFO</SEVERITY></STATUS></SONRS></SIGNONMSGSRSV1><BANKTRANLIST>"
        "<STMTTRN><TRNAMT>-12.50</TRNAMT><NAME>Café</NAME></STMTTRN>"
        "<STMTTRN><TRNAMT>100.00</TRNAMT><NAME>Salary</NAME></STMTTRN></BANKTRANLIST></OFX>\n"))
    write("xml_dictionary", "mixed.xml",
          "<a x=\"1\" xmlns:n=\"urn:n\"><n:b>text <i>inner</i> more</n:b><c/><![CDATA[raw]]><!-- note --></a>")
    write("xml_dictionary", "doctype.xml",
          "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"expanded\">]><a>&e;</a>")
    write("xml_dictionary", "entities.xml", "<a>&lt;&amp;&#x263A;&#65;</a>")


def delimited_texts():
    write("delimited_text", "comma.csv", ",Date,Payee,Amount\n01/02/2024,\"Smith, J.\",-12.50\r\n"
                                          "01/03/2024,\"Says \"\"hi\"\"\",100\n")
    write("delimited_text", "tab.tsv", "\tname\tamount\nfirst line\t1\n\n\"two\nlines\"\t2\n")
    write("delimited_text", "typographic.csv", ",\u201cquoted, field\u201d,plain\r\r\n")
    write("delimited_text", "unterminated.csv", ";a;\"never closed\n;b")


def arithmetic():
    for name, text in {
        "product": "=12.50*3",
        "round": "=round(19.99*1.08)",
        "math": "=Math.max(1, 2, 3) + sqrt(2) * PI",
        "signs": "=(1+2)*-3%2 - +4",
        "infinity": "=1/0",
        "nan": "=NaN + Infinity",
        "exponent": "=1e308*10 + 0.1e-5",
        "plain": "  -3.25 ",
        "refused": "=alert(1)",
    }.items():
        write("arithmetic", name, text)


def lenient_numbers():
    for name, text in {
        "leading": parts("  -123abc", ","),
        "exponent": parts("1.5e3", ","),
        "overflow": parts("99999999999999999999", ","),
        "list": parts("1, 2,-3,x", ","),
        "doubles": parts("0.5;.25;-1e-3", ";"),
    }.items():
        write("lenient_numbers", name, text)


def identifiers_versions():
    for name, text in {
        "identifier": parts("12-345", "1.2.3"),
        "encoded": parts("F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6-42", "2.0"),
        "beta": parts("2.0b1", "2.0"),
        "order": parts("10.10", "10.9"),
        "kernel": parts("6.1.0-13-amd64", "6.1"),
        "trailing-zeros": parts("2.0.0", "2"),
        "data": parts(b"\x0c\x00\x00\x00\x59\x01\x00\x00", "1..2"),
    }.items():
        write("identifiers_versions", name, text)


def amount_fields():
    # Settings, symbol, thousands separator, decimal separator, field text, typed text.
    for name, fields in {
        "dollars": ("\x01", "$", ",", ".", "$1,234.50", "7"),
        "euros-after": ("\x02\x05", "€", ".", ",", "1.234,50 €", ","),
        "francs": ("\x03\x01\x02", "CHF", "'", ".", "CHF 12'000.05", "-"),
        "negative-only": ("\x05", "$", ",", ".", "-(1,234.56)", "9"),
        "positive-only": ("\x09", "$", ",", ".", "-5", "00"),
        "arithmetic": ("\x01", "$", ",", ".", "=12.5*2", "3"),
        "no-separators": ("\x03", "¥", "", "", "1234", "5"),
        "same-separators": ("\x02\x02\x01", "kr", ",", ",", "1,5", "1"),
    }.items():
        write("amount_field", name, parts(*fields))


ENTRY = {
    "date": 20240131, "idee": struct.pack("<ii", 3, 1001), "checkNumber": 1042, "entryFlags": 0x1 | 0x10 | 0x100,
    "type": struct.pack("<ii", 0, 2), "category": struct.pack("<ii", 0, 17), "amount": -45.67,
    "description": "Groceries", "toFrom": "Corner Market", "notes": "weekly",
    "checkAddress": struct.pack("<ii", 2147483647, 5), "linkedExchangedAmount": 0.0,
    "modifiedDate": 728000000.0, "userModifiedDate": 728000000.0, "createdDate": 727000000.0,
}


def entry_dictionaries():
    write("entry_dictionary", "plain.xml", plistlib.dumps(ENTRY, fmt=plistlib.FMT_XML))
    linked = dict(ENTRY, entryFlags=0x2 | 0x4, linkedEntry=struct.pack("<ii", 3, 77),
                  linkedAccount=struct.pack("<ii", 3, 5), linkedExchangedAmount=-40.1)
    write("entry_dictionary", "linked.bplist", plistlib.dumps(linked, fmt=plistlib.FMT_BINARY))
    split = dict(ENTRY, entryFlags=0x1 | 0x200, splitLineItems=[
        {"category": struct.pack("<ii", 0, 17), "toFrom": "", "description": "food", "amount": -30.0,
         "exchangedAmount": 0.0},
        {"category": struct.pack("<ii", 0, 18), "toFrom": "x", "description": "soap", "amount": -15.67},
        "not a line"])
    write("entry_dictionary", "split.xml", plistlib.dumps(split, fmt=plistlib.FMT_XML))
    imported = dict(ENTRY, importIdentificationData={
        "importIdentificationDataVersion": 1, "importIdentificationDataImportedDate": 729000000.0,
        "importIdentificationDataOriginalDate": 20240130, "importIdentificationDataOriginalAmount": -45.67,
        "importIdentificationDataOriginalDataHash": b"\x12" * 20})
    write("entry_dictionary", "imported.bplist", plistlib.dumps(imported, fmt=plistlib.FMT_BINARY))
    write("entry_dictionary", "wrong-kinds.xml", plistlib.dumps(
        {"date": "today", "idee": 5, "amount": "12", "description": b"x", "splitLineItems": {"a": 1}},
        fmt=plistlib.FMT_XML))


def schedule_dictionaries():
    rule = {"repeatIntervalType": 22, "repeatInterval": 2, "customIntervalType": 0,
            "customIntervalQualifier": 0x8001, "customIntervalData": 0x22, "repeatUntilType": 2,
            "repeatUntil": 12, "alternateDayStyle": 0}
    committed = [
        {"entry": struct.pack("<ii", 3, 80), "linkedEntry": struct.pack("<ii", 2147483647, 9),
         "committedDate": 20240331},
        {"entry": struct.pack("<ii", 3, 79), "linkedEntry": struct.pack("<ii", 2147483647, 8),
         "committedDate": 20240131},
        {"committedDate": 20240131}, {"entry": b"short"}, "not a record"]
    write("schedule_dictionary", "custom.xml",
          plistlib.dumps(dict(ENTRY, entryFlags=0x1 | 0x4000 | 0x2000 | 0x80, committedEntries=committed,
                              **rule), fmt=plistlib.FMT_XML))
    write("schedule_dictionary", "entry-keys-only.bplist", plistlib.dumps(ENTRY, fmt=plistlib.FMT_BINARY))
    write("schedule_dictionary", "wrong-kinds.xml", plistlib.dumps(
        dict(ENTRY, repeatIntervalType="monthly", repeatInterval=2.75, repeatUntil=[1], alternateDayStyle=True,
             committedEntries={"entry": 1}), fmt=plistlib.FMT_XML))


def account_dictionaries():
    old_entry = {"number": 3, "isDebit": True, "isCheck": False, "date": 1047729600, "amount": 12.345,
                 "split": {"descriptions": ["Food", ""], "toFrom": ["", "Shop"], "amounts": [10.004, 2.341]}}
    transfer = {"number": 3, "entryFlags": 0x4C, "transferEntry": struct.pack("<ii", 3, 8),
                "transferAccount": struct.pack("<ii", 3, 2)}
    schedule = {"date": 1047729600, "repeatUntilType": 3, "repeatUntil": 1050000000,
                "committedDates": [1047729600], "usePrecedingFriday": True, "repeatIntervalType": 23}
    write("account_dictionary", "version-1.xml", plistlib.dumps(
        {"version": 1, "name": "Checking", "startingBalance": 10.555, "entries": [old_entry, transfer],
         "schedules": [schedule], "accountSummaries": [{"startDate": 1047729600, "endDate": 1050000000}],
         "preference_Descriptions_Style": 2}, fmt=plistlib.FMT_XML))
    write("account_dictionary", "current.bplist", plistlib.dumps(
        {"version": 28, "name": "Savings", "idee": struct.pack("<ii", 3, 7), "hidden": True,
         "entries": [ENTRY], "types": [{"name": "ATM"}], "currency": {"code": "EUR"},
         "textImportDataLayout": "3,1,2", "smartFoldersOrder": "3-2,3-1", "password": b"\0" * 20},
        fmt=plistlib.FMT_BINARY))
    write("account_dictionary", "wrong-kinds.xml", plistlib.dumps(
        {"version": 8, "name": 5, "entries": "none", "schedules": [{"repeatIntervalType": 22, "date": 20031399}],
         "currency": "USD", "types": [1], "balance": "many", "textImportDataLayout": 7}, fmt=plistlib.FMT_XML))


# Accounts files of earlier versions: accounts that transfer to each other, categories with children,
# a schedule, summaries and smart folders; the first generation's form; values of the wrong kind;
# and categories deeper than a document keeps.
def legacy_entry(number, **more):
    return dict({"number": number, "date": 20240105, "checkNumber": 0, "amount": -10.0, "toFrom": "Shop",
                 "description": "entry %d" % number}, **more)


def legacy_accounts_files():
    types = [{"number": 1, "name": "ATM"}, {"number": 2, "name": "Deposit", "isDeposit": True}]
    lines = [{"category": 3, "amount": -4.0, "description": "food"}, {"category": 9, "amount": -6.0}]
    schedule = dict(legacy_entry(9, entryFlags=5, linkedAccount=2, linkedEntry=7), repeatIntervalType=4,
                    repeatInterval=1, repeatUntilType=1, committedDates=[20231201, 20240101])
    checking = {"version": 9, "number": 1, "name": "Checking", "startingBalance": 100.0, "password": "",
                "types": types, "defaultDebitType": 1, "defaultDepositType": 2, "lastToAccount": 2,
                "entryFilterData": [1, 2], "reconcileFilterData": 3,
                "entries": [legacy_entry(1, entryFlags=1, cleared=True, type=1, category=2),
                            legacy_entry(2, entryFlags=1, cleared=True, type=-1, splitLineItems=lines),
                            legacy_entry(3, entryFlags=5, linkedEntry=1, linkedAccount=2)],
                "schedules": [schedule],
                "folders": [{"name": "Archive", "entries": [legacy_entry(10, entryFlags=1, linkedEntry=1,
                                                                          linkedAccount=2)]}, {"name": "Empty"}],
                "accountSummaries": [{"name": "Mine", "filterData": [2], "groupEntryDetailsByAccount": False}],
                "smartFolders": [{"name": "Small", "conditionGroups": [{"conditions": [{"data": 5}]}]}]}
    savings = {"version": 9, "number": 2, "name": "Savings", "password": "secret",
               "entries": [legacy_entry(1, entryFlags=6, linkedEntry=3, linkedAccount=1, amount=10.0)]}
    document = {"accounts": [checking, savings],
                "categories": [{"number": 1, "name": "Auto", "children": [{"number": 2, "name": "Fuel"}]},
                               {"number": 3, "name": "Food"}],
                "accountSummaries": [{"name": "All", "filterData": "1,2"}, {"name": "Other"}],
                "selectedAccountSummary": 1,
                "smartFolders": [{"name": "Big", "conditionGroups": [{"conditions": [{"data": [100, 200]}]}]}],
                "currencies": [{"code": "USD", "rate": 1.0}, {"code": "EUR", "rate": 0.9}],
                "currency": {"code": "EUR"}, "password": "open sesame",
                "allAccountsFilter": {"allAccountsFilterData": 4, "allAccountsFilterType": 2}}
    write("legacy_accounts_file", "two-accounts.xml", plistlib.dumps(document, fmt=plistlib.FMT_XML))
    write("legacy_accounts_file", "two-accounts.bplist", plistlib.dumps(document, fmt=plistlib.FMT_BINARY))
    first = {"version": 3, "number": 1, "name": "Checking", "startingBalance": 10.555,
             "entries": [{"number": 1, "isDebit": True, "date": 1047729600, "amount": 12.345},
                         {"number": 2, "entryFlags": 0x4C, "transferEntry": 1, "transferAccount": 2}],
             "accountSummaries": [{"startDate": 1047729600}]}
    write("legacy_accounts_file", "first-generation.xml", plistlib.dumps(
        {"accounts": [first, dict(first, number=2, name="Savings")]}, fmt=plistlib.FMT_XML))
    write("legacy_accounts_file", "wrong-kinds.xml", plistlib.dumps({
        "accounts": [[1], {"version": "9", "number": 2**40, "types": {"a": 1}, "defaultDebitType": [1],
                           "entries": [legacy_entry(1, type={"n": 1}, category=2**33, entryFlags={},
                                                    linkedEntry=b"\0\0\0\0\1\0\0\0", splitLineItems=[1])],
                           "folders": {"name": "x"}, "schedules": [{"committedDates": "x"}], "password": 5}],
        "categories": {"number": 1}, "currencies": [5], "currency": "USD", "selectedAccountSummary": "1",
        "smartFolders": [{"conditionGroups": {"conditions": 1}}], "password": b"raw"}, fmt=plistlib.FMT_XML))
    deep = {"number": 0, "name": "level 0"}
    for level in range(1, 120):
        deep = {"number": level, "name": "level %d" % level, "children": [deep]}
    write("legacy_accounts_file", "deep-categories.bplist", plistlib.dumps(
        {"accounts": [legacy_entry(1)], "categories": [deep]}, fmt=plistlib.FMT_BINARY))


def zip_bytes(entries):
    """A zip archive of (ZipInfo or name, data) pairs; a plain name gets a fixed date, so that the
    seeds come out the same every time."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive, warnings.catch_warnings():
        warnings.simplefilter("ignore")  # duplicate names are wanted in one seed
        for info, data in entries:
            if isinstance(info, str):
                info = zipfile.ZipInfo(info, date_time=(2024, 1, 31, 12, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return buffer.getvalue()


def unix_entry(name, mode, compress=zipfile.ZIP_STORED):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 31, 12, 0, 0))
    info.create_system = 3
    info.external_attr = mode << 16
    info.compress_type = compress
    return info


def declared_size(data, size):
    """The archive with every entry's uncompressed size, local and central, declared as `size`."""
    data = bytearray(data)
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = data.find(signature)
        while at >= 0:
            data[at + offset:at + offset + 4] = struct.pack("<I", size)
            at = data.find(signature, at + 4)
    return bytes(data)


def zip_archives():
    write("zip_extraction", "backup.zip", zip_bytes([
        (unix_entry("Backup/", 0o040755), b""),
        (unix_entry("Backup/Accounts.db", 0o100644, zipfile.ZIP_DEFLATED), b"SQLite format 3\0" + b"\0" * 200),
        (unix_entry("Backup/Info.plist", 0o100600), plistlib.dumps({"version": 1})),
        ("plain.txt", b"no unix attributes"),
    ]))
    write("zip_extraction", "empty.zip", zip_bytes([]))
    write("zip_extraction", "dot-dot.zip", zip_bytes([("../escaped.txt", b"outside"),
                                                      ("a/../../escaped.txt", b"outside")]))
    write("zip_extraction", "absolute.zip", zip_bytes([("/tmp/tallomir-absolute.txt", b"outside")]))
    write("zip_extraction", "symlink.zip", zip_bytes([
        (unix_entry("link", 0o120777), b"/etc"), (unix_entry("link/passwd", 0o100644), b"through the link")]))
    write("zip_extraction", "device.zip", zip_bytes([
        (unix_entry("null", 0o020666), b""), (unix_entry("fifo", 0o010644), b"")]))
    write("zip_extraction", "duplicate.zip", zip_bytes([("same.txt", b"first"), ("same.txt", b"second")]))
    write("zip_extraction", "odd-names.zip", zip_bytes([("a/./b.txt", b"dot"), ("back\\slash.txt", b"x"),
                                                        ("folder-without-mode/", b"")]))
    write("zip_extraction", "huge-declared-size.zip",
          declared_size(zip_bytes([(unix_entry("big.bin", 0o100644), b"small")]), 0xFFFFFFF0))
    write("zip_extraction", "huge-total.zip", declared_size(zip_bytes(
        [(unix_entry("part%d.bin" % i, 0o100644), b"small") for i in range(5)]), 0xFFFFFFF0))


# Automatic backups to restore: the input's first byte says what the backup is ("Z": the rest is a
# zip archive; "P": a package folder, "L": a package that is a link to a folder elsewhere, both laid
# out by the items that follow; "T": a package that is a link to a named target; "F": a pipe), each
# item a kind byte, a name and a content, the two with their lengths (fuzz_backup_restore.cpp).
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Accounts.sql")
BACKUP = "Accounts_7_20_2026_1.0.tlaccounts"


def item(kind, name, content=b""):
    name = name.encode("utf-8") if isinstance(name, str) else name
    content = content.encode("utf-8") if isinstance(content, str) else content
    return kind.encode("ascii") + bytes([len(name)]) + name + struct.pack(">H", len(content)) + content


def usable_database(data_version=28, account="Backup"):
    """A database of the program's layout holding one account, as a backup holds it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Accounts.db")
        connection = sqlite3.connect(path)
        with open(SCHEMA, encoding="utf-8") as schema:
            connection.executescript(schema.read())
        connection.execute("UPDATE general SET appVersion='1.0', documentID=?, dataVersion=?",
                           ("3C9A5E71-4B2D-4F8E-A6C0-1D7B9E2F5A83", data_version))
        connection.execute("INSERT INTO accounts (name,creator,number,version,currency,hidden) "
                           "VALUES (?,0,10001,28,'USD',0)", (account,))
        connection.commit()
        connection.close()
        with open(path, "rb") as file:
            return file.read()


def central_directory_cut(data, keep):
    """The archive with its central directory cut to `keep` bytes, the end record still claiming
    the whole of it."""
    start = data.find(b"PK\x01\x02")
    end = data.rfind(b"PK\x05\x06")
    return data[:start + keep] + data[end:]


def backup_restores():
    usable = usable_database()
    folder = unix_entry(BACKUP + "/", 0o040755)
    database = unix_entry(BACKUP + "/Accounts.db", 0o100644, zipfile.ZIP_DEFLATED)
    valid = zip_bytes([(folder, b""), (database, usable)])
    write("backup_restore", "zip-valid-backup", b"Z" + valid)
    write("backup_restore", "zip-database-without-package", b"Z" + zip_bytes([("Accounts.db", usable)]))
    write("backup_restore", "zip-older-version", b"Z" + zip_bytes([(folder, b""), (
        database, usable_database(27, "Older"))]))
    write("backup_restore", "zip-newer-version", b"Z" + zip_bytes([(folder, b""), (
        database, usable_database(29, "Newer"))]))
    write("backup_restore", "zip-dot-dot", b"Z" + zip_bytes([
        ("../Accounts.db", usable), (BACKUP + "/../../Accounts.db", usable), ("/Accounts.db", usable)]))
    write("backup_restore", "zip-database-link", b"Z" + zip_bytes([
        (folder, b""), (unix_entry(BACKUP + "/Accounts.db", 0o120777), b"../../../../Outside/Outside.db")]))
    write("backup_restore", "zip-database-pipe", b"Z" + zip_bytes([
        (folder, b""), (unix_entry(BACKUP + "/Accounts.db", 0o010644), b"")]))
    write("backup_restore", "zip-journal-beside", b"Z" + zip_bytes([
        (folder, b""), (database, usable), (unix_entry(BACKUP + "/Accounts.db-journal", 0o100644),
                                            b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + b"\0" * 504)]))
    # Highly compressible: the database followed by zeros, which deflate a thousandfold; the bomb
    # claims a member of nearly 4 GB. Each is kept small enough that the fuzzer still runs quickly.
    def padded(size):
        return zip_bytes([(folder, b""), (database, usable + b"\0" * (size - len(usable)))])
    write("backup_restore", "zip-highly-compressible", b"Z" + padded(8 * 2**20))
    write("backup_restore", "zip-bomb", b"Z" + declared_size(padded(16 * 2**20), 0xFFFFFFF0))
    write("backup_restore", "zip-central-directory-truncated", b"Z" + valid[:-30])
    write("backup_restore", "zip-central-directory-cut", b"Z" + central_directory_cut(valid, 40))
    counted = bytearray(valid)
    end = counted.rfind(b"PK\x05\x06")
    counted[end + 8:end + 12] = struct.pack("<HH", 7, 7)
    write("backup_restore", "zip-central-directory-miscounted", b"Z" + bytes(counted))

    write("backup_restore", "package-valid-backup", b"P" + item("v", "Accounts.db", b"\0\0\0"))
    write("backup_restore", "package-damaged-database",
          b"P" + item("v", "Accounts.db", b"\0\x10\x00" + b"\xff" * 64))
    write("backup_restore", "package-database-in-other-case", b"P" + item("v", "ACCOUNTS.DB", b"\0\0\0"))
    write("backup_restore", "package-database-is-folder", b"P" + item("d", "Accounts.db"))
    write("backup_restore", "package-database-is-pipe", b"P" + item("p", "Accounts.db"))
    write("backup_restore", "package-database-hard-link", b"P" + item("h", "Accounts.db", "@outside"))
    for name, target in {"outside": "@outside", "own-database": "@database", "working": "@working",
                         "missing": "@missing"}.items():
        write("backup_restore", "package-database-link-to-" + name, b"P" + item("l", "Accounts.db", target))
    write("backup_restore", "package-database-link-within",
          b"P" + item("v", "real.db", b"\0\0\0") + item("l", "Accounts.db", "real.db"))
    write("backup_restore", "package-database-through-linked-folder",
          b"P" + item("l", "sub", "@outside-folder") + item("l", "Accounts.db", "sub/Outside.db"))
    for companion in ("journal", "wal", "shm"):
        write("backup_restore", "package-%s-link-to-outside" % companion,
              b"P" + item("v", "Accounts.db", b"\0\0\0") + item("l", "Accounts.db-" + companion, "@outside"))
    write("backup_restore", "package-journal-pipe",
          b"P" + item("v", "Accounts.db", b"\0\0\0") + item("p", "Accounts.db-journal"))
    write("backup_restore", "package-link-to-folder-elsewhere", b"L" + item("v", "Accounts.db", b"\0\0\0"))
    write("backup_restore", "package-link-to-document", b"T@document")
    write("backup_restore", "package-link-to-outside-folder", b"T@outside-folder")
    write("backup_restore", "package-link-to-outside-database", b"T@outside")
    write("backup_restore", "package-pipe", b"F")


# QIF files: those other programs wrote (copied from the shared fixtures, their notices in
# corpus/qif_import-NOTICE.md), and made ones that stress the structure.
QIF_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "fixtures", "import")


def qif_imports():
    if os.path.isdir(QIF_FIXTURES):
        for name in sorted(os.listdir(QIF_FIXTURES)):
            if name.endswith(".qif"):
                with open(os.path.join(QIF_FIXTURES, name), "rb") as file:
                    write("qif_import", name, file.read())
    write("qif_import", "autoswitch.qif",
          "!Option:AutoSwitch\n!Account\nNHidden\nTBank\n^\n!Clear:AutoSwitch\n"
          "!Account\nNShown\nTBank\n^\n!Type:Bank\nD1/2/20\nT-1.00\n^\n"
          "!Option:AutoSwitch\n!Account\nNNever closed\n^\n")
    write("qif_import", "deep-accounts.qif", "".join(
        "!Account\nNAccount %d\nTBank\n^\n!Type:%s\nD%d/1/20\nT-%d.50\nLCat %d:Sub\n^\n"
        % (i % 50, ("Bank", "Cash", "Invst", "CCard")[i % 4], i % 12 + 1, i, i % 7) for i in range(400)))
    write("qif_import", "long-line.qif", "!Type:Bank\nD1/2/20\nP" + "x" * 200000 + "\nT-1\n^\n")
    write("qif_import", "splits-crlf.qif",
          "!Type:Cat\r\nNFood\r\n^\r\n!Type:Bank\r\nD3.4.21\r\nT(25.00)\r\nSFood\r\n$-10.00\r\nEnote\r\n"
          "SGas\r\n$-15.00\r\nN1234\r\nCR\r\n^\r\n")
    write("qif_import", "headerless.qif", "D010298\nT$1,234.56\nNatm\n^\nD20200102\nT--5\n^")
    write("qif_import", "utf16.qif", "\ufeff!Type:Bank\nPCaf\u00e9\nT-1\n^\n".encode("utf-16-le"))
    write("qif_import", "final-header.qif", "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nT-1\n^\n!Account\n")


# OFX and QFX files: those banks and other programs wrote (from the repository's import fixtures,
# their notices in corpus/ofx_import-NOTICE.md), and made ones that stress the repair.
OFX_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "interchange", "fixtures",
                            "import")


def ofx_imports():
    for name in sorted(os.listdir(OFX_FIXTURES)):
        if name.endswith((".ofx", ".qfx")):
            with open(os.path.join(OFX_FIXTURES, name), "rb") as file:
                write("ofx_import", name, file.read())
    header = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n"
    write("ofx_import", "unclosed-aggregates.ofx",
          header + "<OFX>" + "".join("<AGG%d>\r\n<STMTTRN><TRNAMT>%d<NAME>N%d\r\n" % (i, i, i) for i in range(2000))
          + "</OFX>")
    write("ofx_import", "deep-nesting.ofx", header + "<OFX>" + "<A>" * 600 + "</A>" * 600 + "</OFX>")
    write("ofx_import", "ampersands.ofx",
          header + "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN><NAME>"
          + "&&amp;&AMP;&;&lt&gt;x&quot&apos;" * 50 + "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
          "</BANKMSGSRSV1></OFX>")
    write("ofx_import", "html-memo.ofx",
          "<?xml version=\"1.0\"?><OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN>"
          "<MEMO><![CDATA[<html><p>a &amp; b<br>c</p><img src=\"http://x\"></html>]]></MEMO>"
          "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>")


# Delimited-text files behind the options a user picks: the number of columns and each column's
# kind (as indexes into the target's list of kinds), the flags (bit 0 tabs, 1 zero amounts are
# deposits, 2 and 3 the entry-kind rule with the value "debit", 4 comma decimals, 4 to 7 the date
# format), the rule's column plus one and the skipped rows plus one. The file another program wrote
# is copied from the repository's import fixtures (its notice in their SOURCES.md).
TEXT_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "interchange", "fixtures",
                             "import")


def text_options(kinds, flags=0, rule=0, skip=1):
    return bytes([len(kinds)] + list(kinds) + [flags, rule, skip])


def text_imports():
    with open(os.path.join(TEXT_FIXTURES, "actual-data-payee-memo.csv"), "rb") as file:
        write("text_import", "actual-data-payee-memo.csv", text_options([2, 0, 6, 11], 0xF0, 0, 2) + file.read())
    write("text_import", "quotes.csv", text_options([2, 3, 0, 12]) +
          b'Date,Memo,Amount,Notes\r\n1/2/24,"Smith, ""Jr""",-45.10,"two\r\nlines"\n\n,,,\n')
    write("text_import", "curly-quotes.csv", text_options([3, 0]) +
          "\u201cA, B\u201d,12\n\u201dodd\u201c,3\n".encode("utf-8"))
    write("text_import", "split-groups.tsv", text_options([14, 0, 3, 7], 0x07, 3, 1) +
          b"7\t0\tparent\tDEBIT\n7\t-10\tone\tdebit\n8\t5\talone\tx\n7\t-5\tlater\t\n")
    write("text_import", "both-amounts.csv", text_options([8, 9, 4, 5, 13, 1, 16], 0x12) +
          b"12,00,0,Y,x,1,99999999999,extra\n,,n,no,0,abc\n")
    write("text_import", "wide-line.csv", text_options([0]) + b",".join(b"%d" % i for i in range(300)) + b"\n1\n")
    write("text_import", "unclosed.csv", text_options([0, 3]) + b'1,ok\n2,"never closed\n3,x\n')


def sync_message(kind, payload=b"", length=None):
    return struct.pack("<Ii", len(payload) + 8 if length is None else length, kind) + payload


def sync_archive(kind, root):
    return sync_message(kind, keyed_archive_of(root))


# What each side of a whole sync receives, after its greeting, as its reader sees it: a reader
# byte (0 no file awaited, 1 actual data, 2 final data, 3 the payload decoders) and a chunk byte.
def sync_messages():
    database = b"SQLite format 3\0" + bytes(range(256)) * 4
    responder = (sync_archive(3, {"challenge": b"c" * 32}) + sync_archive(4, {"proof": b"p" * 32}) +
                 sync_archive(500, {"name": "Study"}) + sync_archive(600, {}))
    initiator = (sync_archive(3, {"challenge": b"d" * 32}) +
                 sync_archive(5, {"portNumber": 50123, "controlToken": b"t" * 32, "proof": b"q" * 32,
                                  "pairSecret": b"s" * 32}) +
                 sync_archive(510, {"sync permission": "permission"}))
    write("sync_messages", "responder-messages", bytes([0, 0]) + responder)
    write("sync_messages", "responder-messages-in-bytes", bytes([0, 0]) + responder[:40])
    write("sync_messages", "initiator-messages", bytes([0, 3]) + initiator)
    write("sync_messages", "actual-data", bytes([1, 5]) + sync_message(610, database))
    write("sync_messages", "final-data", bytes([2, 200]) + sync_message(710, database))
    write("sync_messages", "success", bytes([0, 1]) + sync_archive(100, {"sync success state": "finished"}))
    write("sync_messages", "cancel-and-error", bytes([0, 0]) + sync_message(-1))
    write("sync_messages", "huge-file", bytes([1, 0]) + sync_message(610, length=0xFFFFFFFF))
    write("sync_messages", "short-length", bytes([0, 0]) + sync_message(500, length=7))
    write("sync_messages", "port-payload", bytes([3, 0]) + keyed_archive_of({"portNumber": 70000, "name": 5}))


def txt_record(**values):
    """A TXT record as it travels: each "key=value" (or a bare "key" for None) after its length byte."""
    out = b""
    for key, value in values.items():
        entry = key.encode("utf-8") + (b"" if value is None else b"=" + (value if isinstance(value, bytes) else value.encode("utf-8")))
        out += bytes([len(entry)]) + entry
    return out


def icon_message(image, length=None):
    return struct.pack("<Q", len(image) + 16 if length is None else length) + bytes(8) + image


# Published sync services and icon messages of other machines. A TXT seed is a reader byte 0, this
# document's data and sync versions, then the peer's name, the synced documents and the record,
# cut at NULs; an icon seed is a reader byte 1, a chunk byte and the message's bytes.
def sync_discoveries():
    def txt(name, record, synced=b"", data_version=28, sync_version=2):
        return bytes([0, data_version, sync_version]) + parts(name, synced, record)

    ours = dict(dataVersion="28", syncVersion="2", appName="Tallomir")
    write("sync_discovery", "never-synced", txt("Study", txt_record(documentID="DOC-NEW", **ours)))
    write("sync_discovery", "synced-with-a-date",
          txt("Kitchen", txt_record(documentID="DOC-DATED", **ours), b"DOC-DATED\t20261203\nDOC-UNDATED"))
    write("sync_discovery", "listed-without-a-date",
          txt("Attic 10", txt_record(documentID="DOC-UNDATED", **ours), b"DOC-DATED\t20261203\nDOC-UNDATED"))
    write("sync_discovery", "no-document", txt("Den", txt_record(**ours)))
    write("sync_discovery", "older-data-version",
          txt("Orchard", txt_record(dataVersion="27", syncVersion="2", appName="Tallomir")))
    write("sync_discovery", "newer-sync-version",
          txt("Orchard", txt_record(dataVersion="28", syncVersion="3", appName="Tallomir")))
    write("sync_discovery", "number-with-letters",
          txt("Orchard", txt_record(dataVersion="28abc", syncVersion="2", appName="Tallomir")))
    write("sync_discovery", "long-and-not-utf8",
          txt("Ünïcode ✓", txt_record(dataVersion="28", syncVersion="2", appName=b"\xff\xfe",
                                      documentID="D" * 244)))
    write("sync_discovery", "bare-keys-and-empty-strings",
          txt("Bare", txt_record(dataVersion=None, syncVersion="-0002", appName="") + b"\0\0"))
    write("sync_discovery", "odd-dates",
          txt("Dates", txt_record(documentID="X", **ours), b"X\t-2147483649\nX\t99999999"))
    image = b"\x89PNG\r\n\x1a\n" + bytes(range(64))
    write("sync_discovery", "icon", bytes([1, 0]) + icon_message(image))
    write("sync_discovery", "icon-in-chunks", bytes([1, 1]) + icon_message(image))
    write("sync_discovery", "icon-only-header", bytes([1, 3]) + icon_message(b""))
    write("sync_discovery", "icon-too-long", bytes([1, 2]) + icon_message(image, length=256 * 1024 + 1))
    write("sync_discovery", "icon-bytes-beyond", bytes([1, 0]) + icon_message(image) + b"more")


def foreign_store(version=None, deep=0, cycle=False):
    """A store of the other finance program's layout, as the readers' tests build them."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "data")
        connection = sqlite3.connect(path)
        connection.execute("PRAGMA page_size=512")
        connection.executescript(
            "CREATE TABLE ZACCOUNT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZNAME VARCHAR);"
            "CREATE TABLE ZTRANSACTION (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZACCOUNT INTEGER, "
            "ZENTEREDDATE TIMESTAMP, ZAMOUNT DECIMAL, ZUSERPAYEE INTEGER, ZFIPAYEE INTEGER, ZACTION INTEGER, "
            "ZNOTE VARCHAR, ZRECONCILESTATUS INTEGER, ZCHECKNUMBER INTEGER, ZCREATIONDATE TIMESTAMP, "
            "ZCREATIONTIMESTAMP TIMESTAMP, ZCHECKPAYCHECK INTEGER, ZQUICKPAYPAYMENT INTEGER);"
            "CREATE TABLE ZCASHFLOWTRANSACTIONENTRY (Z_PK INTEGER PRIMARY KEY, ZPARENT INTEGER, "
            "ZCATEGORYTAG INTEGER, ZNOTE VARCHAR, ZAMOUNT DECIMAL, ZSEQUENCENUMBER INTEGER);"
            "CREATE TABLE ZTAG (Z_PK INTEGER, Z_ENT INTEGER, ZNAME VARCHAR, ZPARENTCATEGORY INTEGER, "
            "ZTAXRELATED INTEGER, ZUSERASSIGNABLE INTEGER);"
            "CREATE TABLE ZUSERPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
            "CREATE TABLE ZFIPAYEE (Z_PK INTEGER PRIMARY KEY, ZALIAS INTEGER, ZNAME VARCHAR);"
            "CREATE TABLE ZCHECKPAYPAYEE (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR);"
            "CREATE TABLE ZCHECKPAYCHECK (Z_PK INTEGER PRIMARY KEY, ZCHECKPAYPAYEE INTEGER);"
            "CREATE TABLE ZBILLPRESENTMENTBILLERACCOUNT (Z_PK INTEGER PRIMARY KEY, ZBILLERLOGIN INTEGER, "
            "ZNAME VARCHAR);"
            "CREATE TABLE ZBILLPRESENTMENTBILLERLOGIN (Z_PK INTEGER PRIMARY KEY, ZBILLERNAME VARCHAR);"
            "CREATE TABLE ZQUICKPAYPAYMENT (Z_PK INTEGER PRIMARY KEY, ZBILLERACCOUNT INTEGER);"
            "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);"
            "INSERT INTO ZACCOUNT VALUES (1, 1, 1, 'Checking'), (2, 1, 1, 'Card');"
            "INSERT INTO ZUSERPAYEE VALUES (1, 'Grocer');"
            "INSERT INTO ZFIPAYEE VALUES (1, 1, 'GROCER 12'), (2, 9, 'FUEL');"
            "INSERT INTO ZTAG VALUES (10, 37, 'Food', NULL, 0, 1), (11, 37, 'Dining', 10, 0, 1);"
            "INSERT INTO ZCHECKPAYPAYEE VALUES (1, 'Plumber'); INSERT INTO ZCHECKPAYCHECK VALUES (1, 1);"
            "INSERT INTO ZBILLPRESENTMENTBILLERLOGIN VALUES (3, 'Gas Co');"
            "INSERT INTO ZBILLPRESENTMENTBILLERACCOUNT VALUES (2, 3, 'Home');"
            "INSERT INTO ZQUICKPAYPAYMENT VALUES (8, 2);"
            "INSERT INTO ZTRANSACTION VALUES (1, 2, 1, 732196800, -12.5, 1, 0, 0, 'Lunch', 1, 0, 6e8, 6e8, 0, 0),"
            " (2, 2, 1, 732196900, 0, 0, 2, 0, NULL, 0, 105, 6e8 + 1, 6e8 + 1, 1, 8),"
            " (3, 2, 2, 732197000, 40, 0, 0, 0, 'Pay', 0, -1, 6e8 + 2, 6e8 + 2, 0, 8);"
            "INSERT INTO ZCASHFLOWTRANSACTIONENTRY VALUES (1, 1, 11, NULL, -12.5, 0), (2, 2, 10, 'a', -1, 0),"
            " (3, 2, 0, 'b', 1, 1);")
        if version is not None:
            plist = plistlib.dumps({"LastOpenedAppInfo": {"CFBundleShortVersionString": version}},
                                   fmt=plistlib.FMT_BINARY)
            connection.execute("INSERT INTO Z_METADATA VALUES (1, 'store', ?)", (plist,))
        for level in range(deep):
            connection.execute("INSERT INTO ZTAG VALUES (?, 37, 'L', ?, 0, 1)", (100 + level, 10 if level == 0 else 99 + level))
        if cycle:
            connection.execute("INSERT INTO ZTAG VALUES (11, 37, 'Again', 11, 0, 1)")
        connection.commit()
        connection.close()
        with open(path, "rb") as file:
            return file.read()


def quicken_stores():
    write("quicken_store", "plain.sqlite", foreign_store())
    write("quicken_store", "version-5.12.sqlite", foreign_store("5.12"))
    write("quicken_store", "version-6.5.2.sqlite", foreign_store("6.5.2"))
    write("quicken_store", "deep-cycle.sqlite", foreign_store("5.11.9", deep=120, cycle=True))


if __name__ == "__main__":
    property_lists()
    keyed_archives()
    preferences()
    preference_blobs()
    xml_dictionaries()
    delimited_texts()
    arithmetic()
    lenient_numbers()
    identifiers_versions()
    amount_fields()
    entry_dictionaries()
    schedule_dictionaries()
    account_dictionaries()
    legacy_accounts_files()
    zip_archives()
    backup_restores()
    qif_imports()
    ofx_imports()
    text_imports()
    sync_messages()
    sync_discoveries()
    quicken_stores()
