// What the records of the ledger model ask of their open document: its working database, new
// identifiers, the other half of a transfer, batch writers, and lookups among the document's
// categories, currencies, check addresses and account preferences. Declared here and implemented
// by the document store, so that the model and the store build without a cycle. Every record
// reaches it through its account's `accountsController`.
//
// Records of the document are shared (std::shared_ptr): the document, accounts and sheets hold
// them at once. Lookups answer null when nothing matches.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/preferences/TLMAccountPreferences.h"

#include <QList>
#include <QString>

#include <memory>

struct sqlite3;
class TLMAccountEntry;
class TLMAccountEntryCategory;
class TLMCheckAddress;
class TLMCheckTo;
class TLMCurrency;

using TLMAccountEntryList = QList<std::shared_ptr<TLMAccountEntry>>;
using TLMAccountEntryCategoryList = QList<std::shared_ptr<TLMAccountEntryCategory>>;
using TLMCurrencyList = QList<std::shared_ptr<TLMCurrency>>;
using TLMCheckAddressList = QList<std::shared_ptr<TLMCheckAddress>>;
using TLMCheckToList = QList<std::shared_ptr<TLMCheckTo>>;

class TLMAccountsDocumentServices
{
public:
    virtual ~TLMAccountsDocumentServices() = default;

    // The open working database, opened on first use; null when it cannot be created or opened
    // (the reason is in the error scope). Callers' prepares then fail and report their own error.
    [[nodiscard]] virtual sqlite3 *database() = 0;
    // A new record identifier from the document's generator.
    virtual QVUIID nextIdee() = 0;

    // The other half of a transfer; null when the entry is not linked or the half is not found.
    virtual std::shared_ptr<TLMAccountEntry> entry_LinkedEntry(const TLMAccountEntry &entry) = 0;
    // Brings the other half in line with the entry and answers it; stores neither.
    virtual std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &entry) = 0;
    // Batch writers, each in one savepoint: all or nothing.
    [[nodiscard]] virtual bool writeEntries(const TLMAccountEntryList &entries, sqlite3 *database) = 0;
    [[nodiscard]] virtual bool updateEntries(const TLMAccountEntryList &entries, sqlite3 *database) = 0;
    // Stores the flags of the entries with one new modification time.
    [[nodiscard]] virtual bool updateEntryFlagsInEntries(const TLMAccountEntryList &entries) = 0;
    // One removal row (creator, number, now) per identifier in the named removal table.
    [[nodiscard]] virtual bool addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                                           sqlite3 *database) = 0;

    virtual std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) = 0;
    virtual std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &name) = 0;
    virtual std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &fullName) = 0;
    // The category of that full name ("Parent:Child"), made with its missing levels when needed.
    [[nodiscard]] virtual std::shared_ptr<TLMAccountEntryCategory>
    addCategoryWithFullName(const QString &fullName) = 0;
    virtual bool categoryIsInUse(const TLMAccountEntryCategory &category) = 0;
    // Every category: each top-level one followed by all its descendants.
    virtual TLMAccountEntryCategoryList allCategories() = 0;

    // The document's own list, not a copy.
    virtual TLMCurrencyList &currencies() = 0;
    // The base currency; never null.
    virtual std::shared_ptr<TLMCurrency> currency() = 0;
    virtual std::shared_ptr<TLMCurrency> currencyWithCode(const QString &code) = 0;

    // Check addresses and check payees: the document's own lists, not copies, and the lookups
    // among them (names compared ignoring letter case).
    virtual TLMCheckAddressList &checkAddresses() = 0;
    virtual TLMCheckToList &checkTos() = 0;
    virtual std::shared_ptr<TLMCheckAddress> checkAddressWithIdee(const QVUIID &idee);
    // A new list of the addresses of that payee, in list order.
    virtual TLMCheckAddressList checkAddressesWithTo(const QString &to);
    // The first payee of that name.
    virtual std::shared_ptr<TLMCheckTo> checkToWithTo(const QString &to);

    // The preferences of that account, made from the template when it has none yet.
    virtual std::shared_ptr<TLMAccountPreferences>
    accountPreferencesForAccountWithIdee(const QVUIID &idee) = 0;
    virtual void removeAccountPreferencesForAccountWithIdee(const QVUIID &idee) = 0;
};
