// The synchronous save: the copy of an unchanged document (compacted on every sixth session only),
// done on a worker thread; the generation of a merge under way made stale; a worker that fails
// handing its errors to the caller; and a save that needs a merge it cannot make.

#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "store/TestOpenPackage.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {

// Runs the document's save() on a package in a temporary folder and checks the files, the
// collected errors, the window's indications and the save's generation number. The window
// controller logs show and hide, so their order can be compared. Most tests hook in through a
// FileStepRecorder, whose callback runs on the thread doing the file step and can make that step
// fail by returning an error number. The rename onto the package's database marks the copy: there
// the tests note the thread, fail the step or send work to the main thread while save() is still
// waiting.
class SavingWindowController : public TestWindowController
{
public:
    using TestWindowController::TestWindowController;
    void showSavingDocument() override { indications.append(QStringLiteral("show")); }
    void hideSavingDocument() override { indications.append(QStringLiteral("hide")); }
    QStringList indications;
};

// Walks depth first and keeps only the errors, so a scope holding a and a nested scope holding b
// gives a, b.
void collectErrorNames(const QVErrorEntryList &entries, QStringList &names)
{
    for (const QVErrorEntryRef &entry : entries) {
        if (entry->isScope())
            collectErrorNames(*entry->errors, names);
        else
            names.append(entry->name());
    }
}

// The errors collected under the first scope of that name, at any depth.
QStringList errorNamesInScope(const QVErrorEntryList &entries, const QString &scope)
{
    // Entries are compared by title, so the scope's name is first turned into the title defined
    // for it; an unknown name gives an empty title.
    const QString title = QVErrorController::errorScopeNamed(scope)
                              .value_or(QVariantMap())
                              .value(QStringLiteral("title"))
                              .toString();
    for (const QVErrorEntryRef &entry : entries) {
        if (!entry->isScope())
            continue;
        QStringList names;
        // An invisible scope is never the match itself, but the scopes inside it are still
        // searched.
        if (!entry->isInvisibleScope() && entry->title() == title) {
            collectErrorNames(*entry->errors, names);
            return names;
        }
        // An empty list means either no such scope or one without errors, so the search goes on
        // with the next entry in both cases.
        names = errorNamesInScope(*entry->errors, scope);
        if (!names.isEmpty())
            return names;
    }
    return {};
}

