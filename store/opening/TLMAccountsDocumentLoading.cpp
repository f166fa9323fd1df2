// Loading the document's data: the entry point that takes a package (or the working database made
// from it) and the load of every document-level table into the model. An Accounts file of an
// earlier version, a single property list instead of a package, is converted into a new package:
// the package is built whole under a hidden name beside the chosen place, filled from the file
// through the working database, loaded, and only then takes the chosen name. A conversion that
// fails leaves nothing new there, and the file itself is only ever read.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountDictionaryValues.h"
#include "model/currencies/TLMCurrency.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// The accounts of an older Accounts file: the dictionaries of its "accounts" list. A file without
// one is none.
QVariantList legacyAccounts(const QVariant &propertyList)
{
    QVariantList accounts;
    if (propertyList.typeId() != QMetaType::QVariantMap)
        return accounts;
    const QVariant list = propertyList.toMap().value(QStringLiteral("accounts"));
    if (list.typeId() != QMetaType::QVariantList)
        return accounts;
    for (const QVariant &account : list.toList()) {
        if (account.typeId() == QMetaType::QVariantMap)
            accounts.append(account);
    }
    return accounts;
}

// Files of the first generation have accounts of a format version below 8.
bool isFirstGeneration(const QVariantMap &firstAccount)
{
    const std::optional<int32_t> version =
        TLMAccountDictionaryValues::int32Value(firstAccount.value(QStringLiteral("version")));
    return version && *version < 8;
}

void addOpenError(const char *details, const QString &path)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToOpenDocument"),
        QVFormat(QCoreApplication::translate("Tallomir", details), path));
}

// Ends the load's map of the database file when the load ends. Best effort: a connection that
// keeps it reads the same data.
struct MappedWhileLoading
{
    sqlite3 *handle;
    ~MappedWhileLoading()
    {
        if (handle)
            sqlite3_exec(handle, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    }
};

void removeBestEffort(const QString &path)
{
    // Best effort: what is left is hidden, or goes with the run's temporary folder.
    if (!path.isEmpty())
        std::ignore = QVFileManagerPrivate::removeItem(path);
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

    // Whatever the conversion's answer, the working database is closed unless the new package
    // was loaded.
    const auto finish = [this](int32_t answer) {
        if (answer != 1)
            std::ignore = closeDatabase(); // best effort: the errors collected are the ones to show
        return answer;
    };
    const QVariantList accounts = legacyAccounts(QVPropertyListFromFile(path));
    if (accounts.isEmpty()) {
        addOpenError("The document %@ is not a valid Accounts document.", path);
        QVLog(QStringLiteral("not valid"));
        return finish(0);
    }

    QString source = path;
    QString convertedCopy;
    if (isFirstGeneration(accounts.first().toMap())) {
        convertedCopy = upgrade1xTo2x(path);
        // A document made without the file's data would say nothing of what is missing.
        if (convertedCopy.isEmpty()) {
            addOpenError("The document %@ could not be converted from its earlier version.", path);
            return finish(0);
        }
        source = convertedCopy;
    }

    TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication();
    QString destination = application ? application->takeFirstDocumentFilePath() : QString();
    if (destination.isEmpty())
        destination = askUserToCreateDocumentForAccountsFile(path);
    if (destination.isEmpty()) {
        removeBestEffort(convertedCopy);
        return finish(-1);
    }
    destination = QDir::cleanPath(destination);

    // The package is built under a hidden name beside its place, so that a failure or a crash
    // leaves there what stood there before.
    m_accountPreferences.clear();
    const QString building = QVFileManagerPrivate::siblingTemporaryPath(destination);
    const auto fail = [&] {
        removeBestEffort(building);
        return finish(0);
    };
    if (!saveToPath(building)) {
        removeBestEffort(convertedCopy);
        return fail();
    }
    newAccountsFileSetup();
    load_PreDatabase(source);
    removeBestEffort(convertedCopy);
    // The creators are written with the rest of the model, in the same savepoint.
    if (!saveDatabaseToPath(m_workingDatabasePath))
        return fail();

    // One atomic replace: the package's database is never missing, even for a moment.
    const QString packageDatabase = QDir(building).filePath(QStringLiteral("Accounts.db"));
    QVError error;
    if (!QVNSFileManagerAdditions::copyItemAtPathIntoItemAtPath(m_workingDatabasePath, packageDatabase,
                                                                &error)) {
        QVLog(QStringLiteral("%@"), error.description());
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToCopyFile"),
            TLMDetailsForCopyItemAt(m_workingDatabasePath, packageDatabase, error));
        return fail();
    }
    // Loaded before it takes its name, so that a load that fails leaves nothing at the place.
    const QUrl formerURL = fileURL();
    setFileURL(QUrl::fromLocalFile(building));
    if (openAccountsFileAtPath(building) != 1 ||
        !TLMPlacePackageWithCoordination(building, destination, "openAccountsFileAtPath")) {
        setFileURL(formerURL);
        return fail();
    }
    setFileURL(QUrl::fromLocalFile(destination));
    return 1;
}

bool TLMAccountsDocument::loadAccountsData()
{
    // Each account's register is read through the index of entries by account, and an account's
    // entries lie spread over the whole table among the others': every account's read visits most
    // of the table's pages. SQLite's default cache (2 MB) holds the table of a small document only,
    // so a large one was read from the file once per account. A cache of up to 64 MB keeps the
    // pages of the first pass for the others; it grows only as far as pages are read. Best effort:
    // a connection that refuses it loads all the same, only slower.
    //
    // The load itself reads the file through a map of it: each page is read where the system keeps
    // it, rather than copied into cache memory allocated page by page. The map is given up once the
    // load ends, whatever its outcome, so that the rest of the session reads as before.
    sqlite3 *const handle = database();
    if (handle)
        sqlite3_exec(handle, "PRAGMA cache_size=-65536; PRAGMA mmap_size=1073741824", nullptr, nullptr,
                     nullptr);
    const MappedWhileLoading mapped{handle};
    if (!categories_Load() || !currencies_Load())
        return false;
    chooseCurrencyIfNone();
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
