// One entry command, all or nothing. The guard opens the command's error scope and an outer
// savepoint on the document's working database, inside which the record writers' own savepoints
// nest; the command tells it, before it changes them, which entries, accounts and lists it is about
// to touch, and the guard keeps their values. When the command ends well the savepoint is released;
// when any write failed (or the release itself fails) the database rolls back to where it was, the
// recorded objects take their old values again, and the collected errors are shown. Nothing is
// reported as success that did not reach the database.
#pragma once

#include "foundation/collections/QVPointerSet.h"
#include "foundation/diagnostics/QVErrorEntry.h"
#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QObject;
class QVsqlite3Savepoint;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountEntryCategory;
class TLMAccountEntrySplitLineItem;
class TLMAccountEntryType;
class TLMAccountFolder;
class TLMAccountPreferences;
class TLMAccountsDocument;

class TLMEntryWriteGuard
{
public:
    // Begins the error scope `errorScope` and the savepoint. `window` is where the errors show.
    TLMEntryWriteGuard(TLMAccountsDocument &document, QObject *window,
                       const QString &errorScope = QStringLiteral("changingEntries"));
    // A guard left unfinished fails: nothing half done stays.
    ~TLMEntryWriteGuard();
    TLMEntryWriteGuard(const TLMEntryWriteGuard &) = delete;
    TLMEntryWriteGuard &operator=(const TLMEntryWriteGuard &) = delete;

    // Whether the savepoint began; a command whose guard did not begin writes nothing.
    bool isOpen() const;

    // What the command is about to change; each object is recorded once, the first time, so that
    // the values put back are those from before the command.
    void recordEntry(TLMAccountEntry &entry);
    // An entry of which the command changes the flags alone, and so the modification time: only
    // those are kept, a small part of what recordEntry copies, for commands over thousands of
    // entries. An entry recorded whole is not recorded again this way.
    void recordEntryFlags(TLMAccountEntry &entry);
    // The account's lists of entries (its own and its folders'), its types, balances, last
    // transfer accounts, last entry date and last check number.
    void recordAccount(TLMAccount &account);
    // The document's category tree: categories the command adds leave it again on failure.
    void recordCategories();
    // One account's preferences dictionary.
    void recordAccountPreferences(TLMAccountPreferences &preferences);

    // Ends the command: with `succeeded` the savepoint is released and the answer is whether that
    // reached the database; otherwise (or when the release fails) everything is undone and the
    // errors are shown. Only the first call counts.
    [[nodiscard]] bool finish(bool succeeded);

private:
    struct LineValues
    {
        std::shared_ptr<TLMAccountEntrySplitLineItem> line;
        QVUIID category;
        QString toFrom, description;
        double amount = 0, exchangedAmount = 0;
    };
    struct EntryValues
    {
        TLMAccountEntry *entry = nullptr;
        TLMAccount *account = nullptr;
        QVUIID idee, category, type, checkAddress, linkedEntry, linkedAccount;
        int32_t date = 0, checkNumber = 0, entryFlags = 0;
        double amount = 0, linkedExchangedAmount = 0, modifiedDate = 0, userModifiedDate = 0, createdDate = 0;
        QString description, toFrom, notes;
        std::vector<LineValues> lines;
    };
    struct FlagValues
    {
        TLMAccountEntry *entry = nullptr;
        int32_t entryFlags = 0;
        double modifiedDate = 0;
    };
    struct AccountValues
    {
        TLMAccount *account = nullptr;
        QList<std::shared_ptr<TLMAccountEntry>> entries;
        std::vector<std::pair<TLMAccountFolder *, QList<std::shared_ptr<TLMAccountEntry>>>> folders;
        QList<std::shared_ptr<TLMAccountEntryType>> types;
        QVUIID lastFromAccount, lastToAccount;
        int32_t lastEntryDate = 0, lastCheckNumber = 0;
    };
    struct CategoryValues
    {
        QList<std::shared_ptr<TLMAccountEntryCategory>> topLevel;
        QList<TLMAccountEntryCategory *> all;
    };
    void restore();

    TLMAccountsDocument &document;
    QObject *window;
    QVErrorEntryRef invisibleScope;
    std::unique_ptr<QVsqlite3Savepoint> savepoint;
    bool finished = false;
    std::vector<EntryValues> entries;
    std::vector<FlagValues> flagEntries;
    // The entries recorded whole and by their flags, so that a command over many entries records
    // each in constant time.
    QVPointerSet<TLMAccountEntry> recordedEntries;
    QVPointerSet<TLMAccountEntry> recordedFlags;
    std::vector<AccountValues> accounts;
    std::optional<CategoryValues> categories;
    std::vector<std::pair<TLMAccountPreferences *, QVariantMap>> preferences;
};