class TLMAccountsDocumentSynchronousSave : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // Must be set before the package is opened, so that the document's window is one that logs
        // its indications.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &nibName) { return std::make_unique<SavingWindowController>(nibName); });
        openNewTestPackage(document, packagePath());
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override
    {
        std::ignore = document.closeDatabase();
        // The factory is shared by all documents, so it is reset here or later tests in the same
        // program would get this window too.
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TestErrorScopes::TearDown();
    }

    QString packagePath() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString packageDatabasePath() const
    {
        return QDir(packagePath()).filePath(QStringLiteral("Accounts.db"));
    }
    // The unchecked cast holds only because the factory set in SetUp makes every window a
    // SavingWindowController.
    SavingWindowController &window()
    {
        return *static_cast<SavingWindowController *>(document.windowController());
    }

    // Gives -1 when the file cannot be read, which fails the check for more than 50 pages and
    // cannot pass for a compacted file with 0.
    static qint64 freePages(const QString &path)
    {
        sqlite3 *database = nullptr;
        sqlite3_stmt *statement = nullptr;
        qint64 pages = -1;
        if (sqlite3_open(qPrintable(path), &database) == SQLITE_OK &&
            sqlite3_prepare_v2(database, "PRAGMA freelist_count", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            pages = sqlite3_column_int64(statement, 0);
        // The statement goes before the connection, which SQLite will not close while statements
        // remain; both calls accept null after a failed open.
        sqlite3_finalize(statement);
        sqlite3_close(database);
        return pages;
    }

    QTemporaryDir folder;
    TLMAccountsDocument document;
};

struct CompactingCase
{
    const char *name;
    // Rows put into creators before the save, standing for the sessions so far.
    int creators;
    bool compacted;
};

class TLMAccountsDocumentSynchronousSaveCompacting : public TLMAccountsDocumentSynchronousSave,
                                                     public ::testing::WithParamInterface<CompactingCase>
{
};

TEST_P(TLMAccountsDocumentSynchronousSaveCompacting, UnchangedDocumentIsCopiedOnAWorkerThread)
{
    // Free pages left by a large table that is gone again, and the sessions counted by creators.
    QByteArray sql = "DELETE FROM creators;"
                     "CREATE TABLE scratch (data BLOB);"
                     "INSERT INTO scratch VALUES (zeroblob(400000));"
                     "DROP TABLE scratch;";
    // The table was emptied first, so it ends up with exactly this many rows, each with a random
    // identifier and its own number.
    for (int creator = 0; creator < GetParam().creators; ++creator)
        sql +=
            QByteArray("INSERT INTO creators VALUES (randomblob(16),") + QByteArray::number(creator) + ");";
    execOnFile(document.workingDatabasePath(), sql.constData());
    // With pages of 4096 bytes the 400000-byte blob leaves about 98 free pages, well above the
    // limit. Without them the check for compacting would prove nothing.
    ASSERT_GT(freePages(document.workingDatabasePath()), 50);

    QThread *mainThread = QThread::currentThread();
    bool copiedOnWorker = false;
    FileStepRecorder steps([&](FileStepRecorder::FileStep step, const QString &path) {
        if (step == FileStepRecorder::FileStep::Rename && path == packageDatabasePath())
            copiedOnWorker = QThread::currentThread() != mainThread;
        // Zero lets the step go ahead, so this recorder only watches.
        return 0;
    });

    EXPECT_TRUE(document.save());
    EXPECT_TRUE(copiedOnWorker);
    EXPECT_FALSE(document.savingThreaded());
    // The two files must match byte for byte, so when the package is compacted the working
    // database has to be compacted as well.
    EXPECT_EQ(readTestFile(packageDatabasePath()), readTestFile(document.workingDatabasePath()));
    EXPECT_EQ(freePages(packageDatabasePath()) == 0, GetParam().compacted);
    EXPECT_EQ(window().indications, QStringList({"show", "hide"}));
    EXPECT_TRUE(actual().isEmpty());
}

// The cases sit on both sides of the boundary: 5 rows must leave no free pages, 6 rows must leave
// some.
const CompactingCase compactingCases[] = {
    {"FifthSessionCompacts", 5, true},
    {"SixthSessionDoesNot", 6, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TLMAccountsDocumentSynchronousSaveCompacting,
                         ::testing::ValuesIn(compactingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TLMAccountsDocumentSynchronousSave, MakesTheGenerationOfAMergeUnderWayStale)
{
    const qint64 merge = document.nextSaveOrSyncID();
    // Makes the merge the current generation, so that the check below starts out true and only the
    // save can turn it false.
    document.setSaveOrSyncID(merge);
    ASSERT_TRUE(document.saveOrSyncShouldContinue(merge));

    EXPECT_TRUE(document.save());
    EXPECT_FALSE(document.saveOrSyncShouldContinue(merge));
}

TEST_F(TLMAccountsDocumentSynchronousSave, FailingWorkerHandsItsErrorsToTheSavingScope)
{
    const QByteArray before = readTestFile(packageDatabasePath());
    bool failedOnWorker = false;
    QThread *mainThread = QThread::currentThread();
    // Starts as true so that the false expected below can only come from save().
    bool saved = true;
    {
        // Lives only in this block, so the later save renames without the failure.
        FileStepRecorder failing([&](FileStepRecorder::FileStep step, const QString &path) {
            if (step != FileStepRecorder::FileStep::Rename || path != packageDatabasePath())
                return 0;
            failedOnWorker = QThread::currentThread() != mainThread;
            // A nonzero error number makes the rename fail; the other steps and paths got 0 above
            // and went through.
            return EIO;
        });
        saved = document.save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(failedOnWorker);
    EXPECT_FALSE(document.savingThreaded());
    // The error arose on the worker's thread but must be found under the scope of the save that
    // waited for it.
    EXPECT_EQ(errorNamesInScope(errors().errors(), QStringLiteral("savingAccountsDocument")),
              QStringList{QStringLiteral("unableToCopyFile")});
    EXPECT_EQ(readTestFile(packageDatabasePath()), before);
    EXPECT_EQ(window().indications, QStringList({"show", "hide"}));

    // The failed save's errors are the caller's now, to show; a later save that works adds none.
    const qsizetype failures = actual().size();
    EXPECT_TRUE(document.save()) << "a later save works";
    EXPECT_EQ(actual().size(), failures);
}

TEST_F(TLMAccountsDocumentSynchronousSave, KeepsTheErrorsTheCallerCollectedBeforeIt)
{
    errors().addErrorNamed(QStringLiteral("unableToOpenDatabase"), QStringLiteral("collected before"));
    // One error is already there, so a save that cleared the list would give 0 afterwards and one
    // that added to it 2.
    const QVErrorEntryList before = actual();
    ASSERT_EQ(before.size(), 1);

    EXPECT_TRUE(document.save());
    const QVErrorEntryList after = actual();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0]->name(), QStringLiteral("unableToOpenDatabase"));
}

TEST_F(TLMAccountsDocumentSynchronousSave, SaveThatNeedsAMergeItCannotMakeLeavesThePackage)
{
    // Another machine changed the package since this session copied it.
    execOnFile(packageDatabasePath(), "INSERT INTO modifications VALUES ('another machine', 1000)");
    const QByteArray before = readTestFile(packageDatabasePath());

    EXPECT_FALSE(document.save());
    EXPECT_FALSE(document.savingThreaded());
    EXPECT_EQ(readTestFile(packageDatabasePath()), before);
    // The indication is taken down even though the save fails.
    EXPECT_EQ(window().indications, QStringList({"show", "hide"}));
}

TEST_F(TLMAccountsDocumentSynchronousSave, BackgroundSaveWaitsForASynchronousSave)
{
    // Only reserves a number; it becomes current later, inside the callback, after the save has
    // set its own.
    const qint64 merge = document.nextSaveOrSyncID();
    // Starts as true so that the test fails if the callback never gets to run.
    bool backgroundSaveStaleMerge = true;
    FileStepRecorder steps([&](FileStepRecorder::FileStep step, const QString &path) {
        // The worker is copying: a background save coming due now must wait, leaving the
        // generation the save made current alone.
        if (step == FileStepRecorder::FileStep::Rename && path == packageDatabasePath() &&
            document.savingThreaded()) {
            document.setSaveOrSyncID(merge);
            // The worker blocks until the main thread has run this call, so save() must handle
            // events while it waits; otherwise the two would wait for each other forever.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    document.saveInBackground();
                    // Had the background save started, it would have taken a new generation and
                    // the merge's number would no longer be current.
                    backgroundSaveStaleMerge = !document.saveOrSyncShouldContinue(merge);
                },
                Qt::BlockingQueuedConnection);
        }
        return 0;
    });
    EXPECT_TRUE(document.save());
    EXPECT_FALSE(backgroundSaveStaleMerge);
    // The background save is put off, not dropped: its timer is set to try again after 100
    // milliseconds.
    EXPECT_TRUE(document.saveInBackgroundTimer().isActive());
    EXPECT_EQ(document.saveInBackgroundTimer().interval(), 100);
}

// Something run by the save's wait that needs the working database (a timer of the window, say)
// waits for the worker instead of opening the file it is copying.
TEST_F(TLMAccountsDocumentSynchronousSave, TheWorkingDatabaseOpensOnlyAfterTheWorker)
{
    bool workerWasDone = false;
    bool opened = false;
    FileStepRecorder steps([&](FileStepRecorder::FileStep step, const QString &path) {
        if (step == FileStepRecorder::FileStep::Rename && path == packageDatabasePath() &&
            document.savingThreaded()) {
            // Queued without blocking, unlike the test above: database() waits for the worker, so
            // a worker waiting for this call would never finish.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] {
                opened = document.database() != nullptr;
                // Read after database() returns, so it tells whether the worker had finished by
                // the time the database was open.
                workerWasDone = !document.savingThreaded();
            });
            // Time for the main thread's wait to run the call while the copy is still going on.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return 0;
    });
    EXPECT_TRUE(document.save());
    // Runs the call if it is still queued when save() returns, while the local variables it refers
    // to still exist.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(workerWasDone);
}

} // namespace
