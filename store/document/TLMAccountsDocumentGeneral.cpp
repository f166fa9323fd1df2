// The general table's one row of document-wide settings: the document currency, the password
// digest, the All Accounts quick filter, the selections, the orders of the accounts and smart
// folders, the print settings and the identifier. It is read once the lists are loaded and written
// back whole, with the two orders, in one savepoint.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMModelPreferences.h"
#include "model/records/TLMRecordOrder.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPrintInfo.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/upgrade/TLMDataVersion.h"

#include <sqlite3.h>

namespace {

// The positions of the columns in the SELECT list below, so the two must keep one order. The reads
// of identifiers name only the Creator column; its Number column must stay directly after it.
enum class GeneralColumn {
    currency,
    password,
    allAccountsFilterType,
    allAccountsFilterData,
    allAccountsResolvedFilterType,
    allAccountsTaxDeductibleFilterType,
    allAccountsReconciledFilterType,
    allAccountsDateFilterType,
    allAccountsDateFilterStartDate,
    allAccountsDateFilterEndDate,
    selectedSummaryCreator,
    selectedSummaryNumber,
    accountsOrder,
    smartFoldersOrder,
    selectedAccountCreator,
    selectedAccountNumber,
    selectedSubAccountCreator,
    selectedSubAccountNumber,
    printInfo,
    documentID,
};
#define TLM_GENERAL_COLUMNS                                                                                  \
    "currency,password,allAccountsFilterType,allAccountsFilterData,allAccountsResolvedFilterType,"           \
    "allAccountsTaxDeductibleFilterType,allAccountsReconciledFilterType,allAccountsDateFilterType,"          \
    "allAccountsDateFilterStartDate,allAccountsDateFilterEndDate,selectedSummaryCreator,"                    \
    "selectedSummaryNumber,accountsOrder,smartFoldersOrder,selectedAccountCreator,selectedAccountNumber,"    \
    "selectedSubAccountCreator,selectedSubAccountNumber,printInfo,documentID"
// Ties the end of the list to the last enumerator, so a column added to one side alone does not
// build. Two names swapped in the middle would still pass: change the list and the enum together.
static_assert(TLMSQLiteColumnListEndsAt(TLM_GENERAL_COLUMNS, GeneralColumn::documentID));
constexpr const char *selectGeneralSQL = "SELECT " TLM_GENERAL_COLUMNS " FROM general";
#undef TLM_GENERAL_COLUMNS

// The two orders are left out because their own statements write them; the accounts' order can
// then be skipped without losing the stored text. appVersion and dataVersion are written here but
// not read by the SELECT above. Without a WHERE clause the update relies on the table holding its
// one row, and it inserts none.
constexpr const char *updateGeneralSQL =
    "UPDATE general SET currency=?,password=?,allAccountsFilterType=?,allAccountsFilterData=?,"
    "allAccountsResolvedFilterType=?,allAccountsTaxDeductibleFilterType=?,allAccountsReconciledFilterType=?,"
    "allAccountsDateFilterType=?,allAccountsDateFilterStartDate=?,allAccountsDateFilterEndDate=?,"
    "selectedSummaryCreator=?,selectedSummaryNumber=?,appVersion=?,dataVersion=?,selectedAccountCreator=?,"
    "selectedAccountNumber=?,selectedSubAccountCreator=?,selectedSubAccountNumber=?,printInfo=?,documentID=?";
constexpr const char *updateAccountsOrderSQL = "UPDATE general SET accountsOrder=?";
constexpr const char *updateSelectionSQL =
    "UPDATE general SET selectedAccountCreator=?,selectedAccountNumber=?,selectedSubAccountCreator=?,"
    "selectedSubAccountNumber=?";

// A blob of no bytes, which the row keeps for "none" (a null array would bind NULL).
QByteArray emptyBlob()
{
    return QByteArray("", 0);
}

// The stored print settings, or the shared ones for a blob that is missing, empty or unreadable.
QVariantMap printInfoWithBlob(const QByteArray &blob)
{
    QString error;
    const QVariantMap printInfo = QVPrintInfo::printInfoWithArchivedData(blob, &error);
    if (!error.isEmpty())
        QVLog(QStringLiteral("Print settings could not be read: %@"), error);
    // An empty map also stands for a failed read, so an error is logged and loading goes on with
    // the shared settings.
    return printInfo.isEmpty() ? QVPrintInfo::sharedPrintInfo() : printInfo;
}

// The platform printer's own settings ("PM…") describe one machine's printer and stay out of the
// document.
void removePlatformPrinterKeys(QVariantMap &printInfo)
{
    // erase() returns the entry after the removed one, so the iterator advances by itself only
    // when a key is kept.
    for (auto it = printInfo.begin(); it != printInfo.end();) {
        if (it.key().startsWith(QLatin1String("PM")))
            it = printInfo.erase(it);
        else
            ++it;
    }
}

} // namespace

