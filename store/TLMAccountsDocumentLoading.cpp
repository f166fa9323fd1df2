// Loading the document's data: the entry point that takes a package (or the working database made
// from it) and the load of every document-level table into the model. An Accounts file of an
// earlier version, a single property list instead of a package, is recognised and checked here;
// its conversion into a package is not available yet, so a valid one is refused like an invalid
// one, and nothing is written.
#include "store/TLMAccountsDocument.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "platform/QVPropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// True when the property list is a dictionary with a non-empty "accounts" list, the least an older
// Accounts file has.
bool isLegacyAccountsFile(const QVariant &propertyList)
{
    if (propertyList.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant accounts = propertyList.toMap().value(QStringLiteral("accounts"));
    return accounts.typeId() == QMetaType::QVariantList && !accounts.toList().isEmpty();
}

void addNotValidError(const QString &path)
{
    const QString details = QVFormat(
        QCoreApplication::translate("Tallomir", "The document %@ is not a valid Accounts document."), path);
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QStringLiteral("unableToOpenDocument"),
                                                                       details);
}

} // namespace

int32_t TLMAccountsDocument::openAccountsFileAtPath(const QString &path)
{
    m_accounts.clear();
    m_accounts_Visible.clear();
    m_accounts_Hidden.clear();
    m_password = QVNSDataAdditions::SHA1(QByteArray());

    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        if (loadAccountsData()) {
            if (TLMLoggingLevel >= 2)
                duplicateIdeesDiagnostic();
            return 1;
        }
        std::ignore = closeDatabase(); // best effort: the load's errors are the ones to show
        return 0;
    }

    const QVariant propertyList = QVPropertyListFromFile(path);
    if (!isLegacyAccountsFile(propertyList)) {
        addNotValidError(path);
        QVLog(QStringLiteral("not valid"));
    } else {
        // Converting an older Accounts file needs the new-document and legacy-file machinery; until
        // it exists the file is refused before anything is created or written.
        addNotValidError(path);
        QVLog(QStringLiteral("Unable to convert the Accounts file of an earlier version at %@."), path);
    }
    std::ignore = closeDatabase(); // best effort: a refused file leaves nothing to keep open
    return 0;
}

bool TLMAccountsDocument::loadAccountsData()
{
    // Each account's register is read through the index of entries by account, and an account's
    // entries lie spread over the whole table among the others': every account's read visits most
    // of the table's pages. SQLite's default cache (2 MB) holds the table of a small document only,
    // so a large one was read from the file once per account. A cache of up to 64 MB keeps the
    // pages of the first pass for the others; it grows only as far as pages are read. Best effort:
    // a connection that refuses it loads all the same, only slower.
    if (sqlite3 *handle = database())
        sqlite3_exec(handle, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    if (!categories_Load() || !currencies_Load())
        return false;
    if (!m_currency) {
        std::shared_ptr<TLMCurrency> chosen = currencyWithCode(localCurrencyCode());
        if (!chosen)
            chosen = currencyWithCode(QStringLiteral("USD"));
        if (!chosen && m_currencies.isEmpty()) {
            chosen = std::make_shared<TLMCurrency>();
            m_currencies.append(chosen);
        }
        if (!chosen)
            chosen = m_currencies.first();
        setCurrency(chosen);
    }
    if (!smartFolders_Load() || !summaries_Load() || !checkAddresses_Load() || !checkTos_Load() ||
        !accounts_Load())
        return false;
    if (!general_Load() || !general_Save())
        return false;
    if (!accountPreferences_Load())
        return false;

    m_accounts_Visible.clear();
    m_accounts_Hidden.clear();
    for (const std::shared_ptr<TLMAccount> &account : std::as_const(m_accounts))
        (account->hidden() ? m_accounts_Hidden : m_accounts_Visible).append(account);
    return true;
}
