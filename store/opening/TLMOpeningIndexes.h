// The indexes every opening of a document makes when they are missing. Two come from the layout
// itself (`removedEntriesIdee`, `schedulecommittedentriesScheduleIdee`); four keep the row layer
// from scanning whole tables: a record found by its identifier (`entriesIdee`), a split entry's
// lines (`splitLineItemsEntryIdee`), a category's children, read once per category
// (`categoriesParentIdee`), and an account's register, read once per account when the document
// loads (`entriesAccountIdee`). The template database holds all of them, so a new document starts as
// an opened one looks. The names are none that the merge makes or drops on its own.
#pragma once

#include <array>

struct sqlite3;

struct TLMOpeningIndex
{
    const char *name;
    const char *statement;
};

constexpr std::array<TLMOpeningIndex, 6> TLMOpeningIndexes{{
    {"removedEntriesIdee", "CREATE INDEX IF NOT EXISTS removedEntriesIdee on removedentries(creator,number)"},
    {"schedulecommittedentriesScheduleIdee",
     "CREATE INDEX IF NOT EXISTS schedulecommittedentriesScheduleIdee on "
     "schedulecommittedentries(scheduleCreator,scheduleNumber,committedDate)"},
    {"entriesIdee", "CREATE INDEX IF NOT EXISTS entriesIdee on entries(creator,number)"},
    {"splitLineItemsEntryIdee",
     "CREATE INDEX IF NOT EXISTS splitLineItemsEntryIdee on splitlineitems(entryCreator,entryNumber)"},
    {"categoriesParentIdee",
     "CREATE INDEX IF NOT EXISTS categoriesParentIdee on categories(parentCreator,parentNumber)"},
    {"entriesAccountIdee",
     "CREATE INDEX IF NOT EXISTS entriesAccountIdee on entries(accountCreator,accountNumber)"},
}};

// Makes every missing opening index; true when all exist afterwards. A failure adds its error to
// the current error scope.
[[nodiscard]] bool TLMMakeOpeningIndexes(sqlite3 *database);
