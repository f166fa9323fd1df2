#include "interchange/TLMEntryMove.h"

#include "foundation/collections/QVIntegerKeyTable.h"
#include "foundation/collections/QVPointerSet.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryType.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryColumnBatch.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "store/rows/TLMLinkedHalves.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

class Move
{
public:
    Move(const TLMEntryMove::Request &request, TLMAccountsDocument &document, TLMEntryWriteGuard &guard)
        : request(request), document(document), guard(guard)
    {
    }

    void touch(TLMAccount &account)
    {
        if (touched.contains(&account))
            return;
        guard.recordAccount(account);
        touched.append(&account);
        modifiedDates.append(account.modifiedDate());
    }

    // Its other half goes (with a tombstone) and the entry stays as a plain entry. The halves
    // leave their accounts' lists together, in dropMirrorsFromLists.
    bool dropTransferToTarget(TLMAccountEntry &entry, sqlite3 *database)
    {
        std::shared_ptr<TLMAccountEntry> mirror = halves.of(entry);
        if (mirror && droppedMirrors.contains(mirror.get()))
            mirror = nullptr; // already gone from its list, so no look-up would find it
        if (mirror) {
            if (TLMAccount *account = mirror->account()) {
                touch(*account);
                if (!mirrorAccounts.contains(account))
                    mirrorAccounts.append(account);
            }
            droppedMirrors.insert(mirror.get());
            if (!mirror->removeFromSQLite3(database))
                return false;
        }
        entry.setIsLinked(false);
        unlinked.insert(&entry);
        return true;
    }

    void dropMirrorsFromLists()
    {
        for (TLMAccount *account : std::as_const(mirrorAccounts))
            account->removeEntries(droppedMirrors);
    }

    // The entry takes the target's type of the same kind and name, made when the target has none.
    void moveType(TLMAccountEntry &entry, TLMAccount &source, TLMAccount &target)
    {
        const TLMAccountEntryType *type = source.typeWithIdee(entry.type());
        if (!type)
            return;
        std::shared_ptr<TLMAccountEntryType> found = type->isDeposit()
                                                         ? target.depositEntryTypeForName(type->name())
                                                         : target.debitEntryTypeForName(type->name());
        if (!found) {
            found = type->copy();
            found->setIdee(document.nextIdee());
            found->setModifiedDate(request.startTime);
            TLMAccountEntryTypeList types = target.types();
            types.append(found);
            target.setTypes(types);
            typesChanged = true;
        }
        entry.setType(found->idee());
    }

