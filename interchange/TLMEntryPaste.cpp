/*
 * Turns copied dictionaries into new entries and stores them inside one write guard. pasteEntries
 * opens the guard and hands it to a Paste, whose run calls pasteOne for each dictionary: it
 * settles the link, category and types first, then makes the entry and, for a transfer to a third
 * account, its other half. No entry joins a list until every dictionary has been worked through;
 * then the lists grow, the entries are written, and the touched accounts follow with their types,
 * balances and times. The lists touched, added and modifiedDates run in parallel, one index per
 * account.
 */
#include "interchange/TLMEntryPaste.h"

#include "interchange/TLMEntryPasteMatching.h"
#include "interchange/TLMEntryPasteQuestions.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <algorithm>

using namespace QVUIIDAdditions;

namespace {

const QString typeKey = QStringLiteral("type");
const QString ideeKey = QStringLiteral("idee");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");
const QString splitLineItemsKey = QStringLiteral("splitLineItems");

// Takes a dictionary's link off: what is left is a plain entry.
void dropLink(QVariantMap &dictionary)
{
    // The number is narrowed through the unsigned type so that its low 32 bits survive whether it
    // was stored signed or unsigned: 4294967295 and -1 both give -1.
    const int32_t flags = int32_t(uint32_t(dictionary.value(entryFlagsKey).toLongLong()));
    dictionary.insert(entryFlagsKey, flags & ~int32_t(TLMAccountEntry::LinkedFlag));
    dictionary.insert(linkedAccountKey, dataWithUIID(QVUIIDNull()));
    dictionary.remove(linkedEntryKey);
}

class Paste
{
public:
    Paste(const TLMEntryPaste::Request &request, TLMAccountsDocument &document, TLMEntryWriteGuard &guard)
        : request(request), document(document), guard(guard)
    {
    }

    bool resolveCategory(QVariantMap &dictionary)
    {
        return TLMEntryPasteMatching::resolveCategory(dictionary, request.sameDocument, document);
    }

    // The "type" of a dictionary as the identifier data of `account`'s type; identifier data (the
    // built-in Transfer type) stays as it is.
    void resolveType(QVariantMap &dictionary, TLMAccount &account)
    {
        const auto found = dictionary.constFind(typeKey);
        if (found == dictionary.constEnd() || found->typeId() != QMetaType::QVariantMap)
            return;
        QVariantMap value = found->toMap();
        // Types belong to an account, so the search and any new type stay within `account`. A type
        // made here joins the account's list at once, so a later dictionary of the same name and
        // kind can find it instead of making a second one.
        std::shared_ptr<TLMAccountEntryType> type =
            TLMEntryPasteMatching::type(value, request.sameDocument, account, document);
        if (!type) {
            // The copied identifier is the encoded one of the type that was copied; the new type
            // takes a fresh one from the document.
            value.remove(ideeKey);
            type = std::make_shared<TLMAccountEntryType>(value);
            type->setIdee(document.nextIdee());
            type->setModifiedDate(request.startTime);
            TLMAccountEntryTypeList types = account.types();
            types.append(type);
            account.setTypes(types);
        }
        dictionary.insert(typeKey, dataWithUIID(type->idee()));
    }

    bool resolve(QVariantMap &dictionary, TLMAccount &account)
    {
        if (!resolveCategory(dictionary))
            return false;
        resolveType(dictionary, account);
        const auto lines = dictionary.constFind(splitLineItemsKey);
        if (lines == dictionary.constEnd())
            return true;
        QVariantList resolved = lines->toList();
        // toMap gives a copy, so each changed line is put back into the list and the list back
        // into the dictionary.
        for (QVariant &line : resolved) {
            QVariantMap map = line.toMap();
            if (!resolveCategory(map))
                return false;
            line = map;
        }
        dictionary.insert(splitLineItemsKey, resolved);
        return true;
    }

    // Has to run before anything in the account changes, because the guard's record and the kept
    // time must both show the old state. A second call for the same account does nothing, which
    // keeps the three lists at one index per account.
    void touch(TLMAccount &account)
    {
        if (touched.contains(&account))
            return;
        guard.recordAccount(account);
        touched.append(&account);
        modifiedDates.append(account.modifiedDate());
        added.append(TLMAccountEntryList());
    }
    // The account must have been touched before; otherwise indexOf gives -1, which is no valid
    // index.
    void append(TLMAccount &account, const std::shared_ptr<TLMAccountEntry> &entry)
    {
        added[touched.indexOf(&account)].append(entry);
    }

    // The entry points at its account but is not in the account's list yet; run adds it there.
    // Links are left to pasteOne, since both halves need their new identifiers first.
    std::shared_ptr<TLMAccountEntry> newEntry(const QVariantMap &dictionary, TLMAccount &account)
    {
        auto entry = TLMAccountEntry::make(dictionary);
        entry->setAccount(&account);
        entry->setIdee(document.nextID());
        if (request.clearStatus) {
            entry->setCleared(false);
            entry->setReconciled(false);
        }
        entry->setModifiedDate(request.startTime);
        entry->setCreatedDate(request.startTime);
        return entry;
    }

