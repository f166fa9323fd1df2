// A new document killed at any moment of its making: a child process makes new documents at one
// place, each replacing the one before, and is killed with SIGKILL at random moments. After each
// kill the place holds nothing, or a package that opens with its sixteen summaries and its
// categories; only hidden leftovers of the killed making stand beside it.

#include "StoreChildPrograms.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int rounds = 30;

using TLMAccountsDocumentNewFileCrash = TestErrorScopes;

TEST_F(TLMAccountsDocumentNewFileCrash, AKilledNewDocumentLeavesNothingOrAWholeDocumentAtItsName)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Household.tlaccounts"));
    const qsizetype shippedCategories = TLMAccountsDocument().defaultCategories().size();
    ASSERT_GT(shippedCategories, 0);

    const auto makeDocument = [&] {
        TLMAccountsDocument document;
        document.newAccountsFileSetup();
        QVDocumentStatus status;
        return document.writeToURL(QUrl::fromLocalFile(package), &status);
    };
    // How long one document takes to make: the kills fall anywhere within about two of them.
    QElapsedTimer timed;
    timed.start();
    ASSERT_TRUE(makeDocument());
    const qint64 longestWaitMicroseconds = 2000 * std::max<qint64>(timed.elapsed(), 20);

    QRandomGenerator random(20261215);
    int nothing = 0, whole = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // Every other round starts with nothing at the name; the others replace a whole document,
        // which a kill at any moment must leave whole, however slow the machine.
        if (round % 2 == 0) {
            ASSERT_TRUE(QVFileManagerPrivate::removeItem(package));
        } else if (!QFileInfo::exists(package)) {
            ASSERT_TRUE(makeDocument());
        }
        QProcess child;
        child.start(QStringLiteral(TALLOMIR_NEW_DOCUMENTS_CHILD), {package});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << "the child did not start";
        QThread::usleep(random.bounded(longestWaitMicroseconds));
        ASSERT_EQ(::kill(child.processId(), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped by itself";

        const QDir place(folder.path());
        for (const QString &leftover :
             place.entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QVFileManagerPrivate::removeItem(place.filePath(leftover)));
        const QStringList visible = place.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (visible.isEmpty()) {
            ++nothing;
            continue;
        }
        ASSERT_EQ(visible, QStringList{QStringLiteral("Household.tlaccounts")});
        ++whole;
        TLMAccountsDocument opened;
        QVDocumentStatus status;
        ASSERT_TRUE(opened.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
        EXPECT_EQ(opened.summaries().size(), 16);
        EXPECT_EQ(opened.categories().size(), shippedCategories);
        EXPECT_TRUE(opened.closeDatabase());
    }
    EXPECT_GT(nothing, 0) << "no kill came before the document had its name";
    EXPECT_GT(whole, 0);
}

} // namespace
