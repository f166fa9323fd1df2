// A folder of an account: entries of the account kept apart from its register. The folder's
// entries still belong to the account and count in its balances, check numbers and completion
// lists; the account walks them after its own list. A folder is one row of `folders`, written by
// its account (TLMAccountFolders.cpp); its entries are rows of `entries` that carry the folder's
// identifier in `folderCreator`/`folderNumber`.
//
// What reads or makes entries (the list read on first use, the dictionary form, the totals) is
// built on the register (TLMAccountFolderEntries.cpp), since an entry names its folder when it is
// stored.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMEntryBalanceRevision.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class TLMAccount;
class TLMAccountEntry;
struct sqlite3_stmt;

class TLMAccountFolder
{
public:
    // The columns of `folders` that the statements handed to the readers select, in this order.
    static constexpr const char *SQLite3ColumnList =
        "name,creator,number,modifiedDate,accountCreator,accountNumber";
    enum class SQLite3Column { name, creator, number, modifiedDate, accountCreator, accountNumber };
    // "name" (when the column is not NULL), "idee" and "modifiedDate" of the row the statement
    // stands on; empty for a null statement.
    static QVariantMap SQLite3ToFolderDictionary(sqlite3_stmt *statement);
    // The folder of that dictionary; null for a null statement.
    static std::shared_ptr<TLMAccountFolder> folderWithSQLite3(sqlite3_stmt *statement);

    // Named "Untitled", a null identifier, no account, entries not read yet, modified now.
    TLMAccountFolder();
    // The keys that are present, over the values of a new folder: "name", "idee", "entries",
    // "modifiedDate".
    explicit TLMAccountFolder(const QVariantMap &dictionary);
    TLMAccountFolder(const TLMAccountFolder &) = delete;
    TLMAccountFolder &operator=(const TLMAccountFolder &) = delete;

    // "name", "idee", "modifiedDate" and "entries", the dictionaries of the entries held now (none
    // are read for it).
    QVariantMap asDictionary() const;
    // Replaces the list with the entries of an array of entry dictionaries and answers it; what
    // is not a dictionary, or not an entry, is logged and skipped. Anything but an array is logged
    // and answers nothing, leaving the list as it was.
    std::optional<QList<std::shared_ptr<TLMAccountEntry>>> initEntries(const QVariant &array);

    QVUIID idee() const { return m_idee; }
    void setIdee(const QVUIID &idee) { m_idee = idee; }
    QString name() const { return m_name; }
    // A null text names the folder "Untitled".
    void setName(const QString &name);
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }
    // The owning account; not owned.
    TLMAccount *account() const { return m_account; }
    void setAccount(TLMAccount *account) { m_account = account; }

    // The folder's entries, in the order they were filed; the account adds to and removes from
    // it. The first call reads them from the rows filed in this folder, each pointing back at the
    // folder's account; a read that fails keeps none of them (a folder missing some would count
    // wrong balances), with the errors in the caller's scope, and is not tried again.
    QList<std::shared_ptr<TLMAccountEntry>> &entries();
    // The list as held, null while it has not been read.
    const QList<std::shared_ptr<TLMAccountEntry>> *heldEntries() const
    {
        return m_entries ? &*m_entries : nullptr;
    }
    void setEntries(const QList<std::shared_ptr<TLMAccountEntry>> &entries)
    {
        m_entries = entries;
        TLMEntryBalanceInputsChanged();
    }

    // The amounts of the entries that are not void, rounded once; today's leaves out those dated
    // after today.
    double total();
    double todaysTotal();

private:
    QString m_name;
    QVUIID m_idee;
    std::optional<QList<std::shared_ptr<TLMAccountEntry>>> m_entries;
    TLMAccount *m_account = nullptr;
    double m_modifiedDate = 0;
};
