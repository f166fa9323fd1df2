// One line of an account's register: a dated, signed amount with a payee or payer, description,
// category, type, optional check number, notes and flag bits. An entry may be split into lines
// and may be one half of a transfer. Accounts share their entries through std::shared_ptr; the
// entry's account, and each split line's entry, are plain pointers that the owner keeps right.
// The flag bits are stored as they are in the document's rows and dictionaries.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryStore.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "model/records/TLMSyncing.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TLMAccount;
class TLMCurrency;
struct sqlite3;
struct sqlite3_stmt;

class TLMAccountEntry : public TLMSyncing
{
public:
    enum EntryFlag : int32_t {
        DebitFlag = 0x1,
        DepositFlag = 0x2,
        LinkedFlag = 0x4,
        CheckFlag = 0x10,
        ScheduledFlag = 0x20,
        TaxDeductibleFlag = 0x40,
        VoidFlag = 0x80,
        ClearedFlag = 0x100,
        SplitFlag = 0x200,
        ExpandedInEntryFlag = 0x400,
        ExpandedInReconcileFlag = 0x800,
        ExpandedInAllAccountsFlag = 0x1000,
        ImportedFlag = 0x2000,
        ReconciledFlag = 0x4000,
        PrintedFlag = 0x8000,
        ExcludedFromAutomaticCheckNumberingFlag = 0x10000,
        // The check address was picked in the check chooser, which then keeps it.
        CheckAddressChosenFlag = 0x20000,
    };

    using SplitLineItems = QList<std::shared_ptr<TLMAccountEntrySplitLineItem>>;
    // A register comparator: -1, 0 or 1 for the receiver against the argument.
    using Comparator = int (TLMAccountEntry::*)(const TLMAccountEntry &) const;

    TLMAccountEntry();
    // A new entry whose three times are left at 0, for a reader that sets them from a row: a load
    // of many entries does not read the clock for times it overwrites.
    struct WithoutTimes
    {
        explicit WithoutTimes() = default;
    };
    explicit TLMAccountEntry(WithoutTimes);
    // A new entry for a reader that sets every field from a row: beside the times, the identifiers
    // it overwrites are left as they are rather than made null, since each null identifier takes a
    // random number under a lock that registers read side by side would wait on.
    struct FromRow
    {
        explicit FromRow() = default;
    };
    explicit TLMAccountEntry(FromRow) {}
    // An entry from its dictionary form; what is missing or of the wrong kind is logged and keeps
    // the value of a new entry.
    explicit TLMAccountEntry(const QVariantMap &dictionary);
    // Split lines point back at their entry, so an entry is never copied by value: copies go
    // through the dictionary form (copy, entryWithEntry).
    TLMAccountEntry(const TLMAccountEntry &) = delete;
    TLMAccountEntry &operator=(const TLMAccountEntry &) = delete;
    // A new entry made in the store, where the program makes its entries: walks over many of them
    // then read their summaries (TLMAccountEntryStore.h) rather than the entries.
    template <class... Arguments> static std::shared_ptr<TLMAccountEntry> make(Arguments &&...arguments)
    {
        return std::allocate_shared<TLMAccountEntry>(TLMAccountEntryAllocator<TLMAccountEntry>(),
                                                     std::forward<Arguments>(arguments)...);
    }

    // A new entry of this base class from the other entry's dictionary, in the other's account.
    static std::shared_ptr<TLMAccountEntry> entryWithEntry(const TLMAccountEntry &entry);
    // A copy of the receiver's own class, with the same identifier. Subclasses override it.
    virtual std::shared_ptr<TLMAccountEntry> copy() const;

    virtual QVariantMap asDictionary() const;

