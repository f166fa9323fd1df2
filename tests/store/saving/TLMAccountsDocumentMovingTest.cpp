// Moving and renaming a document's package, the package made for a converted older Accounts file,
// and the page setup: the package and the document's location follow each other, what stood at
// the destination is removed only once the package is there and comes back when it cannot be, and
// the document's own package as the destination changes nothing.

#include "foundation/files/QVFileManagerPrivate.h"
#include "model/preferences/TLMPreferences.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVPrintInfo.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "store/TestOpenPackage.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Tests here open a new package in a temporary folder, act on the document, and compare package
// snapshots and folder listings from before and after. The fixture installs a window factory and
// an error display handler, so the document's window is a scripted one and displayed errors end up
// as names in a list. Failures come from a FileStepRecorder whose callback returns an errno for
// the chosen rename and 0 otherwise; its scope limits how long the failure lasts. TearDown closes
// the document before it removes the handler and the factory.
QStringList movedItemsIn(const QString &folder)
{
    // Hidden items are listed too, so a temporary or set-aside package left behind makes a
    // comparison fail. Sorting by name lets the result be compared with a literal list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file of the package with its bytes and its date, and the folder's own date.
QMap<QString, QByteArray> movedPackageState(const QString &path)
{
    QMap<QString, QByteArray> state;
    // A date that cannot be read becomes -1 rather than stopping the snapshot. Nine decimals keep
    // small differences between dates visible.
    const auto date = [](const QString &item) {
        return QByteArray::number(QVFileModificationDateAtPath(item).value_or(-1), 'f', 9);
    };
    state.insert(QStringLiteral("."), date(path));
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The key is the path below the package, such as "/Accounts.db", so snapshots of one
        // package at two places can be compared. The path must come without a trailing slash, or
        // the key would lose its leading one.
        state.insert(file.mid(path.size()), readTestFile(file) + '@' + date(file));
    }
    return state;
}

QString movedDatabaseIn(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("Accounts.db"));
}

// Planted in a package that stands at a destination. The moved or saved document has no such
// table, so its presence tells whose database is there.
const char *const marker = "CREATE TABLE oldDocumentMarker(x)";

bool holdsMarker(const QString &package)
{
    return textOnFile(movedDatabaseIn(package),
                      "SELECT count(*) FROM sqlite_master WHERE name='oldDocumentMarker'") == "1";
}

// A window whose title is the document's name, as the main window's is, and whose move panel and
// rename sheet answer what the test sets.
class NamingWindowController : public TestWindowController
{
public:
    using TestWindowController::TestWindowController;
    // The dynamic cast gives null for a document of another class; the callers here use the result
    // unchecked.
    TLMAccountsDocument *accountsDocument() const { return dynamic_cast<TLMAccountsDocument *>(document()); }
    void updateMainWindowTitle() override
    {
        ++titleUpdates;
        // The qualified call goes straight to the base class, so an override of displayName in
        // TLMAccountsDocument does not take part.
        title = accountsDocument()->QVDocument::displayName();
    }
    int movePanels = 0;
    void runMovePanel() override { ++movePanels; }
    // The place the rename sheet moves the package to; empty: the user cancels.
    QString renamedTo;
    void runRenameSheet() override
    {
        // No completion is passed, so a failed move would show only in the document's location and
        // the folder, which the test checks afterwards.
        if (!renamedTo.isEmpty())
            accountsDocument()->moveToURL(QUrl::fromLocalFile(renamedTo), nullptr);
    }
};

class TLMAccountsDocumentMoving : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The factory has to be in place before the package is opened, because window() casts the
        // document's controller to NamingWindowController without a check.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &nibName) { return std::make_unique<NamingWindowController>(nibName); });
        // The names are kept and the controller is then emptied, so errors already recorded are
        // not recorded again at the next display.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &entry : controller.actualErrors())
                shown.append(entry->name());
            controller.removeAllErrors();
        });
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Other")));
        openNewTestPackage(document, household);
        // A fatal assertion inside openNewTestPackage only returns from that helper, so its
        // failure is checked here.
        ASSERT_FALSE(HasFatalFailure());
    }
    void TearDown() override
    {
        std::ignore = document.closeDatabase();
        // The handler captures the fixture, so it must be gone before the fixture is destroyed.
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TestErrorScopes::TearDown();
    }

    NamingWindowController &window()
    {
        return *static_cast<NamingWindowController *>(document.windowController());
    }
    // Moves the document and answers the error the completion got.
    QVError moveTo(const QString &path)
    {
        // The error starts out non-null, so a completion that is never called fails a test that
        // expects success. The lambda writes to this local by reference, so the completion has to
        // run before moveToURL returns.
        QVError answered(QStringLiteral("not called"), 1, QString());
        document.moveToURL(QUrl::fromLocalFile(path), [&](const QVError &error) { answered = error; });
        return answered;
    }

    // The order of the members matters: both paths are built from the folder, and the document,
    // declared later, is destroyed before the folder is deleted.
    QTemporaryDir folder;
    const QString household = folder.filePath(QStringLiteral("Household.tlaccounts"));
    const QString other = folder.filePath(QStringLiteral("Other/Household.tlaccounts"));
    TLMAccountsDocument document;
    QStringList shown;
};

