/*
 * Takes the program's start through load(), configureSQLite() and prepareApplication() in the test
 * process, and its failing path through main() in a child process. The order of the tests matters:
 * the SQLite test sets up no logging itself and relies on the first test having done so. A
 * launcher passed to load() and main() takes the place of starting programs and records what would
 * have been started. The reporter's arguments are also checked directly, without a failing start.
 */
#include "app/TLMStartUp.h"

#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QStyle>
#include <gtest/gtest.h>

#include <cstdio>
#include <sqlite3.h>

namespace {

// Made from the build's own version macros, so the expected line changes with them.
const QString kVersionLine = QStringLiteral("Version:  " TALLOMIR_VERSION " (" TALLOMIR_BUNDLE_VERSION ")");

// The run's start in this process. No test of this program opens a database before it, so that
// SQLite can still be set up.
TEST(StartUp, PreparesTheRunAndSweepsTheFoldersOfEndedRuns)
{
    // Under this mask a plainly made folder gets 0777 without 022, which is 0755. The 0700 checked
    // below therefore has to be asked for by the program.
    ScopedUmask umask(022);
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    const QDir root(QVMakerTemporaryItemsDirectory());
    const QString stale = QStringLiteral("com.quorvex.Tallomir-%1-A-B").arg(ended.processId());
    ASSERT_TRUE(root.mkpath(stale));
    ASSERT_TRUE(writeTestFile(root.filePath(stale + QStringLiteral("/.lock")), ""));

    // Capturing starts before load(), which is what writes the version line.
    TestLogCapture log;
    QStringList launched;
    ASSERT_TRUE(TLMStartUp::load([&](const QString &program, const QStringList &) {
        launched.append(program);
        return true;
    }));
    // The launcher is there for the error reporter, so a start that succeeds must leave it unused.
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(log.contains(kVersionLine)) << qPrintable(log.lines().join('\n'));
    EXPECT_EQ(testPermissions(root.path()), 0700);
    EXPECT_EQ(testPermissions(QVTemporaryDirectory()), 0700);
    EXPECT_EQ(QFileInfo(QVTemporaryDirectory()).absolutePath(), root.path());
    // SQLite refuses configuration once it is initialised, so this has to come before the first
    // database is opened.
    ASSERT_TRUE(TLMStartUp::configureSQLite());

    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    TLMStartUp::prepareApplication(*application);
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    // Lightness runs from 0 to 255, so the two bounds ask for a light window with dark text.
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    EXPECT_LT(QApplication::palette().color(QPalette::WindowText).lightness(), 60);
    // The sweep waits for the event loop.
    EXPECT_TRUE(root.exists(stale));
    // Runs events until the folder is gone, for five seconds at most, so a sweep that never comes
    // fails the check below instead of hanging the test.
    const QDeadlineTimer deadline(5000);
    while (root.exists(stale) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(root.exists(stale));
    // The sweep must spare the folder of the run that is still going.
    EXPECT_TRUE(QFileInfo(QVTemporaryDirectory()).isDir());
}

// Runs all statements in the string up to the first error. The message pointer is null, so the
// text of an error is left to SQLite's log and the caller sees the result code.
int execute(sqlite3 *database, const char *sql)
{
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

TEST(StartUp, SQLiteLogsItsErrorsButNotItsAutomaticIndexes)
{
    TestLogCapture log;
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    ASSERT_EQ(execute(database, "CREATE TABLE a(x); CREATE TABLE b(y);"), SQLITE_OK);
    // A join on columns without an index makes SQLite build one for the query and say so.
    sqlite3_stmt *plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database, "EXPLAIN QUERY PLAN SELECT * FROM a JOIN b ON a.x = b.y", -1,
                                 &plan, nullptr),
              SQLITE_OK);
    QString details;
    // Column 3 of a query plan row is its readable description.
    while (sqlite3_step(plan) == SQLITE_ROW)
        details += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
    // A statement that is still open would keep sqlite3_close() from closing the database.
    sqlite3_finalize(plan);
    // Proves that the query did need an automatic index; otherwise the last check would pass
    // without testing anything.
    EXPECT_TRUE(details.contains(QStringLiteral("AUTOMATIC"))) << qPrintable(details);
    EXPECT_NE(execute(database, "SELECT * FROM missing"), SQLITE_OK);
    sqlite3_close(database);

    // A missing table is SQLite's general error, code 1, and the message follows on a line of its
    // own.
    EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("SQLite3 error:  1\nno such table: missing")))
        << qPrintable(log.lines().join('\n'));
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("automatic index")));
}

