/*
 * Builds the sheet's editable copies from a live document and later writes them back. Before the
 * save touches anything it snapshots what it will alter in memory, because a savepoint undoes
 * rows, not objects. Inside the savepoint, records leave the removed categories first, then the
 * tree, the currencies and the accounts are installed and saved. A false result from a step ends
 * the lambda early, and the code after it puts the snapshots back.
 */
#include "store/document/TLMAllAccountsOptionsSave.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/document/TLMAccountsDocument.h"

#include <vector>

namespace {

void markInUse(TLMAccountsDocument &document, TLMAccountEntryCategory &category)
{
    // The cast is unchecked: the category and all its descendants must be editing categories.
    // fromDocument relies on the editing type's constructor to build children of its own kind.
    static_cast<TLMEditingAccountEntryCategory &>(category).setInUse(document.categoryIsInUse(category));
    for (const auto &child : category.allChildren())
        static_cast<TLMEditingAccountEntryCategory &>(*child).setInUse(document.categoryIsInUse(*child));
}

// What the records named before the save, to be put back when the save cannot be stored: the
// substitutions change the records in memory before the database has the whole save.
class RecordCategories
{
public:
    explicit RecordCategories(TLMAccountsDocument &document)
    {
        for (const auto &account : document.accounts()) {
            noteAll(account->entries());
            for (const auto &folder : account->folders())
                noteAll(folder->entries());
            noteAll(account->schedules());
        }
    }
    void putBack() const
    {
        // The date goes back after the category, so it ends at the noted value whatever
        // setCategory does to it.
        for (const Record &record : m_records) {
            record.record->setCategory(record.category);
            record.record->setModifiedDate(record.modifiedDate);
        }
        for (const auto &[line, category] : m_lines)
            line->setCategory(category);
    }

private:
    struct Record
    {
        // Not owned: the snapshot is good only while the document keeps its records, which here
        // means for one save call.
        TLMAccountEntry *record;
        QVUIID category;
        double modifiedDate;
    };
    // One flat list of every record and one of every split line: a document of many records is
    // noted without an allocation per record.
    template <typename List> void noteAll(const List &records)
    {
        for (const auto &record : records) {
            m_records.push_back({record.get(), record->category(), record->modifiedDate()});
            for (const auto &line : record->splitLineItems())
                m_lines.emplace_back(line.get(), line->category());
        }
    }
    std::vector<Record> m_records;
    std::vector<std::pair<TLMAccountEntrySplitLineItem *, QVUIID>> m_lines;
};

// Every removed category with its descendants, descendants first, as their tombstones are written.
TLMAccountEntryCategoryList removedInTombstoneOrder(const TLMAccountEntryCategoryList &removed)
{
    // A removed A with children B and C yields B, C, A.
    TLMAccountEntryCategoryList all;
    for (const auto &category : removed) {
        all.append(category->allChildren());
        all.append(category);
    }
    return all;
}

// The tombstones and the re-pointing of rows that still name a removed category; every value is
// bound, the null identifier of each table too.
bool writeRemovals(sqlite3 *database, const TLMAccountEntryCategoryList &removed, double now)
{
    // Each update takes the new creator and number, then the creator and number to look for; one
    // bindUIID call fills each pair. Two removed categories mean two tombstones and eight updates.
    static constexpr const char *updates[] = {
        "UPDATE entries SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND categoryNumber=?",
        "UPDATE schedules SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND "
        "categoryNumber=?",
        "UPDATE splitlineitems SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND "
        "categoryNumber=?",
        "UPDATE schedulesplitlineitems SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND "
        "categoryNumber=?",
    };
    TLMSQLiteStatement tombstone;
    if (!tombstone.prepare(database,
                           "INSERT INTO removedcategories (creator,number,removedDate) VALUES (?,?,?)"))
        return false;
    TLMSQLiteStatement repoint[std::size(updates)];
    QVUIID nulls[std::size(updates)];
    for (size_t i = 0; i < std::size(updates); ++i) {
        if (!repoint[i].prepare(database, updates[i]))
            return false;
        nulls[i] = QVUIIDNull();
    }
    for (const auto &category : removed) {
        tombstone.bindUIID(category->idee()).bindDouble(now);
        if (!tombstone.stepDone())
            return false;
        // SQLite refuses new bindings on a statement stepped since its last reset, so the next
        // pass depends on this.
        tombstone.reset();
        for (size_t i = 0; i < std::size(updates); ++i) {
            repoint[i].bindUIID(nulls[i]).bindUIID(category->idee());
            if (!repoint[i].stepDone())
                return false;
            repoint[i].reset();
        }
    }
    return true;
}

void sortByName(TLMAccountEntryCategoryList &categories)
{
    // The comparison's result is used as a three-way value: below zero puts a first. Equal names
    // keep their working order.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    for (const auto &category : categories)
        category->sortChildren();
}

} // namespace