TEST_F(TLMAccountsDocumentMoving, MovingToAnotherFolderTakesThePackageAndTheLocationAlong)
{
    const QMap<QString, QByteArray> before = movedPackageState(household);
    TLMAccountsDocumentWindowController *controller = document.windowController();
    EXPECT_TRUE(moveTo(other).isNull());
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(other));
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList{"Other"}) << "the old place is empty";
    // Bytes and date of the database must both survive the move, since the snapshot value joins
    // them. The folder's own date is left out of the comparison.
    EXPECT_EQ(movedPackageState(other).value("/Accounts.db"), before.value("/Accounts.db"));
    EXPECT_EQ(document.windowController(), controller) << "the same window";
    EXPECT_EQ(window().title, "Household");
    EXPECT_EQ(document.displayName(), "Household");

    // Saving goes on at the new place.
    EXPECT_TRUE(document.save());
    EXPECT_EQ(textOnFile(movedDatabaseIn(other), "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

TEST_F(TLMAccountsDocumentMoving, WhatStoodAtTheDestinationGoesOnlyOnceThePackageIsThere)
{
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(other));
    execOnFile(movedDatabaseIn(other), marker);
    const QMap<QString, QByteArray> standing = movedPackageState(other);
    const QMap<QString, QByteArray> moving = movedPackageState(household);

    // The move itself fails: the package and the location stay, what stood there comes back.
    {
        int intoDestination = 0;
        // Only the first rename onto the destination fails. It raises the counter to 1 and gets
        // EIO; a second one finds 2 and gets 0, so the old package can be put back there. Renames
        // onto other paths do not touch the counter.
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == other && ++intoDestination == 1
                       ? EIO
                       : 0;
        });
        const QVError error = moveTo(other);
        EXPECT_FALSE(error.isNull());
        // The injected errno has to reach the completion unchanged as the error's code.
        EXPECT_EQ(error.code(), EIO);
    }
    EXPECT_TRUE(errors().containsErrorNamed("unableToMoveFile"));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(household));
    EXPECT_EQ(movedPackageState(household), moving);
    EXPECT_EQ(movedPackageState(other), standing);
    EXPECT_EQ(movedItemsIn(folder.filePath("Other")), QStringList{"Household.tlaccounts"});
    // Emptied so that the successful move below starts without the errors of the failed one.
    errors().removeAllErrors();

    // The move succeeds: what stood there is gone, nothing is left beside it.
    EXPECT_TRUE(moveTo(other).isNull());
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(other));
    // Without the marker table, the database at the destination is the document's own and not the
    // one that stood there.
    EXPECT_FALSE(holdsMarker(other));
    EXPECT_EQ(movedItemsIn(folder.filePath("Other")), QStringList{"Household.tlaccounts"});
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList{"Other"});
}

TEST_F(TLMAccountsDocumentMoving, TheOwnPackageAsDestinationChangesNothing)
{
    const QMap<QString, QByteArray> before = movedPackageState(household);
    // The same package is spelled three ways: as it is, with a trailing slash, and with "./"
    // inside. Comparing plain strings would miss the last two and take the package for something
    // standing in its own way.
    for (const QString &same : {household, household + "/", folder.filePath("./Household.tlaccounts")}) {
        EXPECT_TRUE(moveTo(same).isNull()) << same.toStdString();
        EXPECT_EQ(movedPackageState(household), before) << same.toStdString();
        // The location also keeps its first spelling, whichever one was asked for.
        EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(household));
    }
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList({"Household.tlaccounts", "Other"}));
}