// The lists must be filled first: the currency and the selected summary are looked up in them, and
// the stored orders rearrange them. Without a row it returns false before any member is changed.
bool TLMAccountsDocument::general_Load()
{
    sqlite3 *handle = database();
    if (!handle)
        return false;
    TLMSQLiteStatement select;
    if (!select.prepare(handle, selectGeneralSQL) || select.step() != SQLITE_ROW)
        return false;
    using C = GeneralColumn;
    const TLMSQLiteRow<C> row(select);

    // A missing or unknown code leaves the currency that currencies_Load() chose.
    if (!row.isNull(C::currency)) {
        if (auto currency = currencyWithCode(row.text(C::currency)))
            setCurrency(currency);
    }
    m_password = row.blob(C::password);

    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    // With the preference off, or no preferences installed, the filter members keep the values
    // they have. writeGeneralRow() does not ask the preference and stores the members either way.
    if (preferences && preferences->saveFilterSettings()) {
        m_allAccountsFilterType = row.integer(C::allAccountsFilterType);
        if (!row.isNull(C::allAccountsFilterData))
            m_allAccountsFilterData = row.text(C::allAccountsFilterData);
        m_allAccountsResolvedFilterType = row.integer(C::allAccountsResolvedFilterType);
        m_allAccountsTaxDeductibleFilterType = row.integer(C::allAccountsTaxDeductibleFilterType);
        m_allAccountsReconciledFilterType = row.integer(C::allAccountsReconciledFilterType);
        m_allAccountsDateFilterType = row.integer(C::allAccountsDateFilterType);
        m_allAccountsDateFilterStartDate = row.integer(C::allAccountsDateFilterStartDate);
        m_allAccountsDateFilterEndDate = row.integer(C::allAccountsDateFilterEndDate);
    }

    // An identifier that no summary in the list has gives null here; selectedSummary() answers
    // with the first summary while none is selected.
    selectSummary(summaryWithIdee(row.uiid(C::selectedSummaryCreator)));
    if (!row.isNull(C::accountsOrder))
        TLMApplyRecordOrder(m_accounts, row.text(C::accountsOrder));
    if (!row.isNull(C::smartFoldersOrder))
        TLMApplyRecordOrder(m_smartFolders, row.text(C::smartFoldersOrder));
    // Only the identifiers are kept; they are not checked against the accounts here.
    m_currentAccountIdee = row.uiid(C::selectedAccountCreator);
    m_currentSubAccountIdee = row.uiid(C::selectedSubAccountCreator);
    m_printInfo = printInfoWithBlob(row.blob(C::printInfo));

    const QString documentID = row.text(C::documentID);
    // The replacement must be a null text, not just an empty one, since setDocumentID() makes a
    // new UUID only for null. A stored text of 7 characters is replaced, one of 8 is kept. The new
    // identifier reaches the table with the next write of it.
    setDocumentID(documentID.size() >= 8 ? documentID : QString());

    // The digest of no bytes counts as no password, just like an empty blob. The flag is assigned
    // outright, so reading the row again locks a document with any other digest until
    // authenticate() succeeds.
    m_authenticated = m_password.isEmpty() || m_password == QVNSDataAdditions::SHA1(QByteArray());
    return true;
}

bool TLMAccountsDocument::general_Save()
{
    sqlite3 *handle = database();
    return handle && general_Save(handle);
}

bool TLMAccountsDocument::general_Save(sqlite3 *database)
{
    // The writers run in turn and the first failure stops the rest; the savepoint then undoes what
    // was already written, so the row and the two orders never disagree.
    return QVsqlite3RunWriterInSavepoint(database, "general_Save", QVsqlite3ErrorScope::callers, [&] {
        return writeGeneralRow(database) && writeAccountsOrderToSQLite3(database) &&
               writeSmartFoldersOrderToSQLite3(database);
    });
}