    // Rows. An entry is one row of `entries` (the 34 columns below, in this order), its split
    // lines rows of `splitlineitems`, its removal a row of `removedentries`. Every writer is all
    // or nothing: on a failure the database is left as it was, no savepoint stays open, the
    // errors are in the calling thread's error scope and the answer is false. A null database
    // answers false at once.
    static constexpr const char *SQLite3ColumnList =
        "accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,categoryCreator,"
        "categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,scheduleNumber,"
        "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,"
        "folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,checkAddressNumber,"
        "createdDate,importIdentificationDataVersion,importIdentificationDataImportedDate,"
        "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
        "importIdentificationDataOriginalDataHash";
    // The statements that store a whole row, prepared once by writers of many rows too: the INSERT
    // of every column, and the UPDATE of every column but the identifier, which its WHERE names
    // (creator, then number).
    static constexpr const char *SQLite3UpdateSQL =
        "UPDATE entries SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
        "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
        "scheduleCreator=?,scheduleNumber=?,linkedEntryCreator=?,linkedEntryNumber=?,linkedAccountCreator=?,"
        "linkedAccountNumber=?,linkedExchangedAmount=?,folderCreator=?,folderNumber=?,modifiedDate=?,"
        "userModifiedDate=?,checkAddressCreator=?,checkAddressNumber=?,createdDate=?,"
        "importIdentificationDataVersion=?,importIdentificationDataImportedDate=?,"
        "importIdentificationDataOriginalDate=?,importIdentificationDataOriginalAmount=?,"
        "importIdentificationDataOriginalDataHash=? WHERE creator=? AND number=?";
    static constexpr const char *SQLite3InsertSQL =
        "INSERT into entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
        "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,"
        "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
        "linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,"
        "checkAddressNumber,createdDate,importIdentificationDataVersion,importIdentificationDataImportedDate,"
        "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
        "importIdentificationDataOriginalDataHash) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    enum class SQLite3Column {
        accountCreator,
        accountNumber,
        creator,
        number,
        date,
        amount,
        checkNumber,
        entryFlags,
        categoryCreator,
        categoryNumber,
        typeCreator,
        typeNumber,
        description,
        toFrom,
        notes,
        scheduleCreator,
        scheduleNumber,
        linkedEntryCreator,
        linkedEntryNumber,
        linkedAccountCreator,
        linkedAccountNumber,
        linkedExchangedAmount,
        folderCreator,
        folderNumber,
        modifiedDate,
        userModifiedDate,
        checkAddressCreator,
        checkAddressNumber,
        createdDate,
        importIdentificationDataVersion,
        importIdentificationDataImportedDate,
        importIdentificationDataOriginalDate,
        importIdentificationDataOriginalAmount,
        importIdentificationDataOriginalDataHash,
    };
    // The 32 columns of the older layout, which had no folder pair: from `folderCreator` on, every
    // column stands two places earlier than in the list above.
    static constexpr const char *SQLite3OlderLayoutColumnList =
        "accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,categoryCreator,"
        "categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,scheduleNumber,"
        "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,"
        "modifiedDate,userModifiedDate,checkAddressCreator,checkAddressNumber,createdDate,"
        "importIdentificationDataVersion,importIdentificationDataImportedDate,"
        "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
        "importIdentificationDataOriginalDataHash";
    enum class SQLite3OlderLayoutColumn {
        accountCreator,
        accountNumber,
        creator,
        number,
        date,
        amount,
        checkNumber,
        entryFlags,
        categoryCreator,
        categoryNumber,
        typeCreator,
        typeNumber,
        description,
        toFrom,
        notes,
        scheduleCreator,
        scheduleNumber,
        linkedEntryCreator,
        linkedEntryNumber,
        linkedAccountCreator,
        linkedAccountNumber,
        linkedExchangedAmount,
        modifiedDate,
        userModifiedDate,
        checkAddressCreator,
        checkAddressNumber,
        createdDate,
        importIdentificationDataVersion,
        importIdentificationDataImportedDate,
        importIdentificationDataOriginalDate,
        importIdentificationDataOriginalAmount,
        importIdentificationDataOriginalDataHash,
    };
    // A new entry from the row the statement stands on, with its split lines when the row's split
    // bit is set. Null for a null statement, and when the split lines cannot all be read: an entry
    // with some of its lines would carry a wrong amount into the next write.
    [[nodiscard]] static std::shared_ptr<TLMAccountEntry> entryWithSQLite3(sqlite3_stmt *statement);
    // Every entry of the account with its split lines, in the order the entries are stored, read in
    // two statements however many entries are split. Nothing when a statement fails: a register
    // with entries or lines missing would show wrong balances.
    [[nodiscard]] static std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
    entriesOfAccountWithSQLite3(sqlite3 *database, const QVUIID &account);
    // The same for one list of the account: the entries filed in no folder when the folder's
    // creator is the null creator, otherwise those filed in that folder.
    [[nodiscard]] static std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
    entriesOfAccountWithSQLite3(sqlite3 *database, const QVUIID &account, const QVUIID &folder);
    // A stretch of the stored rows, by their rowid: from `from` up to, not including, `to`.
    struct RowidRange
    {
        qint64 from = 0;
        qint64 to = 0;
    };
    // The same read through `reader`, another connection to the database that `storedIn` writes,
    // for a read on a thread of its own: the entries are then written back through `storedIn` as if
    // they had been read through it. With `rows`, only the entries stored there, so that several
    // threads can read parts of one large list.
    [[nodiscard]] static std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
    entriesOfAccountWithSQLite3(sqlite3 *reader, const sqlite3 *storedIn, const QVUIID &account,
                                const QVUIID &folder, std::optional<RowidRange> rows = std::nullopt);
    // The dictionary form of a row of the older layout (SQLite3OlderLayoutColumnList), with its
    // split lines; an empty map for a null statement and when the split lines cannot all be
    // read.
    static QVariantMap SQLite3ToEntryDictionary(sqlite3_stmt *statement);
    // Inserts or updates the entry's row, then rewrites its split lines. The writers are virtual:
    // a subclass that keeps its rows in tables of its own is written there through an entry too.
    [[nodiscard]] virtual bool writeToSQLite3(sqlite3 *database) const;
    // Sets the modification time to now and stores only that column; an entry without a row is
    // written whole. A failure keeps the previous time.
    [[nodiscard]] virtual bool updateModifiedDateWithSQLite3(sqlite3 *database);
    // Deletes the row and the split lines and adds a tombstone with the time of the removal. An
    // entry that has no row still gets its tombstone.
    [[nodiscard]] virtual bool removeFromSQLite3(sqlite3 *database) const;
    // The same for many entries in one savepoint, so that a thousand removals make one
    // transaction rather than a thousand nested ones; a failure leaves every row in place.
    [[nodiscard]] static bool removeEntriesFromSQLite3(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                                       sqlite3 *database);
    // Replaces the stored split lines with the entry's list, in list order, in the table that
    // SQLite3SplitLineItemsTable names.
    [[nodiscard]] bool writeSplitLineItemsToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeSplitLineItemsFromSQLite3(sqlite3 *database) const;

    // The account whose register holds the entry; not owned.
    TLMAccount *account() const { return m_account; }
    // The account left is told, unless it took the entry out of its lists first: its balances
    // may no longer be walked from where its entries changed.
    void setAccount(TLMAccount *account);
    QVUIID idee() const override { return m_idee; }
    // What the entry knew of its stored rows belonged to the old identifier.
    void setIdee(const QVUIID &idee) override
    {
        m_idee = idee;
        m_storedRows = {};
        balanceInputsChangedFrom(m_date);
    }
    // Moves TLMEntryBalanceRevision and tells the account holding the entry that its balances
    // change from `date` on (the earlier of two dates when the date moved).
    void balanceInputsChangedFrom(int32_t date);
    int32_t date() const { return m_date; }
    // A negative date number is ignored.
    void setDate(int32_t date);
    // The split total while the entry has lines, otherwise the stored amount.
    double amount() const;
    // The stored field itself, which some account totals read.
    double storedAmount() const { return m_amount; }
    void setAmount(double amount);
    int32_t checkNumber() const { return m_checkNumber; }
    void setCheckNumber(int32_t checkNumber) { m_checkNumber = checkNumber; }
    int32_t entryFlags() const { return m_entryFlags; }
    QVUIID category() const { return m_category; }
    void setCategory(const QVUIID &category) { storeCategory(category); }
    QVUIID type() const { return m_type; }
    void setType(const QVUIID &type) { m_type = type; }
    const QString &description() const { return m_description; }
    // A null text keeps the previous description.
    void setDescription(const QString &description);
    const QString &toFrom() const { return m_toFrom; }
    // A null text keeps the previous payee or payer.
    void setToFrom(const QString &toFrom);
    QString notes() const { return m_notes; }
    // A null text stores the empty text.
    void setNotes(const QString &notes);
    QVUIID checkAddress() const { return m_checkAddress; }
    void setCheckAddress(const QVUIID &checkAddress) { m_checkAddress = checkAddress; }
    QVUIID linkedEntry() const { return m_linkedEntry; }
    void setLinkedEntry(const QVUIID &linkedEntry) { m_linkedEntry = linkedEntry; }
    QVUIID linkedAccount() const { return m_linkedAccount; }
    void setLinkedAccount(const QVUIID &linkedAccount) { m_linkedAccount = linkedAccount; }
    double linkedExchangedAmount() const { return m_linkedExchangedAmount; }
    void setLinkedExchangedAmount(double amount);
    double cachedRunningBalance() const { return m_cachedRunningBalance; }
    void setCachedRunningBalance(double balance);
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }
    double userModifiedDate() const { return m_userModifiedDate; }
    void setUserModifiedDate(double date) { m_userModifiedDate = date; }
    // Both change times at once, for a change the user made.
    void setModifiedDates(double date);
    double createdDate() const { return m_createdDate; }
    void setCreatedDate(double date) { m_createdDate = date; }
    // Null when the entry was not imported.
    const TLMImportIdentificationData *importIdentificationData() const;
    // Keeps a copy; null clears it.
    void setImportIdentificationData(const TLMImportIdentificationData *data);
    // The schedule reference of the row; only the row reader and writers use it.
    QVUIID schedule() const { return m_schedule; }

    // Flags.
    bool isDebit() const { return entryFlag(DebitFlag); }
    // Debit and deposit exclude each other: setting one clears the other.
    void setIsDebit(bool value) { setKind(DebitFlag, value); }
    bool isDeposit() const { return entryFlag(DepositFlag); }
    void setIsDeposit(bool value) { setKind(DepositFlag, value); }
    bool isLinked() const { return entryFlag(LinkedFlag); }
    // Clearing the flag also forgets the other half: both links become fresh null identifiers.
    void setIsLinked(bool value);
    bool isCheck() const { return entryFlag(CheckFlag); }
    void setIsCheck(bool value) { setEntryFlag(CheckFlag, value); }
    bool isScheduled() const { return entryFlag(ScheduledFlag); }
    void setScheduled(bool value) { setEntryFlag(ScheduledFlag, value); }
    bool isTaxDeductible() const { return entryFlag(TaxDeductibleFlag); }
    void setTaxDeductible(bool value) { setEntryFlag(TaxDeductibleFlag, value); }
    bool isVoid() const { return entryFlag(VoidFlag); }
    void setVoid(bool value) { setEntryFlag(VoidFlag, value); }
    bool cleared() const { return entryFlag(ClearedFlag); }
    void setCleared(bool value) { setEntryFlag(ClearedFlag, value); }
    // Follows the split list; only the list operations below set it.
    bool isSplit() const { return entryFlag(SplitFlag); }
    void setSplit(bool value) { setEntryFlag(SplitFlag, value); }
    bool isExpandedInEntry() const { return entryFlag(ExpandedInEntryFlag); }
    void setIsExpandedInEntry(bool value) { setEntryFlag(ExpandedInEntryFlag, value); }
    bool isExpandedInReconcile() const { return entryFlag(ExpandedInReconcileFlag); }
    void setIsExpandedInReconcile(bool value) { setEntryFlag(ExpandedInReconcileFlag, value); }
    bool isExpandedInAllAccounts() const { return entryFlag(ExpandedInAllAccountsFlag); }
    void setIsExpandedInAllAccounts(bool value) { setEntryFlag(ExpandedInAllAccountsFlag, value); }
    bool isImported() const { return entryFlag(ImportedFlag); }
    void setIsImported(bool value) { setEntryFlag(ImportedFlag, value); }
    bool reconciled() const { return entryFlag(ReconciledFlag); }
    void setReconciled(bool value) { setEntryFlag(ReconciledFlag, value); }
    bool printed() const { return entryFlag(PrintedFlag); }
    void setPrinted(bool value) { setEntryFlag(PrintedFlag, value); }
    bool excludedFromAutomaticCheckNumbering() const
    {
        return entryFlag(ExcludedFromAutomaticCheckNumberingFlag);
    }
    void setExcludedFromAutomaticCheckNumbering(bool value)
    {
        setEntryFlag(ExcludedFromAutomaticCheckNumberingFlag, value);
    }
    // Sets or clears every bit of the mask.
    void setEntryFlag(int32_t mask, bool value);
    // Asks for the cache line of the flags, date and category ahead of a walk that reads only them.
    void prefetchFlags() const { __builtin_prefetch(&m_entryFlags); }
    // True when any bit of the mask is set.
    bool entryFlag(int32_t mask) const { return (m_entryFlags & mask) != 0; }

    // Split lines.
    const SplitLineItems &splitLineItems() const { return m_splitLineItems; }
    // Replaces the list; the lines' entry pointers are left as they are.
    void setSplitLineItems(const SplitLineItems &lines);
    void addSplitLineItemWithCategory(const QVUIID &category, const QString &description,
                                      const QString &toFrom, double amount);
    void addSplitLineItem(const std::shared_ptr<TLMAccountEntrySplitLineItem> &line);
    // Ignored for a null line or an index outside 0…count (count appends).
    void insertSplitLineItem(const std::shared_ptr<TLMAccountEntrySplitLineItem> &line, qsizetype index);
    void removeSplitLineItemAtIndex(qsizetype index);
    void removeSplitLineItem(const TLMAccountEntrySplitLineItem *line);
    void removeAllSplitLineItems();
    double splitTotal() const;

    // Display texts; empty when the lookup finds nothing. A type numbered 100 that the account
    // does not know is the other half of a transfer.
    QString typeName() const;
    QString categoryName() const;
    QString categoryFullName() const;

    // Register comparators: ascending and descending twins, each ending with an identifier
    // tie-break so that equal keys keep one repeatable order.
    int accountIsGreaterThan(const TLMAccountEntry &other) const;
    int accountIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int checkNumberIsGreaterThan(const TLMAccountEntry &other) const;
    int checkNumberIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int dateIsGreaterThan(const TLMAccountEntry &other) const;
    int dateIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int datePrimaryCheckSecondaryIsGreaterThan(const TLMAccountEntry &other) const;
    int datePrimaryCheckSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int descriptionIsGreaterThan(const TLMAccountEntry &other) const;
    int descriptionIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int toFromIsGreaterThan(const TLMAccountEntry &other) const;
    int toFromIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int typePrimaryDateSecondaryIsGreaterThan(const TLMAccountEntry &other) const;
    int typePrimaryDateSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int categoryPrimaryDateSecondaryIsGreaterThan(const TLMAccountEntry &other) const;
    int categoryPrimaryDateSecondaryIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int amountIsGreaterThan(const TLMAccountEntry &other) const;
    int amountIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int balanceIsGreaterThan(const TLMAccountEntry &other) const;
    int balanceIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int ideeIsGreaterThan(const TLMAccountEntry &other) const;
    int ideeIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int clearedIsGreaterThan(const TLMAccountEntry &other) const;
    int clearedIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int taxDeductibleIsGreaterThan(const TLMAccountEntry &other) const;
    int taxDeductibleIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int notesIsGreaterThan(const TLMAccountEntry &other) const;
    int notesIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int modifiedDateIsGreaterThan(const TLMAccountEntry &other) const;
    int modifiedDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int userModifiedDateIsGreaterThan(const TLMAccountEntry &other) const;
    int userModifiedDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    int createdDateIsGreaterThan(const TLMAccountEntry &other) const;
    int createdDateIsGreaterThan_Reversed(const TLMAccountEntry &other) const;
    // For lists in which every entry was imported; no tie-break.
    int importIdentificationDataOriginalDateIsGreaterThan(const TLMAccountEntry &other) const;
    int importIdentificationDataOriginalAmountIsGreaterThan(const TLMAccountEntry &other) const;

    // How much of two entries agrees, from 0 to 1.
    float compareToEntry(const TLMAccountEntry &other) const;

    // Text and spoken forms. The text form is fourteen fields per register line, for the account's
    // text export and for copying register rows as text; the header names them.
    struct TextOptions
    {
        // 10 selects the tab as field delimiter, anything else the comma.
        int dataFormat = 0;
        // Overrides dataFormat when not null.
        QString fieldDelimiter;
        // The currency of the Amount and Balance fields; none keeps the account's.
        std::shared_ptr<TLMCurrency> exportCurrency;
        // Applied in order to the split lines of a split entry. Filters depend on entries, so they
        // come here as their split-line selection (TLMFilter::filterSplitLineItems).
        QList<std::function<SplitLineItems(const SplitLineItems &)>> exportFilters;
        // Pattern of the Date field; null gives "M/d/yyyy".
        QString dateFormat;
        // One line per split line after the entry's line.
        bool includeSplitLineItems = false;
        // Keeps the Amount field of a split entry's own line, which is empty otherwise.
        bool includeParentEntryAmounts = false;
    };
    static QString textStringHeaderWithFieldDelimiter(const QString &delimiter);
    // The entry line's fields; with split lines included and a list given, the split lines'
    // fields go there. No fields at all when the export filters leave no split line.
    QStringList textComponentsWithOptions(const TextOptions &options,
                                          QList<QStringList> *splitLineItemComponents = nullptr) const;
    // The entry's line and its included split lines, each field formatted for the delimiter, with
    // no line break at the end; empty when the export filters leave no split line.
    QString asTextStringWithOptions(const TextOptions &options) const;
    // The sentence the speech commands read out.
    QString asSpeakableString() const;

    // Transfers. Makes `other` the mirror image of this entry, its other half: linked to this
    // entry and its account, the opposite kind and sign, the same category, description, date, void
    // flag and split lines, amounts in the other account's currency. The receiver is not changed.
    void syncToEntry(TLMAccountEntry &other) const;