TLMAllAccountsOptionsWorkingCopy TLMAllAccountsOptionsWorkingCopy::fromDocument(TLMAccountsDocument &document)
{
    TLMAllAccountsOptionsWorkingCopy copy;
    for (const auto &category : document.categories()) {
        auto editing = std::make_shared<TLMEditingAccountEntryCategory>(category->asDictionary());
        markInUse(document, *editing);
        copy.categories.append(editing);
    }
    const QString baseCode = document.currency()->code();
    for (const auto &currency : document.currencies()) {
        auto editing = std::make_shared<TLMEditingCurrency>(currency->asDictionary());
        editing->setInUse(document.currencyIsInUse(currency.get()));
        // This link back to the document's own currency lets the save find which accounts used it,
        // even after its code is edited.
        editing->setOriginal(currency.get());
        copy.currencies.append(editing);
        // The first currency with the base code wins. Without a match this stays null, and the
        // save then leaves the document's base currency alone.
        if (!copy.currency && editing->code() == baseCode)
            copy.currency = editing;
    }
    return copy;
}

bool TLMAllAccountsOptionsSave(TLMAccountsDocument &document,
                               const TLMAllAccountsOptionsWorkingCopy &workingCopy, double now)
{
    sqlite3 *database = document.database();
    const RecordCategories recordsBefore(document);
    // These copies also keep the old objects alive once the document's lists are replaced.
    const TLMAccountEntryCategoryList categoriesBefore = document.categories();
    const TLMCurrencyList currenciesBefore = document.currencies();
    const std::shared_ptr<TLMCurrency> baseBefore = document.currency();
    std::vector<std::pair<TLMAccount *, std::shared_ptr<TLMCurrency>>> accountCurrenciesBefore;
    for (const auto &account : document.accounts())
        accountCurrenciesBefore.emplace_back(account.get(), account->currency());
    const TLMAccountEntryCategoryList removed = removedInTombstoneOrder(workingCopy.removedCategories);

    const bool saved =
        QVsqlite3RunWriterInSavepoint(database, "allAccountsOptions_Save", QVsqlite3ErrorScope::callers, [&] {
            // Order matters, since replacements can chain: with A to B and then B to C, a record
            // that named A ends at C.
            for (const auto &substitution : workingCopy.categorySubstitutions) {
                for (qsizetype i = 0; i < substitution.oldCategories.size(); ++i) {
                    // A list of replacements may be shorter than its old categories: with three
                    // old and two new, the third gets the null identifier.
                    const QVUIID replacement = i < substitution.newCategories.size()
                                                   ? substitution.newCategories.at(i)
                                                   : QVUIIDNull();
                    if (!document.substituteCategoryIdee(replacement,
                                                         substitution.oldCategories.at(i)->idee()))
                        return false;
                }
            }
            // Records in memory name no removed category either, as their rows will not.
            for (const auto &category : removed) {
                // This must follow the substitutions, or records would lose the identifier by
                // which their chosen replacement is found.
                if (!document.substituteCategoryIdee(QVUIIDNull(), category->idee()))
                    return false;
            }
            if (!removed.isEmpty() && !writeRemovals(database, removed, now))
                return false;

            TLMAccountEntryCategoryList categories = workingCopy.categories;
            sortByName(categories);
            document.categories() = categories;
            // The recache follows each replacement of the tree, here before the categories are
            // saved and again when the old tree is restored.
            document.recacheAllCategories();
            if (!document.categories_Save(database))
                return false;

            TLMCurrencyList currencies;
            for (const auto &currency : workingCopy.currencies) {
                currency->ensureSeparatorsAreUnique();
                currencies.append(currency);
            }
            document.currencies() = currencies;
            if (workingCopy.currency)
                document.setCurrency(workingCopy.currency);
            for (const auto &account : document.accounts()) {
                const std::shared_ptr<TLMCurrency> former = account->currency();
                for (const auto &currency : workingCopy.currencies) {
                    // Matching is by object, not by code, so an account follows its currency
                    // through a change of code.
                    if (currency->original() != former.get())
                        continue;
                    // Even an unedited currency is handed over, because the document's list now
                    // holds the working copies and the account would otherwise keep a former
                    // object. The row is written only when the code differs: USD turned into EUR
                    // writes it, a change that leaves the code alone does not.
                    account->setCurrency(currency);
                    // The accounts table names a currency by its code.
                    if (former && former->code() != currency->code() && !account->writeToSQLite3(database))
                        return false;
                    break;
                }
            }
            return document.currencies_Save(database);
        });
    if (saved)
        return true;

    // Only objects are restored here; the rows are the savepoint's concern. The records'
    // categories and dates go back first, then the tree, the currencies, the base currency and
    // each account's own.
    recordsBefore.putBack();
    document.categories() = categoriesBefore;
    document.recacheAllCategories();
    document.currencies() = currenciesBefore;
    document.setCurrency(baseBefore);
    for (const auto &[account, currency] : accountCurrenciesBefore)
        account->setCurrency(currency);
    return false;
}