TEST_F(TLMAccountsDocumentMoving, TheMoveCommandSavesFirstAndOffersNoMoveWhenTheSaveFails)
{
    // The row goes into the working database only, so counting accounts in the package tells
    // whether a save has taken place.
    execOnFile(document.workingDatabasePath(),
               "INSERT INTO accounts (name,creator,number,currency,modifiedDate) "
               "VALUES ('Checking',0,10000,'USD',1)");
    document.updateLastModifiedDate();
    {
        // There is no counter here: each rename onto the package's database fails while the
        // recorder lives, so a repeated attempt cannot get through either.
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == movedDatabaseIn(household) ? EIO
                                                                                                        : 0;
        });
        document.moveDocument();
    }
    EXPECT_EQ(window().movePanels, 0);
    EXPECT_FALSE(shown.isEmpty()) << "the save's errors are shown";
    EXPECT_EQ(textOnFile(movedDatabaseIn(household), "SELECT count(*) FROM accounts"), "0");

    // The recorder is gone, so the same command now saves and reaches the panel. The scripted
    // panel only counts, which is why the package can still be read at its old place.
    document.moveDocument();
    EXPECT_EQ(window().movePanels, 1);
    EXPECT_EQ(textOnFile(movedDatabaseIn(household), "SELECT name FROM accounts"), "Checking")
        << "the package holds everything before it moves";
}

TEST_F(TLMAccountsDocumentMoving, RenamingMovesThePackageInItsFolderAndTheNamesFollow)
{
    const QString home = folder.filePath(QStringLiteral("Home.tlaccounts"));
    // The answer is set before the command because the scripted sheet reads it at the moment it is
    // run.
    window().renamedTo = home;
    document.renameDocument();
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(home));
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList({"Home.tlaccounts", "Other"}));
    EXPECT_EQ(window().title, "Home");
    // The name is checked through the document's own displayName and through the base class's,
    // since the window title uses the latter.
    EXPECT_EQ(document.displayName(), "Home");
    EXPECT_EQ(document.QVDocument::displayName(), "Home");

    // A cancelled sheet leaves the name as it is.
    window().renamedTo.clear();
    document.renameDocument();
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(home));
    EXPECT_EQ(window().title, "Home");
}

TEST_F(TLMAccountsDocumentMoving, SaveToPathPutsTheDocumentsDataWhereWhatStoodThereWas)
{
    document.newAccountsFileSetup();
    const QString converted = folder.filePath(QStringLiteral("Other/Converted.tlaccounts"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(converted));
    execOnFile(movedDatabaseIn(converted), marker);
    const QMap<QString, QByteArray> standing = movedPackageState(converted);

    // The temporary package cannot be moved there: what stood there comes back.
    {
        int intoDestination = 0;
        // As in the move test, only the first rename onto the destination fails, which leaves the
        // way free for putting the standing package back.
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == converted &&
                           ++intoDestination == 1
                       ? EIO
                       : 0;
        });
        EXPECT_FALSE(document.saveToPath(converted));
    }
    EXPECT_TRUE(errors().containsErrorNamed("unableToMoveFile"));
    EXPECT_EQ(movedPackageState(converted), standing);
    // One item in the folder means that neither the temporary package nor the set-aside one stayed
    // there after the failure.
    EXPECT_EQ(movedItemsIn(folder.filePath("Other")), QStringList{"Converted.tlaccounts"});
    errors().removeAllErrors();

    ASSERT_TRUE(document.saveToPath(converted));
    EXPECT_FALSE(holdsMarker(converted));
    EXPECT_EQ(textOnFile(movedDatabaseIn(converted), "SELECT count(*) FROM summaries"), "16");
    EXPECT_EQ(textOnFile(movedDatabaseIn(converted), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(movedItemsIn(folder.filePath("Other")), QStringList{"Converted.tlaccounts"});
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(household)) << "the document is loaded from it later";
}

TEST_F(TLMAccountsDocumentMoving, SaveToPathOntoItsOwnPackageChangesNoByteOrDate)
{
    document.newAccountsFileSetup();
    const QMap<QString, QByteArray> before = movedPackageState(household);
    ASSERT_TRUE(document.saveToPath(household));
    // This spelling leads through an existing folder and back to the document's package, so it
    // must be recognised as the same place.
    ASSERT_TRUE(document.saveToPath(folder.filePath("Other/../Household.tlaccounts")));
    // The snapshot holds dates as well, so writing identical bytes again would still be noticed.
    EXPECT_EQ(movedPackageState(household), before);
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList({"Household.tlaccounts", "Other"}));
    EXPECT_TRUE(actual().isEmpty());
}