    bool run(TLMAccount &target, TLMAccountFolder *folder)
    {
        sqlite3 *database = document.database();
        TLMAccount &source = *request.source;
        const bool sameAccount = &source == &target;
        touch(target);
        touch(source);
        for (const auto &entry : request.entries)
            guard.recordEntry(*entry);

        if (!sameAccount) {
            for (const auto &entry : request.entries) {
                if (entry->isLinked() && QVUIIDEqual(entry->linkedAccount(), target.idee()) &&
                    !dropTransferToTarget(*entry, database))
                    return false;
                if (request.clearStatus) {
                    entry->setCleared(false);
                    entry->setReconciled(false);
                }
                moveType(*entry, source, target);
            }
            dropMirrorsFromLists();
        }

        // Out of whichever list of the source held them, into the target's.
        QVPointerSet<TLMAccountEntry> moved(std::size_t(request.entries.size()));
        for (const auto &entry : request.entries)
            moved.insert(entry.get());
        source.removeEntries(moved);
        target.addEntries(request.entries, folder);

        // The other halves of transfers to a third account now name the target.
        TLMAccountEntryList mirrors;
        if (!sameAccount) {
            mirrors = document.entries_LinkedEntries(request.entries);
            for (const auto &mirror : std::as_const(mirrors)) {
                guard.recordEntry(*mirror);
                mirror->setToFrom(target.name());
                mirror->setLinkedAccount(target.idee());
            }
        }

        // A move changes where the entries are, their status and type, and the link of those
        // whose link it dropped (which forgets both identifiers); the other halves only name the
        // new account. The entries that keep their link keep its stored columns: the others write
        // a run of rows per statement, which a stored null link, written with a new random number
        // for each row, would not allow.
        TLMAccountEntryList droppedLinks, kept;
        for (const auto &entry : request.entries)
            (unlinked.contains(entry.get()) ? droppedLinks : kept).append(entry);
        using namespace TLMEntryColumnBatch;
        constexpr Columns place = Account | Folder | Flags | Type;
        if (!write(kept, place, database) ||
            !write(droppedLinks, place | LinkedEntry | LinkedAccount, database) ||
            !write(mirrors, ToFrom | LinkedAccount, database))
            return false;
        if (typesChanged) {
            TLMAccountEntryTypeList types = target.types();
            std::stable_sort(types.begin(), types.end(), [](const auto &a, const auto &b) {
                return a && b && a->nameIsGreaterThan(*b) < 0;
            });
            target.setTypes(types);
            if (!target.writeTypesToSQLite3(database))
                return false;
        }
        for (TLMAccount *account : std::as_const(touched)) {
            account->cacheRunningBalances();
            account->invalidateCachedPreferredDepositDescriptions();
            account->invalidateCachedPreferredDebitDescriptions();
            account->invalidateCachedPreferredTos();
            account->invalidateCachedPreferredFroms();
            if (!account->writePostEntryEditDataToSQLite3(database) ||
                !account->updateModifiedDateWithSQLite3(database))
                return false;
        }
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

private:
    const TLMEntryMove::Request &request;
    TLMAccountsDocument &document;
    TLMEntryWriteGuard &guard;
    TLMLinkedHalves halves{document};
    QVPointerSet<TLMAccountEntry> droppedMirrors;
    // The moved entries whose transfer to the target was dropped.
    QSet<const TLMAccountEntry *> unlinked;
    QList<TLMAccount *> mirrorAccounts;
    QList<TLMAccount *> touched;
    QList<double> modifiedDates;
    bool typesChanged = false;
};

} // namespace

namespace TLMEntryMove {

QList<std::shared_ptr<TLMAccountEntry>> draggedEntries(const QList<QVEncodedUIID> &identifiers,
                                                       TLMAccount &source,
                                                       const QVUIIDCreatorsController &creators)
{
    // The wanted identifiers by their place; one walk of the account's lists finds them all, the
    // first entry of an identifier being the one a look-up in list order finds.
    QVIntegerKeyTable<qsizetype> wanted(std::size_t(identifiers.size()));
    for (const QVEncodedUIID &identifier : identifiers) {
        const QVUIID idee = creators.encodedUIIDToUIID(identifier);
        if (!QVUIIDIsNull(idee))
            wanted.insert(keyOf(idee), qsizetype(wanted.size()));
    }
    QList<std::shared_ptr<TLMAccountEntry>> found(qsizetype(wanted.size()));
    qsizetype remaining = qsizetype(wanted.size());
    const auto look = [&](const QList<std::shared_ptr<TLMAccountEntry>> &list) {
        for (const auto &entry : list) {
            if (remaining == 0)
                return;
            const qsizetype *place = wanted.find(keyOf(entry->idee()));
            if (place && !found[*place]) {
                found[*place] = entry;
                --remaining;
            }
        }
    };
    look(source.entries());
    for (const auto &folder : source.folders())
        look(folder->entries());
    found.removeIf([](const auto &entry) { return !entry; });
    return found;
}

bool moveEntries(const Request &request, TLMAccountsDocument &document, TLMAccount &target,
                 TLMAccountFolder *folder, QObject *window)
{
    if (!request.source || request.entries.isEmpty())
        return false;
    TLMEntryWriteGuard guard(document, window, QStringLiteral("movingEntries"));
    Move move(request, document, guard);
    if (!guard.finish(guard.isOpen() && move.run(target, folder))) {
        move.restoreModifiedDates();
        return false;
    }
    return true;
}

} // namespace TLMEntryMove
