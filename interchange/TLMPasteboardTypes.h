// The clipboard's and drags' private types: MIME types named by the program's reverse-DNS name and
// a suffix. Each carries a binary property list; copied entries and split rows also go out as plain
// and tab-separated text, for other programs.
#pragma once

#include <QString>

namespace TLMPasteboardTypes {

// "application/x-" + the program's reverse-DNS name + `suffix`.
QString typeWithSuffix(const char *suffix);

// The integer 1: the form of the payloads beside it.
QString versionData();
// The source document's identifier (string).
QString documentIDData();
// The writing run's process identifier (string).
QString sessionIDData();
// The source account's encoded identifier (20 bytes), when every entry comes from one account.
QString accountIDData();
// The entries (array of entry dictionaries).
QString entryData();
// The dragged entries' encoded identifiers (array of 20-byte data).
QString draggedEntryData();
// The dragged rows of the accounts list, and the dragged categories of the category editor: each
// row's kind and encoded identifier (TLMDraggedRowsPayload).
QString draggedAccountData();
QString draggedCategoryData();
// Copied schedules (array of schedule dictionaries).
QString scheduleData();
// Split rows of an entry sheet (array of row dictionaries).
QString splitLineItemData();
// The copied text once more, for programs that take tab-separated values.
QString tabSeparatedValues();

} // namespace TLMPasteboardTypes
