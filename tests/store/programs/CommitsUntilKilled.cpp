// The child process of the test of working copies recovered after a kill: one run of the program
// on one document. It opens the package as the program does, in a temporary folder of its own
// run, then adds entries to the account "Checking" one at a time through the entry command's
// guard, and saves into the package after a random few of them, until it is killed. It runs in the
// test's own surroundings (the data folders, and with them the temporary root, come with the
// environment it inherits).
//
// Its standard output says what it did, one line at a time, each written whole once done:
// "folder <run's temporary folder>" first, before the open, then the description of each entry
// once its commit has returned: "<run> <count>", which no other entry has. (Not its identifier:
// the merge that recovers the entries of a run that never saved gives its creator another number.)
//
// Usage: store_commits_child <package path> <run> <seed>

#include "../TestAccountsDocumentWindow.h"

#include "foundation/dates/QVClock.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "support/TestEnvironment.h"
#include "support/TestPreferences.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <unistd.h>

namespace {

// One line in one write, so that what the parent reads after the kill is only whole lines.
bool say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    return ::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// A new entry as the entry sheet's OK stores it: one savepoint for the entry and the account's
// data after an edit, undone whole on a failure.
bool addEntry(TLMAccountsDocument &document, TLMAccount &account, const QString &description, int count)
{
    document.cancelSaveOrSync();
    TLMEntryWriteGuard guard(document, nullptr);
    auto entry = TLMAccountEntry::make();
    const bool written = [&] {
        if (!guard.isOpen())
            return false;
        guard.recordAccount(account);
        entry->setIdee(document.nextID());
        entry->setDate(20260101 + count % 28);
        entry->setAmount(-1.25 * count);
        entry->setToFrom(QStringLiteral("Payee %1").arg(count));
        entry->setDescription(description);
        account.addNewEntry(entry);
        account.cacheRunningBalances();
        const double now = QVTimeIntervalSinceReferenceDate();
        entry->setModifiedDates(now);
        entry->setCreatedDate(now);
        sqlite3 *database = document.database();
        return entry->writeToSQLite3(database) && account.writePostEntryEditDataToSQLite3(database);
    }();
    return guard.finish(written);
}

// The save the timer starts, waited for: a copy, or a merge on a thread of its own.
void save(TLMAccountsDocument &document)
{
    document.saveInBackground();
    while (document.savingOrSyncingInBackground())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    QCoreApplication application(argc, argv);
    configureTestApplication();
    if (!QVTemporaryDirectoryManager::load() || !say(QStringLiteral("folder ") + QVTemporaryDirectory()))
        return 2;
    TestPreferences preferences;
    TestPrompter user;
    TestApplication shell;
    TestWindowControllerFactory windows;
    TLMInstallDatabaseMerger();

    TLMAccountsDocument document;
    QVDocumentStatus status;
    if (!document.readFromURL(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])),
                              QStringLiteral("Accounts"), &status))
        return 3;
    document.makeWindowControllers();
    document.setOpeningState(TLMAccountsDocument::openingStateOpen);
    document.scheduleSaveTimer(document.autosaveInterval());
    const std::shared_ptr<TLMAccount> account = document.accountWithName(QStringLiteral("Checking"));
    if (!account)
        return 3;

    QRandomGenerator random(QByteArray(argv[3]).toUInt());
    for (int count = 1;; ++count) {
        const QString description = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(argv[2])).arg(count);
        if (!addEntry(document, *account, description, count))
            return 4;
        if (!say(description))
            return 2;
        if (random.bounded(8) == 0)
            save(document);
        // The user's pace, and the timer's save after a change gets its turn.
        QCoreApplication::processEvents();
        QThread::usleep(random.bounded(500, 3000));
    }
}
