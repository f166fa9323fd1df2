/*
 * Gathers one change set by filtering each list the document holds against a single moment. Most
 * records carry their own modification date and are compared in memory; currencies take a detour
 * through a query that yields codes, which are then matched back to the document's currency
 * objects. The result shares ownership of the document's records rather than copying them, so a
 * later edit to a record shows through it.
 */
#include "sync/TLMSync.h"

#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/document/TLMAccountsDocument.h"

#include <QSet>

#include <optional>

#include <sqlite3.h>

namespace {

template <typename Record>
void appendModified(QList<std::shared_ptr<Record>> &into, const QList<std::shared_ptr<Record>> &records,
                    double date)
{
    // The bound is inclusive: with a date of 100, a record dated 100.0 is taken and one dated 99.5
    // is not. Null pointers are dropped, so callers never meet one in the result.
    for (const auto &record : records)
        if (record && record->modifiedDate() >= date)
            into.append(record);
}

// The codes, in capitals, of the currency rows modified at or after the date (rows are matched to
// currencies ignoring letter case); nullopt when they cannot be read.
std::optional<QSet<QString>> modifiedCurrencyCodes(sqlite3 *database, double date)
{
    TLMSQLiteStatement statement;
    // A row whose modifiedDate is NULL fails the comparison in SQL and so never counts as
    // modified.
    if (!database || !statement.prepare(database, "SELECT code FROM currencies WHERE modifiedDate >= ?"))
        return std::nullopt;
    statement.bindDouble(date);
    QSet<QString> codes;
    int result;
    while ((result = statement.step()) == SQLITE_ROW)
        codes.insert(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))).toUpper());
    // Codes gathered before a failing step are discarded, so a partial set is never taken for the
    // full answer.
    if (result != SQLITE_DONE)
        return std::nullopt;
    return codes;
}

} // namespace

TLMSyncModifiedRecords TLMSync::modifiedSinceDate(int32_t date) const
{
    TLMSyncModifiedRecords modified;
    TLMAccountsDocument *document = m_accountsController;
    if (!document)
        return modified;
    // Every 32-bit integer fits a double exactly, so widening does not shift the bound.
    const double since = date;
    appendModified(modified.accounts, document->accounts(), since);
    appendModified(modified.categories, document->allCategories(), since);
    // The optional tests true even for an empty set. Walking the document's currencies, not the
    // codes, keeps their order and ignores rows without a matching object.
    if (const auto codes = modifiedCurrencyCodes(document->database(), since))
        for (const auto &currency : document->currencies())
            if (currency && codes->contains(currency->code().toUpper()))
                modified.currencies.append(currency);
    // These four lists grow account by account, so each keeps one account's records together.
    for (const auto &account : document->accounts()) {
        if (!account)
            continue;
        appendModified(modified.types, account->types(), since);
        appendModified(modified.entries, account->allEntries(), since);
        appendModified(modified.schedules, account->schedules(), since);
        appendModified(modified.summaries, account->summaries(), since);
    }
    return modified;
}