bool TLMAccountsDocument::writeGeneralRow(sqlite3 *database)
{
    // Stays empty when there are no settings or archiving them fails. The failure is only logged,
    // so the rest of the row is still saved, and the next load falls back on the shared settings.
    QByteArray printInfo = emptyBlob();
    if (!m_printInfo.isEmpty()) {
        // Works on the member itself, so after a save the open document has lost these keys too.
        removePlatformPrinterKeys(m_printInfo);
        QString error;
        const QByteArray archive = QVKeyedArchiveDataWithRootObject(m_printInfo, &error);
        if (!error.isEmpty())
            QVLog(QStringLiteral("Print settings could not be archived: %@"), error);
        if (!archive.isEmpty())
            printInfo = archive;
    }
    // With no selection this is the first summary, which is then stored as the selected one. It is
    // null only when the list is empty, and the null identifier is stored.
    const TLMAccountSummary *summary = selectedSummary();

    // Every save writes the row: on the document's own connection the statement stays prepared.
    TLMSQLiteStatement update;
    if (!(database == m_database ? update.prepareCached(database, updateGeneralSQL)
                                 : update.prepare(database, updateGeneralSQL)))
        return false;
    // The binds follow the placeholders of updateGeneralSQL strictly in order. Each bindUIID fills
    // two, creator and number, so these 17 calls fill 20 placeholders; a column added to the SQL
    // needs its bind at the same place.
    update.bindText(m_currency ? m_currency->code() : QStringLiteral("USD"))
        .bindBlob(m_password.isEmpty() ? emptyBlob() : m_password)
        .bindInteger(m_allAccountsFilterType)
        .bindTextOrNull(m_allAccountsFilterData)
        .bindInteger(m_allAccountsResolvedFilterType)
        .bindInteger(m_allAccountsTaxDeductibleFilterType)
        .bindInteger(m_allAccountsReconciledFilterType)
        .bindInteger(m_allAccountsDateFilterType)
        .bindInteger(m_allAccountsDateFilterStartDate)
        .bindInteger(m_allAccountsDateFilterEndDate)
        .bindUIID(summary ? summary->idee() : QVUIIDNull())
        .bindText(QStringLiteral(TALLOMIR_VERSION))
        .bindInteger(TLMCurrentDataVersion)
        .bindUIID(m_currentAccountIdee)
        .bindUIID(m_currentSubAccountIdee)
        .bindBlob(printInfo)
        .bindText(m_documentID);
    return update.stepDone();
}

bool TLMAccountsDocument::writeAccountsOrderToSQLite3()
{
    sqlite3 *handle = database();
    return handle && writeAccountsOrderToSQLite3(handle);
}

bool TLMAccountsDocument::writeAccountsOrderToSQLite3(sqlite3 *database)
{
    // Visible accounts come first, then hidden ones: A and B visible with C hidden are stored as
    // A, B, C. general_Load() applies that order to the whole list of accounts.
    const QList<std::shared_ptr<TLMAccount>> ordered = m_accounts_Visible + m_accounts_Hidden;
    // No accounts keeps the stored order: a document whose lists were never filled would lose it.
    if (ordered.isEmpty())
        return true;
    TLMSQLiteStatement update;
    return update.prepare(database, updateAccountsOrderSQL) &&
           update.bindText(TLMRecordOrderText(ordered)).stepDone();
}

bool TLMAccountsDocument::writeSelectedAccountToSQLite3()
{
    sqlite3 *handle = database();
    return handle && writeSelectedAccountToSQLite3(handle);
}

// Touches only the four selection columns, so a change of account does not rewrite the whole row.
// Being a single statement, it needs no savepoint; the two identifiers fill the four placeholders.
bool TLMAccountsDocument::writeSelectedAccountToSQLite3(sqlite3 *database)
{
    // Written on every change of account: the statement is kept with the connection.
    TLMSQLiteStatement update;
    return update.prepareCached(database, updateSelectionSQL) &&
           update.bindUIID(m_currentAccountIdee).bindUIID(m_currentSubAccountIdee).stepDone();
}

bool TLMAccountsDocument::writePostSmartFolderEditDataToSQLite3()
{
    sqlite3 *handle = database();
    return handle && writePostSmartFolderEditDataToSQLite3(handle);
}

bool TLMAccountsDocument::writePostSmartFolderEditDataToSQLite3(sqlite3 *database)
{
    // The folders' writer opens its own savepoint inside this one. If storing the order then
    // fails, the outer savepoint takes back the folder rows as well, although their own writer had
    // succeeded.
    return QVsqlite3RunWriterInSavepoint(
        database, "writePostSmartFolderEditDataToSQLite3", QVsqlite3ErrorScope::callers,
        [&] { return writeSmartFoldersToSQLite3(database) && writeSmartFoldersOrderToSQLite3(database); });
}