    // Steps for one copied dictionary; false when a category could not be made.
    bool pasteOne(const QVariantMap &copied, TLMAccount &target)
    {
        QVariantMap dictionary = copied;
        // Asked with the untouched copy: dropLink takes away the flag and the other half that the
        // answer depends on.
        const std::shared_ptr<TLMAccount> mirrorAccount =
            TLMEntryPasteQuestions::mirrorAccount(copied, request.sameDocument, target.idee(), document);
        QVariantMap mirrorDictionary;
        if (mirrorAccount) {
            // Touched before its dictionary is resolved, because resolving may add a type to this
            // account.
            touch(*mirrorAccount);
            mirrorDictionary = copied.value(linkedEntryKey).toMap();
            dropLink(mirrorDictionary);
        }
        // Both halves lose the copied link, which names the old entries; the new link is set below
        // from the new identifiers.
        dropLink(dictionary);
        if (!resolve(dictionary, target) || (mirrorAccount && !resolve(mirrorDictionary, *mirrorAccount)))
            return false;

        const std::shared_ptr<TLMAccountEntry> entry = newEntry(dictionary, target);
        pasted.append(entry);
        if (mirrorAccount) {
            const std::shared_ptr<TLMAccountEntry> mirror = newEntry(mirrorDictionary, *mirrorAccount);
            mirror->setLinkedEntry(entry->idee());
            mirror->setLinkedAccount(target.idee());
            mirror->setToFrom(target.name());
            mirror->setIsLinked(true);
            append(*mirrorAccount, mirror);
            newRecords.append(mirror);
            entry->setLinkedEntry(mirror->idee());
            entry->setLinkedAccount(mirrorAccount->idee());
        }
        entry->setIsLinked(mirrorAccount != nullptr);
        newRecords.append(entry);
        return true;
    }

    // The categories are recorded before pasteOne can add one, and the target is touched first so
    // that it has index 0, where its own new entries are placed below.
    bool run(TLMAccount &target, TLMAccountFolder *folder)
    {
        guard.recordCategories();
        touch(target);
        for (const QVariant &value : request.entries)
            if (!pasteOne(value.toMap(), target))
                return false;

        // Each list grows once: appending entry by entry would copy it for every entry.
        if (folder)
            folder->entries().append(pasted);
        else
            added[0] = pasted; // the target takes no other halves
        // In a folder paste added[0] stays empty, so the target's own list is left alone. Three
        // entries pasted into a folder, one of them a transfer to another account, give lists of 0
        // and 1 entries, and just the other account's list grows here.
        for (qsizetype i = 0; i < touched.size(); ++i) {
            if (added[i].isEmpty())
                continue;
            TLMAccountEntryList own = touched[i]->entries();
            own.append(added[i]);
            touched[i]->setEntries(own);
        }

        sqlite3 *database = document.database();
        if (!document.writeEntries(newRecords, database))
            return false;
        for (TLMAccount *account : std::as_const(touched)) {
            TLMAccountEntryTypeList types = account->types();
            // The result is read as a three-way comparison, negative when `a` comes first. The
            // sort is stable, so a type just appended stays behind an existing one of the same
            // name.
            std::stable_sort(types.begin(), types.end(), [](const auto &a, const auto &b) {
                return a && b && a->nameIsGreaterThan(*b) < 0;
            });
            account->setTypes(types);
            if (!account->writeTypesToSQLite3(database))
                return false;
            // Runs after the lists have grown, so that the balances include the new entries before
            // the account's data is written.
            account->cacheRunningBalances();
            account->invalidateCachedPreferredDepositDescriptions();
            account->invalidateCachedPreferredDebitDescriptions();
            account->invalidateCachedPreferredTos();
            account->invalidateCachedPreferredFroms();
            if (!account->writePostEntryEditDataToSQLite3(database) ||
                !account->updateModifiedDateWithSQLite3(database))
                return false;
        }
        std::ignore = document.recacheAllCategories(); // rebuilt in place
        document.resetAllAccountsEntries();
        return true;
    }

    // The guard keeps no account's modification time: an account stored before a later write
    // failed takes its time back here.
    void restoreModifiedDates()
    {
        for (qsizetype i = 0; i < touched.size(); ++i)
            touched[i]->setModifiedDate(modifiedDates[i]);
    }

    // The target's entries in payload order, without the other halves, which are in newRecords
    // too.
    QList<std::shared_ptr<TLMAccountEntry>> pasted;

private:
    const TLMEntryPaste::Request &request;
    TLMAccountsDocument &document;
    TLMEntryWriteGuard &guard;
    QList<TLMAccount *> touched;
    // The new entries each touched account's own list takes, in the order of `touched`.
    QList<TLMAccountEntryList> added;
    QList<double> modifiedDates;
    TLMAccountEntryList newRecords;
};

} // namespace

namespace TLMEntryPaste {

std::optional<QList<std::shared_ptr<TLMAccountEntry>>> pasteEntries(const Request &request,
                                                                    TLMAccountsDocument &document,
                                                                    TLMAccount &target,
                                                                    TLMAccountFolder *folder, QObject *window)
{
    TLMEntryWriteGuard guard(document, window, QStringLiteral("pastingEntries"));
    Paste paste(request, document, guard);
    // When the guard did not open, run is skipped and finish gets false. Even after a successful
    // run, finish has the last word, and the times go back after it has reported failure.
    if (!guard.finish(guard.isOpen() && paste.run(target, folder))) {
        paste.restoreModifiedDates();
        return std::nullopt;
    }
    return paste.pasted;
}

} // namespace TLMEntryPaste