protected:
    // Reads a dictionary into an entry that holds the values of a new entry.
    virtual void initWithDictionary(const QVariantMap &dictionary);
    // Makes the receiver a copy of `entry` through the dictionary form, in the same account.
    void initWithEntry(const TLMAccountEntry &entry);
    // Reads the row the statement stands on into an entry that holds the values of a new entry;
    // false when the split lines could not be read.
    [[nodiscard]] bool initWithSQLite3(sqlite3_stmt *statement);
    // The fields of the row the statement stands on, without the split lines.
    void readRowWithSQLite3(sqlite3_stmt *statement);
    // The table of the split lines' rows, of the layout of `splitlineitems`; one of the program's
    // own table names.
    virtual const char *SQLite3SplitLineItemsTable() const { return "splitlineitems"; }

private:
    // The entries of the account, of one folder's list when `folder` is given and of those rows
    // of it alone when `rows` is too, read through `database` and written back through `storedIn`.
    [[nodiscard]] static std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
    readEntriesOfAccount(sqlite3 *database, const sqlite3 *storedIn, const QVUIID &account,
                         const QVUIID *folder, const RowidRange *rows = nullptr);
    // The entry's own row, inserted or updated, inside writeToSQLite3's savepoint. Says in
    // `splitLinesMayBeStored` whether rows of split lines may be stored under the identifier.
    [[nodiscard]] bool writeRowToSQLite3(sqlite3 *database, bool &splitLinesMayBeStored) const;
    // The entry's whole row, updated (SQLite3UpdateSQL) or inserted (SQLite3InsertSQL).
    [[nodiscard]] bool stepRowStatement(sqlite3 *database, bool update) const;
    // The split lines' rows replaced by the entry's lines, inside a savepoint of the caller's;
    // the old rows are deleted first unless the caller knows there are none.
    [[nodiscard]] bool replaceSplitLineItemsInSQLite3(sqlite3 *database, bool deleteStoredLines = true) const;
    // Keeps what a read or write on `database` showed: the row exists, with lines when the entry has some.
    void learnStoredRows(const sqlite3 *database) const;
    // Deletes the rows of the entry's split lines, in the caller's savepoint and error scope.
    [[nodiscard]] bool deleteSplitLineRows(sqlite3 *database) const;
    void setKind(int32_t kindFlag, bool value);
    TLMAccountEntrySummary *attachSummary() const
    {
        TLMAccountEntrySummary *summary = TLMAccountEntryStore::summaryOf(this);
        if (summary)
            *summary = {m_entryFlags, m_category, false};
        return summary;
    }
    void storeFlags(int32_t flags)
    {
        m_entryFlags = flags;
        if (m_summary)
            m_summary->entryFlags = flags;
    }
    void storeCategory(const QVUIID &category)
    {
        m_category = category;
        if (m_summary)
            m_summary->category = category;
    }
    // After every change of the split lines.
    void noteSplitLines()
    {
        if (m_summary)
            m_summary->hasSplitLines = !m_splitLineItems.isEmpty();
    }

    // What walks over many entries read (the account, flags, date, category, amount and lines, the
    // identifier) comes first, together: a total or a look-up then reads one stretch of memory per
    // entry. The flags, date and category fill one aligned 16 bytes, so that a walk testing only
    // them reads one cache line of each entry.
    TLMAccount *m_account = nullptr;
    int32_t m_entryFlags = 0;
    int32_t m_date = 0;
    QVUIID m_category;
    // The summary of the flags, category and split lines that the store keeps beside its other
    // entries' (see TLMAccountEntryStore.h), null for an entry made outside it. Every change of
    // them goes through storeFlags, storeCategory or noteSplitLines, which keep the two alike.
    TLMAccountEntrySummary *const m_summary = attachSummary();
    double m_amount = 0;
    SplitLineItems m_splitLineItems;
    QVUIID m_idee;
    int32_t m_checkNumber = -1;
    QVUIID m_type;
    QString m_description = QStringLiteral("");
    QString m_toFrom = QStringLiteral("");
    QString m_notes = QStringLiteral("");
    QVUIID m_checkAddress;
    QVUIID m_linkedEntry;
    QVUIID m_linkedAccount;
    double m_linkedExchangedAmount = 0;
    QVUIID m_schedule;
    double m_cachedRunningBalance = 0;
    double m_modifiedDate = 0;
    double m_userModifiedDate = 0;
    double m_createdDate = 0;
    std::optional<TLMImportIdentificationData> m_importIdentificationData;

    // What the entry learned of its rows in one database, so that a rewrite there need not look
    // them up: the row exists, and whether split-line rows may be stored under the identifier.
    // Set by a read of the row and by a write that reached the database; a failed write leaves it
    // as it was. Another handle learns nothing from it. The row's existence is checked by the
    // UPDATE itself (no row changed: written anew), so a row removed behind the entry's back by an
    // account's removal, a merge or a rolled-back transaction is never lost.
    struct StoredRows
    {
        const sqlite3 *database = nullptr;
        bool splitLinesMayBeStored = true;
    };
    mutable StoredRows m_storedRows;
};

// Sorts a list of entries by a register comparator, keeping entries the comparator finds equal in
// their order.
void TLMSortEntries(QList<std::shared_ptr<TLMAccountEntry>> &entries, TLMAccountEntry::Comparator comparator);