TEST(StartUp, ReporterArgumentsCarryTheError)
{
    const QString subject = QStringLiteral("?subject=Tallomir%20" TALLOMIR_VERSION
                                           "%20(" TALLOMIR_BUNDLE_VERSION ")%20Error%20Report&body=");
    // Adjacent literals are joined, so "be%" and "20created" together give the encoded space of
    // "be%20created".
    const QString body = QStringLiteral("The%20temporary%20folder%20for%20this%20session%20couldn%27t%20be%"
                                        "20created%20with%20the%20following%20"
                                        "error%3A%20%20");

    const QStringList arguments = TLMStartUp::errorReporterArguments(
        QVError(QVPOSIXErrorDomain, 20, QStringLiteral("/data/Quorvex: Not a directory & more")));
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0],
              QStringLiteral("Tallomir can't be opened because its temporary folder can't be created."));
    EXPECT_EQ(arguments[1], QStringLiteral("Error:  /data/Quorvex: Not a directory & more"));
    EXPECT_EQ(arguments[2], TLMStartUp::applicationIconPath());
    EXPECT_EQ(QFileInfo(arguments[2]).fileName(), QStringLiteral("tallomir.png"));
    // The address between "mailto:" and the subject is left unchecked; the end of the link is
    // compared exactly.
    EXPECT_TRUE(arguments[3].startsWith(QStringLiteral("mailto:")));
    // The error's text cannot end the body early nor add a field to the link.
    EXPECT_TRUE(arguments[3].endsWith(
        subject + body + QStringLiteral("%2Fdata%2FQuorvex%3A%20Not%20a%20directory%20%26%20more")))
        << qPrintable(arguments[3]);

    // An empty error still gives all four arguments; the visible text and the body then stop after
    // their two spaces.
    const QStringList withoutError = TLMStartUp::errorReporterArguments(QVError());
    EXPECT_EQ(withoutError[1], QStringLiteral("Error:  "));
    EXPECT_TRUE(withoutError[3].endsWith(subject + body)) << qPrintable(withoutError[3]);
}

// A plain file where the maker's folder belongs: the run cannot make its temporary folder. The user
// sees only the reporter, started with the report, and the program ends with a failure status.
TEST(StartUpDeathTest, WithoutItsFolderOnlyTheReporterStarts)
{
    // Called only inside EXPECT_EXIT, so it runs in a child process and has to leave through
    // std::exit().
    const auto run = [] {
        // The parent folder must exist, or the plain file that blocks the maker's folder could not
        // be written.
        QDir().mkpath(QFileInfo(QVMakerSupportDirectory()).absolutePath());
        if (!writeTestFile(QVMakerSupportDirectory(), "not a folder"))
            std::exit(99);
        const TLMProgramLauncher launcher = [](const QString &program, const QStringList &arguments) {
            // The death test matches what the child writes to stderr, so the launcher prints
            // there. Only the file name is printed, as the folder depends on the installation.
            std::fprintf(stderr, "program=%s\n", qPrintable(QFileInfo(program).fileName()));
            for (qsizetype i = 0; i < arguments.size(); ++i)
                std::fprintf(stderr, "argument%d=%s\n", int(i + 1), qPrintable(arguments[i]));
            return true;
        };
        char name[] = "tallomir";
        char *argv[] = {name, nullptr};
        const int status = TLMStartUp::main(1, argv, launcher);
        // Counted after main() has returned, to show that no window of the program's own was left
        // behind.
        std::fprintf(stderr, "windows=%d\n", int(QApplication::topLevelWidgets().size()));
        std::exit(status);
    };
    // The pattern fixes the order of the lines as well. Parts that vary, such as paths and
    // versions, match any run of characters within one line. Numbering starts at 1, so argument4
    // is arguments[3], the mail link.
    EXPECT_EXIT(run(), testing::ExitedWithCode(TLMStartUp::failureExitStatus),
                "program=quorvex-error-reporter\n"
                "argument1=Tallomir can't be opened because its temporary folder can't be created\\.\n"
                "argument2=Error:  [^\n]*Quorvex Software, Inc\\.[^\n]+\n"
                "argument3=[^\n]*tallomir\\.png\n"
                "argument4=mailto:[^\n]+\\?subject=Tallomir%20[^\n]+&body=The%20temporary%20folder[^\n]+\n"
                "windows=0\n");
}

} // namespace
