// A bank or credit-card account of a document: its identity and name, icons, entry types, starting
// balance and currency, password, completion-list settings, the quick filters of its register and
// reconcile lists, its import and export options and its reconciliation data. A new account holds
// the defaults a freshly added account starts with. The account's row of `accounts`, its four
// preferred lists and its removal are written in TLMAccountRows.cpp and TLMAccountRemoval.cpp; its
// entry types in TLMAccountTypes.cpp.
//
// The lists of schedules, summaries, smart folders and folders belong to the account; their
// records read and write their own rows.
#pragma once

#include "foundation/collections/QVNSIndexSetAdditions.h"
#include "foundation/collections/QVPointerSet.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/records/TLMSyncing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TLMAccountEntry;
class TLMAccountEntryCategory;
class TLMAccountFolder;
class TLMAccountSchedule;
class TLMAccountSummary;
class TLMAccountsDocumentServices;
class TLMCurrency;
class TLMFilter;

using TLMAccountEntryTypeList = QList<std::shared_ptr<TLMAccountEntryType>>;
using TLMAccountEntryList = QList<std::shared_ptr<TLMAccountEntry>>;
// Entries of an account's lists, not owned: valid only while the account's lists are unchanged.
using TLMAccountEntryPointers = QList<TLMAccountEntry *>;

class TLMAccount : public TLMSyncing
{
public:
    // The data format version a new account carries.
    static constexpr int32_t currentVersion = 28;
    // The platform's default C-string encoding (UTF-8), the import encodings' default.
    static constexpr quint64 defaultCStringEncoding = 4;
    // A removal's tombstones: 0x1 for the account itself, 0x2 for every record removed with it.
    enum TrackRemovesStyle : int32_t { trackRemovesRecord = 0x1, trackRemovesChildren = 0x2 };

    TLMAccount();
    // Lets go of its entries: those still shared elsewhere no longer point back at the account.
    ~TLMAccount();
    TLMAccount(const TLMAccount &) = delete;
    TLMAccount &operator=(const TLMAccount &) = delete;

    // "<TLMAccount: address, name: name>", for the log.
    QString description() const;

    // The PNG pictures of the two default icons, from the program's resources.
    static QByteArray defaultIcon();
    static QByteArray defaultHighResolutionIcon();
    // The digest a password is kept as: SHA-1 of the text's UTF-8 bytes (20 bytes).
    static QByteArray passwordDigest(const QString &password);
    // What a password field shows for a password that is set and stays as it is: eight bullets.
    static QString passwordPlaceholder();
    // The text-import layout of a new account: 0, 10, ..., 90.
    static QList<int> defaultTextImportDataLayout();

    // Rows. Every writer runs in one savepoint of its own and answers true only when every statement
    // reached the database; after a failure the tables and the account are as they were, and the
    // errors are in the caller's error scope. A null database answers false and touches nothing.

    // The whole account: its row (inserted or updated in place), its types, smart folders, folders
    // and their orders, schedules, summaries and preferred lists. A list that holds nothing leaves
    // its rows as stored.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    // The narrow writers update some columns of the row; an account without a row yet is written
    // whole instead, with the full writer's answer.
    [[nodiscard]] bool writePostEntryEditDataToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeFilterSettingsToSQLite3(sqlite3 *database) const;
    // Sets modifiedDate to now first; a failure puts the previous time back.
    [[nodiscard]] bool updateModifiedDateWithSQLite3(sqlite3 *database);
    [[nodiscard]] bool writeSelectedSummaryToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeCheckPrintingTemplateIDToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeHiddenExcludedDisabledToSQLite3(sqlite3 *database) const;
    // Removes the account and everything of it, with the account's own tombstone only.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;
    // Removes an account's row and every row that belongs to it: entries and their split lines,
    // types, schedules and their split lines, summaries, folders, smart folders and preferred
    // lists. `style` says which tombstones are added (TrackRemovesStyle); they all carry the one
    // time of the removal, but a smart folder's, which carries its own.
    [[nodiscard]] static bool removeAccountIdee(const QVUIID &idee, sqlite3 *database, int32_t style);
    // Delete every row of an account in one table; true when the DELETE ran to its end.
    [[nodiscard]] static bool removeTypesForAccountIdee(const QVUIID &idee, sqlite3 *database);
    [[nodiscard]] static bool removeSummariesForAccountIdee(const QVUIID &idee, sqlite3 *database);
    [[nodiscard]] static bool removeFoldersForAccountIdee(const QVUIID &idee, sqlite3 *database);
    // Removes those smart folders of an account as filters; `style` is the filters' removal style.
    [[nodiscard]] static bool removeSmartFolders(const QList<QVUIID> &filters, sqlite3 *database,
                                                 int32_t style);

    // Entry types. The active list is what the entry sheets offer and what the `types` table holds;
    // inactive types are only found by name.
    const TLMAccountEntryTypeList &types() const { return m_types; }
    void setTypes(const TLMAccountEntryTypeList &types) { m_types = types; }
    const TLMAccountEntryTypeList &inactiveTypes() const { return m_inactiveTypes; }
    void setInactiveTypes(const TLMAccountEntryTypeList &types) { m_inactiveTypes = types; }
    // The active type with that identifier; null for the null creator or when there is none.
    TLMAccountEntryType *typeWithIdee(const QVUIID &idee) const;
    // The first debit (deposit) type of exactly that name, active ones first, then inactive ones.
    std::shared_ptr<TLMAccountEntryType> debitEntryTypeForName(const QString &name) const;
    std::shared_ptr<TLMAccountEntryType> depositEntryTypeForName(const QString &name) const;
    // The active debit (deposit) types, in list order.
    TLMAccountEntryTypeList debitTypes() const;
    TLMAccountEntryTypeList depositTypes() const;
    // Moves the type to the inactive list; it stops being a default type. Null is ignored.
    void deactivateType(const std::shared_ptr<TLMAccountEntryType> &type);
    std::shared_ptr<TLMAccountEntryType> defaultDebitType() const { return m_defaultDebitType; }
    void setDefaultDebitType(const std::shared_ptr<TLMAccountEntryType> &type) { m_defaultDebitType = type; }
    std::shared_ptr<TLMAccountEntryType> defaultDepositType() const { return m_defaultDepositType; }
    void setDefaultDepositType(const std::shared_ptr<TLMAccountEntryType> &type)
    {
        m_defaultDepositType = type;
    }
    // Replaces the account's rows of `types` with the active list.
    [[nodiscard]] bool writeTypesToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeTypesFromSQLite3(sqlite3 *database) const;
    // Retires removed types: a tombstone in `removedtypes` for each, in order, and the entries and
    // the schedules that used one each get one fresh null type identifier (entries one, schedules
    // another), so that nothing names a type that is gone. All or nothing, in a savepoint of its own.
    // `retired` receives each type's replacements, for the records in memory.
    struct RetiredType
    {
        QVUIID type;
        QVUIID entriesType;
        QVUIID schedulesType;
    };
    [[nodiscard]] static bool retireTypesInSQLite3(const TLMAccountEntryTypeList &types, sqlite3 *database,
                                                   QList<RetiredType> *retired = nullptr);
    // Stores a new modification time of one type; a failure puts the previous time back.
    [[nodiscard]] bool updateTypeModifiedDate(TLMAccountEntryType &type, sqlite3 *database) const;