// What the older file's conversion asks: the alert, then the panel until it has a name.
class ScriptedMovePanels : public TestPrompter
{
public:
    QList<QVSavePanel> panels;
    QStringList chosen;
    QString runSavePanel(const QVSavePanel &panel) override
    {
        panels << panel;
        // An empty string stands for a cancelled panel. Names are used up in order, and once none
        // is left the panel counts as cancelled.
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    }
};

TEST_F(TLMAccountsDocumentMoving, TheConversionAsksWhereTheNewDocumentGoes)
{
    // The file is never created; the questions need only its path.
    const QString legacy = folder.filePath(QStringLiteral("Accounts.plist"));
    const struct
    {
        const char *name;
        // Indexes into the alert's buttons: 0 is "Continue" and 1 is "Cancel". A cancelled alert
        // therefore expects no panel.
        QList<qint64> buttons;
        QStringList chosen;
        // The path expected back, empty after a cancel. "New" comes back as "New.tlaccounts", with
        // the extension added. A path ending in "/" has no file name, so the panel comes a second
        // time and the next name is taken.
        QString answer;
        int panels;
    } cases[] = {
        {"cancelled alert", {1}, {}, QString(), 0},
        {"cancelled panel", {0}, {}, QString(), 1},
        {"a name", {0}, {folder.filePath("New")}, folder.filePath("New.tlaccounts"), 1},
        {"no name, then one",
         {0},
         {folder.path() + "/", folder.filePath("New.tlaccounts")},
         folder.filePath("New.tlaccounts"),
         2},
    };
    for (const auto &c : cases) {
        // A new prompter for each case lets the counts of alerts and panels start from 0.
        ScriptedMovePanels prompter;
        prompter.answers = c.buttons;
        prompter.chosen = c.chosen;
        EXPECT_EQ(document.askUserToCreateDocumentForAccountsFile(legacy), c.answer) << c.name;
        // This stops the test before the index below could reach into an empty list.
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].statement,
                  "Tallomir needs to upgrade the data in \"Accounts\" and create a new Accounts document.");
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Continue", "Cancel"}));
        ASSERT_EQ(prompter.panels.size(), c.panels) << c.name;
        for (const QVSavePanel &panel : prompter.panels) {
            EXPECT_EQ(panel.title, "Create Accounts Document");
            // The proposed name is the old file's base name with the package extension:
            // "Accounts.plist" gives "Accounts.tlaccounts".
            EXPECT_EQ(panel.nameFieldStringValue, "Accounts.tlaccounts");
        }
    }
    EXPECT_EQ(movedItemsIn(folder.path()), QStringList({"Household.tlaccounts", "Other"})) << "nothing made";
}

TEST_F(TLMAccountsDocumentMoving, ThePageSetupGoesToTheDocumentAndThePreferences)
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    // A local copy of the shared settings; two values are changed so that they can be recognised
    // after reopening.
    QVariantMap settings = QVPrintInfo::sharedPrintInfo();
    settings.insert(QVPrintInfo::orientationKey, 1);
    settings.insert(QVPrintInfo::leftMarginKey, 36.0);
    ASSERT_TRUE(document.setPrintInfo(settings));
    EXPECT_EQ(preferences->printInfo(), settings);

    // The next opening of the saved package reads them back.
    ASSERT_TRUE(document.save());
    // A second document object is used, so the values cannot come from the members of the first
    // one.
    TLMAccountsDocument reopened;
    QVDocumentStatus status;
    ASSERT_TRUE(reopened.readFromURL(QUrl::fromLocalFile(household), QStringLiteral("Accounts"), &status));
    EXPECT_EQ(reopened.printInfo().value(QVPrintInfo::orientationKey).toInt(), 1);
    EXPECT_EQ(reopened.printInfo().value(QVPrintInfo::leftMarginKey).toDouble(), 36.0);
    EXPECT_TRUE(reopened.closeDatabase());
    // Drops the shared preferences that this test has changed, so the page setup does not carry
    // over into later tests.
    TLMModelPreferences::setSharedPreferences(nullptr);
}

} // namespace