    // The owning document; not owned.
    TLMAccountsDocumentServices *accountsController() const { return m_accountsController; }
    void setAccountsController(TLMAccountsDocumentServices *document) { m_accountsController = document; }
    // The document's category with that identifier; null without a document (TLMAccountSettings.cpp).
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) const;

    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }
    int32_t version() const { return m_version; }
    void setVersion(int32_t version) { m_version = version; }
    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);
    bool authenticated() const { return m_authenticated; }
    void setAuthenticated(bool authenticated) { m_authenticated = authenticated; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool excludedFromAllAccounts() const { return m_excludedFromAllAccounts; }
    void setExcludedFromAllAccounts(bool excluded) { m_excludedFromAllAccounts = excluded; }
    bool schedulesDisabled() const { return m_schedulesDisabled; }
    void setSchedulesDisabled(bool disabled) { m_schedulesDisabled = disabled; }
    bool displayExpanded() const { return m_displayExpanded; }
    void setDisplayExpanded(bool expanded) { m_displayExpanded = expanded; }

    // PNG data; empty for no icon. The window layer turns images into these bytes, flattening an
    // image of several sizes, and draws the matted icon (widgets/images/TLMAccountIconAdditions.h).
    QByteArray icon() const { return m_icon; }
    void setIcon(const QByteArray &png) { m_icon = png; }
    QByteArray highResolutionIcon() const { return m_highResolutionIcon; }
    void setHighResolutionIcon(const QByteArray &png) { m_highResolutionIcon = png; }

    const QList<std::shared_ptr<TLMAccountSchedule>> &schedules() const { return m_schedules; }
    // Schedules (TLMAccountSchedules.cpp); the list holds each object once (identity). Each
    // schedule writes its own rows.
    TLMAccountSchedule *scheduleWithIdee(const QVUIID &idee) const;
    // Appends a schedule not yet in the list and makes this its account. Null is ignored.
    void addSchedule(const std::shared_ptr<TLMAccountSchedule> &schedule);
    void removeSchedule(const TLMAccountSchedule *schedule);
    // Puts the new schedule in the old one's place; its account is left as it is. Nothing when
    // either is null or the old one is not in the list.
    void replaceSchedule(const TLMAccountSchedule *oldSchedule,
                         const std::shared_ptr<TLMAccountSchedule> &newSchedule);
    // The occurrences of all its schedules not yet committed: up to today (each schedule's count
    // is cached for the day), up to the given date number, and whether there is any up to today.
    // None while schedules are disabled.
    int32_t numberOfPendingScheduledEntries() const;
    int32_t numberOfPendingScheduledEntriesForDate(int32_t date) const;
    bool hasPendingScheduledEntries() const;
    // The entries held now in the own list (not read for it) and in every folder (read when needed).
    qsizetype entryCount();
    const QList<std::shared_ptr<TLMAccountSummary>> &summaries() const { return m_summaries; }
    // Summaries (TLMAccountSummaries.cpp): the list is kept in name order and holds each object
    // once (identity); their rows are stored through model/TLMAccountSummaryRows.h with this
    // account as their owner.
    [[nodiscard]] bool writeSummariesToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeSummary(const TLMAccountSummary &summary, sqlite3 *database) const;
    [[nodiscard]] bool updateSummaryModifiedDate(TLMAccountSummary &summary, sqlite3 *database) const;
    [[nodiscard]] bool removeSummariesFromSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeSummary(const TLMAccountSummary &summary, sqlite3 *database,
                                     int32_t style) const;
    // Replaces the list, kept in the order given.
    void setSummaries(const QList<std::shared_ptr<TLMAccountSummary>> &summaries);
    // Adds the summary with the account's own entries (read when they are not yet) and sorts the
    // list by name. Null is ignored.
    void addSummary(const std::shared_ptr<TLMAccountSummary> &summary);
    void removeSummary(const TLMAccountSummary *summary);
    // An index outside the list changes nothing.
    void selectSummaryAtIndex(qsizetype index);
    TLMAccountSummary *summaryWithIdee(const QVUIID &idee) const;
    const QList<std::shared_ptr<TLMFilter>> &smartFolders() const { return m_smartFolders; }
    const QList<std::shared_ptr<TLMAccountFolder>> &folders() const { return m_folders; }
    // The summary shown for this account: the one selected, else the first of the list; null for
    // none.
    std::shared_ptr<TLMAccountSummary> selectedSummary() const
    {
        return m_selectedSummary ? m_selectedSummary : m_summaries.value(0);
    }
    void setSelectedSummary(const std::shared_ptr<TLMAccountSummary> &summary)
    {
        m_selectedSummary = summary;
    }

    double cachedBalance() const { return m_cachedBalance; }
    void setCachedBalance(double balance) { m_cachedBalance = balance; }
    double cachedTodaysBalance() const { return m_cachedTodaysBalance; }
    void setCachedTodaysBalance(double balance) { m_cachedTodaysBalance = balance; }
    double startingBalance() const { return m_startingBalance; }
    // Rounded to cents.
    void setStartingBalance(double balance);
    // Never null.
    std::shared_ptr<TLMCurrency> currency() const { return m_currency; }
    // Null installs a new default currency: "USD", "US Dollar", "$" before amounts, rate 1.0, today.
    void setCurrency(const std::shared_ptr<TLMCurrency> &currency);
    int32_t startingCheckNumber() const { return m_startingCheckNumber; }
    void setStartingCheckNumber(int32_t number) { m_startingCheckNumber = number; }
    // The password's digest; the digest of the empty text means no password.
    QByteArray password() const { return m_password; }
    // A null digest stores the digest of the empty text.
    void setPassword(const QByteArray &digest);
    // Whether a password protects the account: its digest is not that of the empty text.
    bool hasPassword() const;

    int32_t descriptionsStyle() const { return m_descriptionsStyle; }
    void setDescriptionsStyle(int32_t style) { m_descriptionsStyle = style; }
    int32_t descriptionsSomeSelectionCount() const { return m_descriptionsSomeSelectionCount; }
    void setDescriptionsSomeSelectionCount(int32_t count) { m_descriptionsSomeSelectionCount = count; }
    int32_t toFromStyle() const { return m_toFromStyle; }
    void setToFromStyle(int32_t style) { m_toFromStyle = style; }
    int32_t toFromSomeSelectionCount() const { return m_toFromSomeSelectionCount; }
    void setToFromSomeSelectionCount(int32_t count) { m_toFromSomeSelectionCount = count; }
    // The completion lists and their Specific lists are in the register's block below.

    // The register's quick filter; a null text stores the empty text.
    int32_t entryFilterType() const { return m_entryFilterType; }
    void setEntryFilterType(int32_t type) { m_entryFilterType = type; }
    QString entryFilterData() const { return m_entryFilterData; }
    void setEntryFilterData(const QString &data);
    int32_t entryResolvedFilterType() const { return m_entryResolvedFilterType; }
    void setEntryResolvedFilterType(int32_t type) { m_entryResolvedFilterType = type; }
    int32_t entryTaxDeductibleFilterType() const { return m_entryTaxDeductibleFilterType; }
    void setEntryTaxDeductibleFilterType(int32_t type) { m_entryTaxDeductibleFilterType = type; }
    int32_t entryReconciledFilterType() const { return m_entryReconciledFilterType; }
    void setEntryReconciledFilterType(int32_t type) { m_entryReconciledFilterType = type; }
    int32_t entryDateFilterType() const { return m_entryDateFilterType; }
    void setEntryDateFilterType(int32_t type) { m_entryDateFilterType = type; }
    int32_t entryDateFilterStartDate() const { return m_entryDateFilterStartDate; }
    void setEntryDateFilterStartDate(int32_t date) { m_entryDateFilterStartDate = date; }
    int32_t entryDateFilterEndDate() const { return m_entryDateFilterEndDate; }
    void setEntryDateFilterEndDate(int32_t date) { m_entryDateFilterEndDate = date; }
    // The reconcile list's quick filter; a null text stores the empty text.
    int32_t reconcileFilterType() const { return m_reconcileFilterType; }
    void setReconcileFilterType(int32_t type) { m_reconcileFilterType = type; }
    QString reconcileFilterData() const { return m_reconcileFilterData; }
    void setReconcileFilterData(const QString &data);
    int32_t reconcileResolvedFilterType() const { return m_reconcileResolvedFilterType; }
    void setReconcileResolvedFilterType(int32_t type) { m_reconcileResolvedFilterType = type; }
    int32_t reconcileTaxDeductibleFilterType() const { return m_reconcileTaxDeductibleFilterType; }
    void setReconcileTaxDeductibleFilterType(int32_t type) { m_reconcileTaxDeductibleFilterType = type; }
    int32_t reconcileReconciledFilterType() const { return m_reconcileReconciledFilterType; }
    void setReconcileReconciledFilterType(int32_t type) { m_reconcileReconciledFilterType = type; }
    int32_t reconcileDateFilterType() const { return m_reconcileDateFilterType; }
    void setReconcileDateFilterType(int32_t type) { m_reconcileDateFilterType = type; }
    int32_t reconcileDateFilterStartDate() const { return m_reconcileDateFilterStartDate; }
    void setReconcileDateFilterStartDate(int32_t date) { m_reconcileDateFilterStartDate = date; }
    int32_t reconcileDateFilterEndDate() const { return m_reconcileDateFilterEndDate; }
    void setReconcileDateFilterEndDate(int32_t date) { m_reconcileDateFilterEndDate = date; }
    // The quick filter of the register (view type 1) or of the reconcile list (2; any other type
    // gives the register's), made afresh from the stored settings (TLMAccountQuickFilters.cpp).
    std::shared_ptr<TLMFilter> entryFilter() { return filterForViewType(1); }
    std::shared_ptr<TLMFilter> reconcileFilter() { return filterForViewType(2); }
    std::shared_ptr<TLMFilter> filterForViewType(int32_t viewType);
    // What the register (the reconcile list) shows: its quick filter applied to the selected
    // folder's entries, or else to the own list and then through the selected smart folder.
    TLMAccountEntryList entryFilteredEntries() { return filteredEntries(entryFilter()); }
    TLMAccountEntryList reconcileFilteredEntries() { return filteredEntries(reconcileFilter()); }
    // The same with a quick filter already made, for a caller that also keeps the filter.
    TLMAccountEntryList filteredEntries(const std::shared_ptr<TLMFilter> &quickFilter);

    // OFX import options.
    bool OFXImportZeroAmountsAsDeposits() const { return m_OFXImportZeroAmountsAsDeposits; }
    void setOFXImportZeroAmountsAsDeposits(bool value) { m_OFXImportZeroAmountsAsDeposits = value; }
    int32_t OFXImport_SwapOptions_Name() const { return m_OFXImport_SwapOptions_Name; }
    void setOFXImport_SwapOptions_Name(int32_t code) { m_OFXImport_SwapOptions_Name = code; }
    int32_t OFXImport_SwapOptions_Payee() const { return m_OFXImport_SwapOptions_Payee; }
    void setOFXImport_SwapOptions_Payee(int32_t code) { m_OFXImport_SwapOptions_Payee = code; }
    int32_t OFXImport_SwapOptions_Memo() const { return m_OFXImport_SwapOptions_Memo; }
    void setOFXImport_SwapOptions_Memo(int32_t code) { m_OFXImport_SwapOptions_Memo = code; }
    int32_t OFXImport_SwapOptions_TransactionType() const { return m_OFXImport_SwapOptions_TransactionType; }
    void setOFXImport_SwapOptions_TransactionType(int32_t code)
    {
        m_OFXImport_SwapOptions_TransactionType = code;
    }
    int32_t OFXImport_SwapOptions_ReferenceNumber() const { return m_OFXImport_SwapOptions_ReferenceNumber; }
    void setOFXImport_SwapOptions_ReferenceNumber(int32_t code)
    {
        m_OFXImport_SwapOptions_ReferenceNumber = code;
    }
    bool OFXImport_FindDuplicates() const { return m_OFXImport_FindDuplicates; }
    void setOFXImport_FindDuplicates(bool value) { m_OFXImport_FindDuplicates = value; }
    int32_t OFXImport_FindDuplicatesStyle() const { return m_OFXImport_FindDuplicatesStyle; }
    void setOFXImport_FindDuplicatesStyle(int32_t style) { m_OFXImport_FindDuplicatesStyle = style; }
    int32_t OFXImport_FindDuplicatesCompareTo() const { return m_OFXImport_FindDuplicatesCompareTo; }
    void setOFXImport_FindDuplicatesCompareTo(int32_t code) { m_OFXImport_FindDuplicatesCompareTo = code; }

    // QIF import options.
    quint64 QIFImportEncoding() const { return m_QIFImportEncoding; }
    void setQIFImportEncoding(quint64 encoding) { m_QIFImportEncoding = encoding; }
    int32_t QIFImportDateFormat() const { return m_QIFImportDateFormat; }
    void setQIFImportDateFormat(int32_t format) { m_QIFImportDateFormat = format; }
    // The separator setters of the QIF and text options store the empty text for a null one
    // (TLMAccountSettings.cpp).
    QString QIFImportDecimalSeparator() const { return m_QIFImportDecimalSeparator; }
    void setQIFImportDecimalSeparator(const QString &separator);
    QString QIFImportThousandsSeparator() const { return m_QIFImportThousandsSeparator; }
    void setQIFImportThousandsSeparator(const QString &separator);
    bool QIFImportZeroAmountsAsDeposits() const { return m_QIFImportZeroAmountsAsDeposits; }
    void setQIFImportZeroAmountsAsDeposits(bool value) { m_QIFImportZeroAmountsAsDeposits = value; }
    bool QIFImportAllCategories() const { return m_QIFImportAllCategories; }
    void setQIFImportAllCategories(bool value) { m_QIFImportAllCategories = value; }
    bool QIFImportSplitLineItems() const { return m_QIFImportSplitLineItems; }
    void setQIFImportSplitLineItems(bool value) { m_QIFImportSplitLineItems = value; }
    int32_t QIFImport_SwapOptions_ToFrom() const { return m_QIFImport_SwapOptions_ToFrom; }
    void setQIFImport_SwapOptions_ToFrom(int32_t code) { m_QIFImport_SwapOptions_ToFrom = code; }
    int32_t QIFImport_SwapOptions_Category() const { return m_QIFImport_SwapOptions_Category; }
    void setQIFImport_SwapOptions_Category(int32_t code) { m_QIFImport_SwapOptions_Category = code; }
    int32_t QIFImport_SwapOptions_Description() const { return m_QIFImport_SwapOptions_Description; }
    void setQIFImport_SwapOptions_Description(int32_t code) { m_QIFImport_SwapOptions_Description = code; }
    bool QIFImport_FindDuplicates() const { return m_QIFImport_FindDuplicates; }
    void setQIFImport_FindDuplicates(bool value) { m_QIFImport_FindDuplicates = value; }
    int32_t QIFImport_FindDuplicatesStyle() const { return m_QIFImport_FindDuplicatesStyle; }
    void setQIFImport_FindDuplicatesStyle(int32_t style) { m_QIFImport_FindDuplicatesStyle = style; }
    int32_t QIFImport_FindDuplicatesCompareTo() const { return m_QIFImport_FindDuplicatesCompareTo; }
    void setQIFImport_FindDuplicatesCompareTo(int32_t code) { m_QIFImport_FindDuplicatesCompareTo = code; }

    // Text import and export options.
    quint64 textImportEncoding() const { return m_textImportEncoding; }
    void setTextImportEncoding(quint64 encoding) { m_textImportEncoding = encoding; }
    QList<int> textImportDataLayout() const { return m_textImportDataLayout; }
    // An empty layout stores the default one.
    void setTextImportDataLayout(const QList<int> &layout);
    int32_t textImportSkipFirstRows() const { return m_textImportSkipFirstRows; }
    void setTextImportSkipFirstRows(int32_t rows) { m_textImportSkipFirstRows = rows; }
    int32_t textImportDataFormat() const { return m_textImportDataFormat; }
    void setTextImportDataFormat(int32_t format) { m_textImportDataFormat = format; }
    int32_t textImportDateFormat() const { return m_textImportDateFormat; }
    void setTextImportDateFormat(int32_t format) { m_textImportDateFormat = format; }
    QString textImportDecimalSeparator() const { return m_textImportDecimalSeparator; }
    void setTextImportDecimalSeparator(const QString &separator);
    QString textImportThousandsSeparator() const { return m_textImportThousandsSeparator; }
    void setTextImportThousandsSeparator(const QString &separator);
    bool textImportZeroAmountsAsDeposits() const { return m_textImportZeroAmountsAsDeposits; }
    void setTextImportZeroAmountsAsDeposits(bool value) { m_textImportZeroAmountsAsDeposits = value; }
    bool textImportEntryKindRuleEnabled() const { return m_textImportEntryKindRuleEnabled; }
    void setTextImportEntryKindRuleEnabled(bool value) { m_textImportEntryKindRuleEnabled = value; }
    // A null text stores the empty text, as does the rule value's setter.
    QString textImportEntryKindRuleFieldName() const { return m_textImportEntryKindRuleFieldName; }
    void setTextImportEntryKindRuleFieldName(const QString &name);
    int32_t textImportEntryKindRuleFieldIndex() const { return m_textImportEntryKindRuleFieldIndex; }
    void setTextImportEntryKindRuleFieldIndex(int32_t index) { m_textImportEntryKindRuleFieldIndex = index; }
    QString textImportEntryKindRuleValue() const { return m_textImportEntryKindRuleValue; }
    void setTextImportEntryKindRuleValue(const QString &value);
    bool textImportFindDuplicates() const { return m_textImportFindDuplicates; }
    void setTextImportFindDuplicates(bool value) { m_textImportFindDuplicates = value; }
    int32_t textImportFindDuplicatesStyle() const { return m_textImportFindDuplicatesStyle; }
    void setTextImportFindDuplicatesStyle(int32_t style) { m_textImportFindDuplicatesStyle = style; }
    int32_t textImportFindDuplicatesCompareTo() const { return m_textImportFindDuplicatesCompareTo; }
    void setTextImportFindDuplicatesCompareTo(int32_t code) { m_textImportFindDuplicatesCompareTo = code; }
    int32_t textExportExportType() const { return m_textExportExportType; }
    void setTextExportExportType(int32_t type) { m_textExportExportType = type; }
    quint64 textExportEncoding() const { return m_textExportEncoding; }
    void setTextExportEncoding(quint64 encoding) { m_textExportEncoding = encoding; }

    // The accounts last used as the source of a transfer into this account and as the target of one
    // from it.
    QVUIID lastFromAccount() const { return m_lastFromAccount; }
    void setLastFromAccount(const QVUIID &idee) { m_lastFromAccount = idee; }
    QVUIID lastToAccount() const { return m_lastToAccount; }
    void setLastToAccount(const QVUIID &idee) { m_lastToAccount = idee; }

    double statementBalance() const { return m_statementBalance; }
    int32_t reconciledDate() const { return m_reconciledDate; }
    void setReconciledDate(int32_t date) { m_reconciledDate = date; }
    double reconciledBalance() const { return m_reconciledBalance; }
    // Rounded to cents.
    void setReconciledBalance(double balance);
    QString checkPrintingTemplateID() const { return m_checkPrintingTemplateID; }
    // A null text stores the empty text.
    void setCheckPrintingTemplateID(const QString &identifier);
    // Kept in the account's preferences, not in its row.
    int32_t lastEntryDate() const { return m_lastEntryDate; }
    void setLastEntryDate(int32_t date) { m_lastEntryDate = date; }
    int32_t lastCheckNumber() const { return m_lastCheckNumber; }
    void setLastCheckNumber(int32_t number) { m_lastCheckNumber = number; }

    // Amount scaling, the password check, the comparators of account lists and copies
    // (TLMAccountScaling.cpp, TLMAccountPassword.cpp, TLMAccountComparators.cpp, TLMAccountCopy.cpp).

    // Divides every amount of all entries, their split lines and the schedules, and the statement
    // balance, by the factor, and brings each transfer's other half in line; the entries and
    // schedules change in memory only, the statement balance is stored at once. A factor that is
    // not finite and above zero is refused with "unableToScaleAmounts"; when it is refused or the
    // statement balance cannot be stored, nothing changes and the answer is false.
    [[nodiscard]] bool scaleAmounts(double factor);
    // Whether the account is unlocked afterwards. An account without a password stays unlocked;
    // a null text locks a protected account; the right password unlocks it; a wrong one leaves it
    // as it was.
    bool authenticate(const QString &password);
    // -1, 0 or 1: names in display order, identifiers by creator then number, balances (0.0
    // while locked); the _Reversed twins answer the other way round.
    int nameIsGreaterThan(const TLMAccount &other) const;
    int nameIsGreaterThan_Reversed(const TLMAccount &other) const;
    int ideeIsGreaterThan(const TLMAccount &other) const;
    int ideeIsGreaterThan_Reversed(const TLMAccount &other) const;
    int balanceIsGreaterThan(const TLMAccount &other) const;
    int balanceIsGreaterThan_Reversed(const TLMAccount &other) const;
    // The account's picture in the accounts drawer, PNG data; not stored.
    QByteArray accountsDrawerImage() const { return m_accountsDrawerImage; }
    void setAccountsDrawerImage(const QByteArray &png) { m_accountsDrawerImage = png; }
    // Takes every field of the source through its dictionary form: the same identifier and
    // document, and new objects for its types, schedules, summaries, folders, smart folders and
    // entries. The copy holds exactly the source's entries; it reads none of its own.
    void initWithAccount(TLMAccount &source);
    std::shared_ptr<TLMAccount> copy();
    // Adds the other account's debit and deposit types whose names (letter case ignored) this
    // account's types of that kind lack, each with a new identifier from the document, and keeps
    // the list in name order. Nothing from a null or locked account, or without a document.
    void importTypesFromAccount(TLMAccount *other);
    // Appends to the Specific lists the texts of the other account's current lists that they lack
    // (letter case ignored); neither sorts the lists nor drops the cached ones. Nothing from a null
    // or locked account.
    void importDescriptionsFromAccount(TLMAccount *other);
    void importToFromsFromAccount(TLMAccount *other);

    // The dictionary form (TLMAccountDictionary.cpp): how accounts are copied, read from rows and
    // were kept in the files of earlier versions. The upgrade (TLMAccountDictionaryUpgrade.cpp)
    // brings a dictionary of an older format to the current version in place; it never fails: a
    // missing or ill-formed part is logged and skipped. Null gives null.
    static QVariantMap *updateAccountDictionary(QVariantMap *dictionary);
    // A dictionary without a version counts as current: version 28 and "number" -1, nothing else.
    static void updateAccountDictionaryFromNil(QVariantMap &dictionary);
    // Runs every step an account dictionary of that version needs and sets the current version.
    static void updateAccountDictionaryFromVersion(QVariantMap &dictionary, int32_t version);
    // Every field as a property-list value; reads the own entries when they are not read yet.
    QVariantMap asDictionary();
    // The same without the document, entries, summaries, schedules, folders, smart folders and
    // active types.
    QVariantMap asSyncableDictionary();
    // Upgrades the dictionary in place, then takes every field it holds; a missing key keeps this
    // account's value and one of the wrong kind is logged and skipped.
    void initWithDictionary(QVariantMap &dictionary);
    // The stored orders of the folder and smart-folder lists: "creator-number" joined by ",".
    QString foldersOrder() const;
    QString smartFoldersOrder() const;

    // Loading from a row of `accounts` (TLMAccountRowLoading.cpp, model/TLMAccountSQLite3Columns.h).
    // The dictionary form of the row the statement stands on, with the account's currency and its
    // nine child lists (an empty list for a child without rows). After the first failure the
    // reading stops and the keys read so far are answered, with the error in the caller's scope.
    // Empty for a null statement.
    static QVariantMap SQLite3ToAccountDictionary(sqlite3_stmt *statement);
    // A new account made by initWithSQLite3; null for a null statement.
    static std::shared_ptr<TLMAccount> accountWithSQLite3(sqlite3_stmt *statement);
    // Takes the row's dictionary (a null statement keeps the defaults), then asks for the entries.
    // The dictionary carries no document: the account keeps a currency of its own.
    void initWithSQLite3(sqlite3_stmt *statement);

    // The register: the account's entries, balances, check numbers and completion lists
    // (TLMAccountEntries.cpp, TLMAccountBalances.cpp, TLMAccountCheckNumbers.cpp,
    // TLMAccountCompletionLists.cpp). All entries means the account's own list followed by each
    // folder's list, folders in order.

    // The own list: the entries filed in no folder. The first call reads them from the database
    // in the order they are stored, then caches the running balances and drops the completion
    // lists. A read that fails leaves the list empty, with the errors in the caller's scope, and
    // is not tried again until uncacheEntries.
    const TLMAccountEntryList &entries();
    // Reads the own list from the database now, in place of any list held; false when the read
    // failed, which leaves the list empty and the errors in the caller's scope. The document's
    // load fails on it: a register shown empty would hide the entries it could not read.
    [[nodiscard]] bool entries_Load();
    // The same with the list already read through another connection to the same database
    // (TLMAccountRegistersReader); nothing read means that it reads the list itself.
    [[nodiscard]] bool entries_Load(std::optional<TLMAccountEntryList> readAhead);
    // Replaces the own list; the entries' account is left as it is.
    void setEntries(const TLMAccountEntryList &entries);
    // Forgets the own list, so that the next call reads it again.
    void uncacheEntries();
    // Adds the entry to the selected folder's list, or to the own list when no folder is
    // selected, and makes this its account. Null is ignored.
    void addNewEntry(const std::shared_ptr<TLMAccountEntry> &entry);
    // Takes that very entry out of the own list, or else out of every folder list that holds it.
    void removeEntry(const TLMAccountEntry *entry);
    // Moves: the entries of `leaving` out of the own list and every folder list read so far, in one
    // pass each, and `joining` onto the end of `folder`'s list (one of this account's), or of the
    // own list when null, with this as their account. Each tells the balances which entries came
    // and went, so that the next walk starts at the earliest of them. Whether any entry left.
    bool removeEntries(const QVPointerSet<TLMAccountEntry> &leaving);
    void addEntries(const TLMAccountEntryList &joining, TLMAccountFolder *folder);
    // Puts the new entry in the old one's place in the own list; nothing when either is null or
    // the old one is not in the own list.
    void replaceEntry(const TLMAccountEntry *oldEntry, const std::shared_ptr<TLMAccountEntry> &newEntry);
    TLMAccountEntryList allEntries();
    TLMAccountEntryPointers allEntries_NoRetain();
    TLMAccountEntryPointers debits();
    TLMAccountEntryPointers deposits();
    // Cleared and not reconciled, void entries included.
    TLMAccountEntryPointers resolvedUnreconciledEntries();
    // The first of all entries with that identifier; null when none.
    std::shared_ptr<TLMAccountEntry> entryWithIdee(const QVUIID &idee);
    // The entry of the smallest (greatest) date; of equal dates, the one met first.
    std::shared_ptr<TLMAccountEntry> firstEntry();
    std::shared_ptr<TLMAccountEntry> lastEntry();
    // The most recently modified entry (greater modifiedDate, then greater identifier), of all
    // entries or of those with that category, payee (letter case ignored; none for an empty
    // text) or transfer account.
    std::shared_ptr<TLMAccountEntry> lastEnteredEntry();
    std::shared_ptr<TLMAccountEntry> lastEnteredEntryWithCategory(const QVUIID &category);
    std::shared_ptr<TLMAccountEntry> lastEnteredEntryWithToFrom(const QString &toFrom);
    std::shared_ptr<TLMAccountEntry> lastEnteredEntryWithToFromAccount(const QVUIID &account);
    // The category last used with that payee, by the user's latest change, on an entry or else on
    // its last matching split line; the excepted entry is skipped. The null identifier when none.
    QVUIID lastCategoryForToFrom(const QString &toFrom, const TLMAccountEntry *exceptInEntry);
    // Folders and smart folders (TLMAccountFolders.cpp). Lists hold each object once (identity);
    // the order texts store their identifiers as "creator-number" joined by ",". The folder
    // writers and removers run in one savepoint each.

    // Asks each smart folder to write itself; deletes nothing.
    [[nodiscard]] bool writeSmartFoldersToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeSmartFoldersOrderToSQLite3(sqlite3 *database) const;
    // Appends a filter not yet in the list and makes this its account. Null is ignored.
    void addSmartFolder(const std::shared_ptr<TLMFilter> &filter);
    // Takes a filter of the list out of it and clears its account.
    void removeSmartFolder(const TLMFilter *filter);
    void removeSmartFolderAtIndex(qsizetype index);
    // Empties the list; the filters keep their account.
    void removeAllSmartFolders();
    void setSmartFolders(const QList<std::shared_ptr<TLMFilter>> &filters);
    // The selected sub-account when it is a smart folder.
    TLMFilter *smartFolder() const;
    TLMFilter *smartFolderWithIdee(const QVUIID &idee) const;
    // Replaces every folder row of the account with the list.
    [[nodiscard]] bool writeFoldersToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writeFolder(const TLMAccountFolder &folder, sqlite3 *database) const;
    // Deletes every folder row of the account, without tombstones.
    [[nodiscard]] bool removeFoldersFromSQLite3(sqlite3 *database) const;
    // Deletes the folder's row (not its entries), with a tombstone when bit 0x1 of `style` is set.
    [[nodiscard]] bool removeFolder(const TLMAccountFolder &folder, sqlite3 *database, int32_t style) const;
    [[nodiscard]] bool writeFoldersOrderToSQLite3(sqlite3 *database) const;
    // Appends a folder not yet in the list and makes this the account of the folder and of its
    // entries (read when they are not yet). Null is ignored.
    void addFolder(const std::shared_ptr<TLMAccountFolder> &folder);
    // Takes a folder of the list out of it; its rows, entries and account are left as they are.
    void removeFolder(const TLMAccountFolder *folder);
    void removeFolderAtIndex(qsizetype index);
    void removeAllFolders();
    // The selected sub-account when it is a folder.
    TLMAccountFolder *folder() const;
    TLMAccountFolder *folderWithIdee(const QVUIID &idee) const;
    // The folder whose list holds this very entry; null when the own list holds it or no folder
    // does. Reads no list: an entry object that is not in memory yet is in none of them.
    TLMAccountFolder *folderWithEntry(const TLMAccountEntry *entry) const;
    // A stored order over the list: the items it names first, in its order, then the others as
    // they were; unknown and repeated identifiers are skipped.
    void applyFoldersOrder(const QString &order);
    void applySmartFoldersOrder(const QString &order);
    // What the register shows inside the account: nothing (its own list), one of its folders or
    // one of its smart folders; not owned.
    using SubAccount = std::variant<std::monostate, TLMAccountFolder *, TLMFilter *>;
    SubAccount subAccount() const { return m_subAccount; }
    void setSubAccount(SubAccount subAccount) { m_subAccount = subAccount; }
    // The smart folders, then the folders; an index out of range or an unknown identifier gives
    // nothing.
    QList<SubAccount> subAccounts() const;
    SubAccount subAccountAtIndex(qsizetype index) const;
    SubAccount subAccountWithIdee(const QVUIID &idee) const;

    // Balance, today's balance and every entry's running balance in one pass over all entries in
    // date order; void entries show the balance before them.
    void cacheRunningBalances();
    // The same, only when what they are worked out from may have changed since they last were: an
    // entry or a list of entries (TLMEntryBalanceRevision), the number of entries, the starting
    // balance or the day. Otherwise the cached figures stand as they are.
    void cacheRunningBalancesIfChanged();
    // What the entries and lists of the account tell its balances between two walks, so that the
    // next walk can start at the earliest change instead of at the first entry: something they
    // are worked out from changed at `date` or later; an entry joined or was taken out of the
    // lists; an entry named another account than this one while it may still be listed; or the
    // lists changed in a way that leaves no earliest date (the next walk takes every entry).
    void noteBalancesChangedFrom(int32_t date);
    void noteEntryAdded(const std::shared_ptr<TLMAccountEntry> &entry);
    void noteEntryRemoved(const TLMAccountEntry *entry);
    void noteEntryLeft(const TLMAccountEntry *entry);
    void noteBalancesChangedAnywhere();
    // The earliest and latest dates among all entries (void ones too); none without entries. Read
    // from the balances' walk, made again only when it would be.
    std::optional<std::pair<int32_t, int32_t>> firstAndLastEntryDates();
    // 0.0 while the account is locked.
    double balance() const { return m_authenticated ? m_cachedBalance : 0.0; }
    double todaysBalance() const { return m_cachedTodaysBalance; }
    // Worked out from the entries on each call; none skips a locked account's entries.
    double resolvedBalance();
    double unresolvedBalance();
    double reconciledTotal();
    double runningBalanceBeforeDate(int32_t date);
    double runningBalanceThroughDate(int32_t date);
    double debitsTotal();
    double depositsTotal();
    double resolvedUnreconciledDebitsTotal();
    double resolvedUnreconciledDepositsTotal();
    double resolvedUnreconciledTotal();
    qint64 resolvedUnreconciledDebitsCount();
    qint64 resolvedUnreconciledDepositsCount();
    qint64 resolvedUnreconciledCount();
    // Whether any entry, void ones too, is resolved and not yet reconciled; stops at the first.
    bool hasResolvedUnreconciledEntries();
    // Stores the rounded value in the account's row and keeps it; true when it was stored. After
    // a failure the previous value stays and the errors are in the caller's scope.
    [[nodiscard]] bool setStatementBalance(double balance);

    // The reconcile commit (TLMAccountReconcile.cpp), each in one savepoint: every entry changed
    // and the account's reconciliation columns are stored, or, after a failure, nothing is and
    // the entries and the account are put back as they were, with the errors in the caller's
    // scope. True commits every cleared entry as reconciled with today's date and the statement
    // balance; false takes their reconciled mark off and forgets the last reconciliation.
    [[nodiscard]] bool setReconciled(bool reconciled);
    // Clears the cleared mark of every cleared entry that is not reconciled.
    [[nodiscard]] bool resetUnreconciledEntries();

    // The check number a new check debit is offered, the highest one counted, and every check
    // number in use. Counted checks are debits marked as checks and not excluded from numbering.
    int32_t nextAvailableCheckNumber();
    int32_t highestCheckNumber();
    // The same rules over the numbers of counted checks gathered elsewhere (in any order), for lists
    // that hold more than the account's entries.
    static int32_t highestCheckNumber(const std::vector<qint64> &numbers, int32_t starting);
    static int32_t nextAvailableCheckNumber(std::vector<qint64> numbers, int32_t starting, int32_t last);
    QVIndexSet checkNumbers();
    // Excludes every check from numbering and has the document store their flags; when it cannot,
    // the flags are put back and the answer is false.
    [[nodiscard]] bool archiveCheckNumbers();

    // Completion lists for the current style (0 All, 1 Some, 2 Specific), sorted for display and
    // cached until invalidated; none for another style.
    std::optional<QStringList> preferredDebitDescriptions();
    std::optional<QStringList> preferredDepositDescriptions();
    std::optional<QStringList> preferredTos();
    std::optional<QStringList> preferredFroms();
    // Replace a Specific list, kept in the order given, and drop its cached list.
    void setPreferredDebitDescriptions(const QStringList &list);
    void setPreferredDepositDescriptions(const QStringList &list);
    void setPreferredTos(const QStringList &list);
    void setPreferredFroms(const QStringList &list);
    void invalidateCachedPreferredDebitDescriptions() { m_cachedPreferredDebitDescriptions.reset(); }
    void invalidateCachedPreferredDepositDescriptions() { m_cachedPreferredDepositDescriptions.reset(); }
    void invalidateCachedPreferredTos() { m_cachedPreferredTos.reset(); }
    void invalidateCachedPreferredFroms() { m_cachedPreferredFroms.reset(); }
    // Every text used in the account (All), or those of the `count` most recently edited entries
    // that add one (Some); empty while the account is locked.
    QStringList debitDescriptions_All();
    QStringList depositDescriptions_All();
    QStringList tos_All();
    QStringList froms_All();
    QStringList debitDescriptions_Some(int32_t count);
    QStringList depositDescriptions_Some(int32_t count);
    QStringList tos_Some(int32_t count);
    QStringList froms_Some(int32_t count);
    const QStringList &debitDescriptions_Specific() const { return m_preferredDebitDescriptions; }
    const QStringList &depositDescriptions_Specific() const { return m_preferredDepositDescriptions; }
    const QStringList &tos_Specific() const { return m_preferredTos; }
    const QStringList &froms_Specific() const { return m_preferredFroms; }
    // Every payee of entries and split lines, and every entry description.
    QStringList toFroms_All();
    QStringList descriptions_All();
    // Which completion list a builder makes (TLMAccountCompletionLists.cpp).
    enum class CompletionList { debitDescriptions, depositDescriptions, tos, froms };
    // The same All and Some lists over `entries` rather than the account's own, for lists that also
    // count entries not yet in the account; and the order preferred lists are shown in.
    static QStringList completionList_All(CompletionList list, const TLMAccountEntryList &entries);
    static QStringList completionList_Some(CompletionList list, TLMAccountEntryList entries, int32_t count);
    static QStringList toFroms_All(const TLMAccountEntryList &entries);
    static QStringList descriptions_All(const TLMAccountEntryList &entries);
    static void sortForDisplay(QStringList &list);

private:
    // The plain fields of the dictionary form by key (TLMAccountDictionary.cpp).
    struct DictionaryFields;
    // The currency of a dictionary: the document's of that code, else a new one added to the
    // document's list; the document's own when the value is absent or not a dictionary.
    void readCurrencyFromDictionary(const QVariantMap &dictionary);
    std::optional<QStringList> preferredList(CompletionList list);
    QStringList completionList_All(CompletionList list);
    QStringList completionList_Some(CompletionList list, int32_t count);

    // The account's row alone, inserted or updated in place, inside the caller's savepoint.
    [[nodiscard]] bool writeRowToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool writePreferredListsToSQLite3(sqlite3 *database) const;
    // The full writer's lists of records: smart folders, folders, their orders, the schedules and
    // the summaries, inside the caller's savepoint (TLMAccountFolders.cpp).
    [[nodiscard]] bool writeOwnedRecordsToSQLite3(sqlite3 *database) const;
    // A narrow writer: in its own savepoint, runs `update` when the row exists, else the full writer.
    [[nodiscard]] bool writeNarrowlyToSQLite3(sqlite3 *database, const char *savepoint,
                                              const std::function<bool()> &update) const;

    TLMAccountsDocumentServices *m_accountsController = nullptr;
    QVUIID m_idee;
    int32_t m_version = currentVersion;
    QString m_name = QStringLiteral("Account");
    bool m_authenticated = true;
    bool m_hidden = false;
    bool m_excludedFromAllAccounts = false;
    bool m_schedulesDisabled = false;
    QByteArray m_icon;
    QByteArray m_highResolutionIcon;
    TLMAccountEntryTypeList m_types;
    TLMAccountEntryTypeList m_inactiveTypes;
    std::shared_ptr<TLMAccountEntryType> m_defaultDebitType;
    std::shared_ptr<TLMAccountEntryType> m_defaultDepositType;
    QList<std::shared_ptr<TLMAccountSchedule>> m_schedules;
    QList<std::shared_ptr<TLMAccountSummary>> m_summaries;
    double m_cachedBalance = 0;
    double m_cachedTodaysBalance = 0;
    // What the cached balances were worked out from; a revision of 0 means never.
    struct BalancesBasis
    {
        uint64_t revision = 0;
        qsizetype entryCount = 0;
        double startingBalance = 0;
        int32_t day = 0;
        bool operator==(const BalancesBasis &) const = default;
    };
    BalancesBasis m_balancesBasis;
    // The earliest and latest entry dates met by the same walk; none without entries.
    std::optional<std::pair<int32_t, int32_t>> m_balancesEntryDates;
    // The date order the same walk took, as positions in allEntries_NoRetain()'s order. The next walk
    // tries it first with the entries taken out since left out and those added since placed into
    // it, so a few changed entries cost a few comparisons instead of a sort; that walk checks every
    // neighbour, so a stale order only costs the sort it would have made anyway.
    std::vector<uint32_t> m_balancesOrder;
    // The entries that walk read, in allEntries_NoRetain()'s order, so that the next walk can tell
    // which left the lists since.
    std::vector<const TLMAccountEntry *> m_balancesListed;
    BalancesBasis currentBalancesBasis();
    // What was told since the last walk (the note… calls above).
    struct BalancesChanges
    {
        bool anywhere = false;
        int32_t from = INT32_MAX;
        std::vector<std::shared_ptr<TLMAccountEntry>> added;
        std::vector<const TLMAccountEntry *> removed;
        // The same, to be looked up: a move tells of each entry leaving the account it left.
        QVPointerSet<TLMAccountEntry> removedSet;
    };
    BalancesChanges m_balancesChanges;
    // The last walk in date order: the entries, their keys (date, creator, number) and the
    // unrounded balance after each, from which the next walk goes on at its first changed place.
    // The entries are held, so that no entry made meanwhile can take the address of one walked.
    struct BalancesWalk
    {
        std::vector<std::shared_ptr<TLMAccountEntry>> entries;
        std::vector<std::tuple<int32_t, int32_t, int32_t>> keys;
        std::vector<double> running;
        // The place of the first entry that counts dated after today, or the number of entries.
        size_t pastToday = 0;
        double todaysBalance = 0;
        // A sum of a mix of each listed entry's address, and the untold revision walked at: a list
        // changed behind the account's back shows in one or the other.
        uint64_t listedSum = 0;
        uint64_t untoldRevision = 0;
        // Whether every entry walked named this account, so that each told it of its changes.
        bool allOwn = false;
    };
    BalancesWalk m_balancesWalk;
    bool cacheChangedRunningBalances(const BalancesBasis &basis, uint64_t untold, const BalancesChanges &changes);
    uint64_t listedEntriesSum();
    double m_startingBalance = 0;
    std::shared_ptr<TLMCurrency> m_currency;
    int32_t m_startingCheckNumber = 1;
    QByteArray m_password;
    int32_t m_descriptionsStyle = 1;
    int32_t m_descriptionsSomeSelectionCount = 50;
    int32_t m_toFromStyle = 1;
    int32_t m_toFromSomeSelectionCount = 50;
    QStringList m_preferredDebitDescriptions;
    QStringList m_preferredDepositDescriptions;
    QStringList m_preferredTos;
    QStringList m_preferredFroms;
    int32_t m_entryFilterType = 0;
    QString m_entryFilterData = QStringLiteral("");
    int32_t m_entryResolvedFilterType = 82;
    int32_t m_entryTaxDeductibleFilterType = 92;
    int32_t m_entryReconciledFilterType = 102;
    int32_t m_entryDateFilterType = 60;
    int32_t m_entryDateFilterStartDate = 0;
    int32_t m_entryDateFilterEndDate = 0;
    int32_t m_reconcileFilterType = 0;
    QString m_reconcileFilterData = QStringLiteral("");
    int32_t m_reconcileResolvedFilterType = 82;
    int32_t m_reconcileTaxDeductibleFilterType = 92;
    int32_t m_reconcileReconciledFilterType = 102;
    int32_t m_reconcileDateFilterType = 60;
    int32_t m_reconcileDateFilterStartDate = 0;
    int32_t m_reconcileDateFilterEndDate = 0;
    bool m_OFXImportZeroAmountsAsDeposits = false;
    int32_t m_OFXImport_SwapOptions_Name = 2;
    int32_t m_OFXImport_SwapOptions_Payee = 1;
    int32_t m_OFXImport_SwapOptions_Memo = 4;
    int32_t m_OFXImport_SwapOptions_TransactionType = 3;
    int32_t m_OFXImport_SwapOptions_ReferenceNumber = 5;
    bool m_OFXImport_FindDuplicates = true;
    int32_t m_OFXImport_FindDuplicatesStyle = 0;
    int32_t m_OFXImport_FindDuplicatesCompareTo = 0;
    quint64 m_QIFImportEncoding = defaultCStringEncoding;
    int32_t m_QIFImportDateFormat = 0;
    QString m_QIFImportDecimalSeparator;
    QString m_QIFImportThousandsSeparator;
    bool m_QIFImportZeroAmountsAsDeposits = false;
    bool m_QIFImportAllCategories = false;
    bool m_QIFImportSplitLineItems = true;
    int32_t m_QIFImport_SwapOptions_ToFrom = 1;
    int32_t m_QIFImport_SwapOptions_Category = 0;
    int32_t m_QIFImport_SwapOptions_Description = 2;
    bool m_QIFImport_FindDuplicates = true;
    int32_t m_QIFImport_FindDuplicatesStyle = 0;
    int32_t m_QIFImport_FindDuplicatesCompareTo = 0;
    quint64 m_textImportEncoding = defaultCStringEncoding;
    QList<int> m_textImportDataLayout;
    int32_t m_textImportSkipFirstRows = 0;
    int32_t m_textImportDataFormat = 0;
    int32_t m_textImportDateFormat = 0;
    QString m_textImportDecimalSeparator;
    QString m_textImportThousandsSeparator;
    bool m_textImportZeroAmountsAsDeposits = false;
    bool m_textImportEntryKindRuleEnabled = false;
    QString m_textImportEntryKindRuleFieldName = QStringLiteral("");
    int32_t m_textImportEntryKindRuleFieldIndex = 0;
    QString m_textImportEntryKindRuleValue = QStringLiteral("");
    bool m_textImportFindDuplicates = true;
    int32_t m_textImportFindDuplicatesStyle = 0;
    int32_t m_textImportFindDuplicatesCompareTo = 0;
    int32_t m_textExportExportType = -5;
    quint64 m_textExportEncoding = 4;
    QVUIID m_lastFromAccount;
    QVUIID m_lastToAccount;
    QList<std::shared_ptr<TLMFilter>> m_smartFolders;
    QList<std::shared_ptr<TLMAccountFolder>> m_folders;
    // Whether each list was read or changed: only then does an empty list stand for no records
    // rather than for rows that were never read, and the full writer store it.
    bool m_smartFoldersKnown = false;
    bool m_foldersKnown = false;
    std::shared_ptr<TLMAccountSummary> m_selectedSummary;
    double m_statementBalance = 0;
    bool m_displayExpanded = false;
    double m_modifiedDate = 0;
    int32_t m_reconciledDate = 0;
    double m_reconciledBalance = 0;
    QString m_checkPrintingTemplateID = QStringLiteral("");
    int32_t m_lastEntryDate = 0;
    int32_t m_lastCheckNumber = -1;
    QByteArray m_accountsDrawerImage;

    // The register's lists and caches; an absent own list is read on first use.
    std::optional<TLMAccountEntryList> m_entries;
    SubAccount m_subAccount;
    std::optional<QStringList> m_cachedPreferredDebitDescriptions;
    std::optional<QStringList> m_cachedPreferredDepositDescriptions;
    std::optional<QStringList> m_cachedPreferredTos;
    std::optional<QStringList> m_cachedPreferredFroms;
};
