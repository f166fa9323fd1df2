// A new document and the writing of a document to a new place: the built-in records a new package
// holds (read with SQL), the panel that asks where it goes and its check of the place, and the
// refusals and failures that leave the chosen place as it was: a place the user may not change, a
// document there that a newer program version wrote, a replacement that cannot be put in place, and
// a merge that fails.

#include "foundation/files/QVFileManagerPrivate.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/TestAccountsDocumentWindow.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace {

// Gives one entry in the shape the category list uses: a name and, where there are children, a
// list of maps of the same shape, so that calls nest to any depth. A leaf such as Water has no
// children key at all rather than an empty list.
QVariantMap newFileCategory(const char *name, const QVariantList &children = {})
{
    QVariantMap made{{"name", QString::fromUtf8(name)}};
    if (!children.isEmpty())
        made.insert("children", children);
    return made;
}

// Utilities before Auto at the top, children out of name order, one grandchild level.
const QVariantList kNewFileCategoryTree{
    newFileCategory("Utilities",
                    {newFileCategory("Water"), newFileCategory("Electricity"), newFileCategory("Gas")}),
    newFileCategory("Auto",
                    {newFileCategory("Parking"),
                     newFileCategory("Fuel", {newFileCategory("Petrol"), newFileCategory("Diesel")})}),
};

// Everything in the folder, hidden items included.
QStringList newFileItemsIn(const QString &folder)
{
    // The Hidden flag matters here: a package still being built stands beside its target under a
    // name that begins with a dot, and a listing without the flag would miss one left behind.
    // Sorting by name lets the result be compared with a literal list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file of the package with its bytes and its date, and the folder's own date.
QMap<QString, QByteArray> newPackageState(const QString &path)
{
    // Two of these maps from the same path differ when a file was added, removed, rewritten or
    // merely touched, because the date is part of each value. The key "." holds the date of the
    // folder itself, which also changes when an item is made and removed again inside it. The
    // other keys are full paths, so states of packages at different paths never compare equal.
    QMap<QString, QByteArray> state;
    // A date that cannot be read becomes -1, so the comparison still works without one. Nine fixed
    // decimals keep the fractions of a second that the default of six significant digits would
    // drop.
    const auto date = [](const QString &item) {
        return QByteArray::number(QVFileModificationDateAtPath(item).value_or(-1), 'f', 9);
    };
    state.insert(QStringLiteral("."), date(path));
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        state.insert(file, readTestFile(file) + '@' + date(file));
    }
    return state;
}

QString newDatabaseIn(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("Accounts.db"));
}

// Makes access(2) deny writing to the paths given, as it would to a user without the right; the
// tests run as root, to whom it grants everything.
class ScopedPathsWriteDenied
{
public:
    // The paths are compared as exact strings, so they must be spelled as the program passes them.
    // A check that asks for W_OK on one of them gets EACCES; reading checks and other paths get 0,
    // which denies nothing. The list is captured by value because the hook outlives the
    // constructor's argument.
    explicit ScopedPathsWriteDenied(const QStringList &paths)
    {
        QVFileManagerPrivate::setAccessHook([paths](const QString &checked, int mode) {
            return paths.contains(checked) && (mode & W_OK) ? EACCES : 0;
        });
    }
    // Clears the hook instead of putting an earlier one back, so two of these objects must not be
    // in force at the same time.
    ~ScopedPathsWriteDenied() { QVFileManagerPrivate::setAccessHook({}); }
    // A copy would clear the hook at its own end, while the object it was copied from still counts
    // on the denial.
    ScopedPathsWriteDenied(const ScopedPathsWriteDenied &) = delete;
    ScopedPathsWriteDenied &operator=(const ScopedPathsWriteDenied &) = delete;
};

// Gives each test a category list of known content, an empty folder for its packages and a record
// of the errors displayed. The lists folder and the display handler are program-wide, so they are
// set before each test and taken back after it. Other static hooks, such as the volume advice or
// the merger, are the business of the test that sets them.
class TLMAccountsDocumentNewFile : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // If the list cannot be written, the assertion ends SetUp and GoogleTest skips the test
        // body, so no test runs against other categories than kNewFileCategoryTree.
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(QVariantMap{{"categories", kNewFileCategoryTree}},
                                                 lists.filePath(QStringLiteral("categories.plist")), true));
        TLMAccountsDocument::setDefaultListsFolder(lists.path());
        // Stands in for the display of errors: the names are kept and the controller is then
        // emptied, so that an error told once is not told again by a later display in the same
        // test. The emptying has to follow the loop, which reads the entries it removes.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &entry : controller.actualErrors())
                shown.append(entry->name());
            controller.removeAllErrors();
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the fixture is.
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setDefaultListsFolder(QString());
        TestErrorScopes::TearDown();
    }

    QString packageAt(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }

    // A new document written at the path as the new-document command writes it.
    bool makeNewDocument(TLMAccountsDocument &document, const QString &path,
                         QVDocumentStatus *status = nullptr)
    {
        // The setup belongs to a new document only. A document already read from a package is
        // written with writeToURL alone, as the merge test further down does, so that its own
        // records are taken along. The status may be null.
        document.newAccountsFileSetup();
        return document.writeToURL(QUrl::fromLocalFile(path), status);
    }

    QTemporaryDir lists;
    QTemporaryDir folder;
    // Names of the errors that reached the display handler, in order. Alerts go to the prompter
    // instead, and errors raised but not displayed are looked up in errors().
    QStringList shown;
};

// The expected numbers run on from one kind of record to the next: the filters stand at 2000 and
// 2002, the summaries fill 2004 to 2019 and the nine categories take 2020 to 2028. A change in the
// number of built-in records of one kind therefore has to be followed through the rows expected of
// the later kinds.
TEST_F(TLMAccountsDocumentNewFile, ANewDocumentHoldsItsBuiltInRecordsNumberedFrom2000)
{
    TLMAccountsDocument document;
    const QString package = packageAt("Household.tlaccounts");
    QVDocumentStatus status;
    ASSERT_TRUE(makeNewDocument(document, package, &status));
    EXPECT_FALSE(status.isError());
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(package));
    EXPECT_EQ(newFileItemsIn(folder.path()), QStringList{"Household.tlaccounts"}) << "nothing left beside it";
    EXPECT_EQ(newFileItemsIn(package), QStringList{"Accounts.db"});

    const QString database = newDatabaseIn(package);
    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(textOnFile(database, "SELECT dataVersion FROM general"), "28");
    EXPECT_EQ(rowsOnFile(database, "SELECT name,number FROM filters WHERE accountCreator=2147483647 "
                                   "ORDER BY number"),
              QStringList({"This Year|2000", "Last Year|2002"}));
    // One row proves that the numbers have neither gaps nor duplicates: from 2004 to 2019 there
    // are 2019 - 2004 + 1 = 16 numbers, and 16 rows carry 16 distinct ones.
    EXPECT_EQ(rowsOnFile(database, "SELECT count(*),min(number),max(number),count(DISTINCT number) "
                                   "FROM summaries WHERE accountCreator=0 AND accountNumber=0"),
              QStringList{"16|2004|2019|16"});
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM summaries"), "16") << "no account summaries";
    // Top-level categories in the file's order, each followed by its children by name, in
    // pre-order, every one under its parent.
    EXPECT_EQ(rowsOnFile(database, "SELECT c.name,c.number,coalesce(p.name,'') FROM categories c "
                                   "LEFT JOIN categories p ON c.parentCreator=p.creator AND "
                                   "c.parentNumber=p.number ORDER BY c.number"),
              QStringList({"Utilities|2020|", "Electricity|2021|Utilities", "Gas|2022|Utilities",
                           "Water|2023|Utilities", "Auto|2024|", "Fuel|2025|Auto", "Diesel|2026|Fuel",
                           "Petrol|2027|Fuel", "Parking|2028|Auto"}));
    // A record is identified by its creator and number together, as the join above does it, so the
    // numbers form a single series only if the creator is the same throughout.
    EXPECT_EQ(textOnFile(database, "SELECT count(DISTINCT creator) FROM categories"), "1");
    EXPECT_NE(textOnFile(database, "SELECT count(*) FROM currencies"), "0");

    ASSERT_FALSE(document.summaries().isEmpty());
    EXPECT_EQ(document.summaries().first()->name(), " Custom...");
    ASSERT_NE(document.selectedSummary(), nullptr);
    EXPECT_EQ(document.selectedSummary()->name(), " Custom...");
    // The user's records start well above the last built-in number, 2028, so built-in and added
    // records cannot meet even under one creator.
    EXPECT_EQ(document.nextIdee().number, 10000) << "the first record the user adds";

    // Opened again as the program opens a package: the same records, and the first record the
    // user adds is numbered 10000 under that opening's creator.
    TLMAccountsDocument reopened;
    ASSERT_TRUE(reopened.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
    ASSERT_EQ(reopened.summaries().size(), 16);
    EXPECT_EQ(reopened.summaries().first()->name(), " Custom...");
    // Only the top level is counted here: of the nine categories, Utilities and Auto have no
    // parent.
    EXPECT_EQ(reopened.categories().size(), 2);
    EXPECT_EQ(reopened.smartFolders().size(), 2);
    EXPECT_EQ(reopened.nextIdee().number, 10000);
    EXPECT_TRUE(reopened.closeDatabase());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
}

TEST_F(TLMAccountsDocumentNewFile, TheSavePanelAsksForANewDocumentOutsideTheTrash)
{
    TLMAccountsDocument document;
    QVSavePanel panel;
    // This folder is never made, so its path alone must be enough to recognise it as trash. A
    // package saved there would be refused at the next opening, which is why the panel has to be
    // moved elsewhere.
    panel.directory = folder.filePath(QStringLiteral(".Trash-0/files"));
    EXPECT_TRUE(document.prepareSavePanel(panel));
    EXPECT_EQ(panel.title, "Create Accounts Document");
    EXPECT_EQ(panel.prompt, "Create");
    EXPECT_EQ(panel.allowedFileTypes, QStringList{"tlaccounts"});
    EXPECT_EQ(panel.nameFieldStringValue, "Accounts.tlaccounts");
    EXPECT_EQ(panel.directory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    // A folder elsewhere stays; a document that has a place already proposes no name.
    TLMAccountsDocument::setDefaultSavePanelFileName(QStringLiteral("Household"));
    QVSavePanel elsewhere;
    elsewhere.directory = folder.path();
    EXPECT_TRUE(document.prepareSavePanel(elsewhere));
    EXPECT_EQ(elsewhere.directory, folder.path());
    // The default name is given without its extension and the panel receives it with one. Without
    // a default, the first panel got Accounts.tlaccounts.
    EXPECT_EQ(elsewhere.nameFieldStringValue, "Household.tlaccounts");
    // The default name is static and the fixture does not reset it, so later tests would otherwise
    // find Household proposed.
    TLMAccountsDocument::setDefaultSavePanelFileName(QString());
    // Only the URL is set and no package is made there: having a place is what stops the proposal,
    // whether or not something stands at it.
    document.setFileURL(QUrl::fromLocalFile(packageAt("Old.tlaccounts")));
    QVSavePanel saved;
    EXPECT_TRUE(document.prepareSavePanel(saved));
    EXPECT_TRUE(saved.nameFieldStringValue.isEmpty());
}

TEST_F(TLMAccountsDocumentNewFile, APlaceOffTheNativeFileSystemsNeedsTheVolumeAdvice)
{
    TLMAccountsDocument document;
    QList<QUrl> advised;
    bool goOn = false;
    // The answer is read through a reference at each call, so changing goOn below changes what
    // this same hook replies. Since it refers to locals, it must be cleared before the test
    // returns.
    TLMAccountsDocument::setVolumeAdvice([&](const QUrl &url) {
        advised << url;
        return goOn;
    });
    // The test folder is on a local native file system; /proc is not.
    const QUrl local = QUrl::fromLocalFile(packageAt("Household.tlaccounts"));
    const QUrl elsewhere = QUrl::fromLocalFile(QStringLiteral("/proc/Household.tlaccounts"));
    EXPECT_TRUE(document.panel(QVSavePanel(), local));
    EXPECT_FALSE(document.panel(QVSavePanel(), elsewhere));
    goOn = true;
    EXPECT_TRUE(document.panel(QVSavePanel(), elsewhere));
    // Three calls up to here left two entries: the local place was accepted without asking, and
    // the place under /proc was asked about both times, so a refusal is not remembered.
    EXPECT_EQ(advised, QList<QUrl>({elsewhere, elsewhere}));
    TLMAccountsDocument::setVolumeAdvice(nullptr);
    EXPECT_TRUE(document.panel(QVSavePanel(), elsewhere)) << "no advice: every place is accepted";
}

TEST_F(TLMAccountsDocumentNewFile, APlaceTheUserMayNotChangeShowsThePermissionAlertAndGetsNoPackage)
{
    const QString locked = packageAt("Locked.tlaccounts");
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(locked));
    // The two cases are denied at different levels: replacing a document needs the right to change
    // that document, making one needs the right to change the folder around it. The alert names
    // the document that was asked for, but offers the surrounding folder in both cases.
    const struct
    {
        const char *name;
        QString path;
        QStringList denied;
        QString statementName;
    } cases[] = {
        {"an unwritable document", locked, {locked}, "Locked"},
        {"an unwritable folder", packageAt("Household.tlaccounts"), {folder.path()}, "Household"},
    };
    const QString folderName = QDir(folder.path()).dirName();
    for (const auto &c : cases) {
        const QMap<QString, QByteArray> before = newPackageState(locked);
        TestPrompter prompter;
        // Answers are button positions counted from 0, so 1 presses the second button, the one
        // that opens the folder.
        prompter.answers = {1};
        TestApplication application;
        TLMAccountsDocument document;
        QVDocumentStatus status;
        {
            // The denial ends with this block, so the checks below look at the folder without it.
            ScopedPathsWriteDenied denied(c.denied);
            EXPECT_FALSE(makeNewDocument(document, c.path, &status)) << c.name;
        }
        EXPECT_TRUE(status.isUserCancelled()) << c.name;
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].statement,
                  QStringLiteral("The document \"%1\" can't be saved because you don't have permission to "
                                 "make changes to \"%2\".")
                      .arg(c.statementName, folderName))
            << c.name;
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"OK", "Go to " + folderName})) << c.name;
        EXPECT_TRUE(prompter.asked[0].message.contains("permissions")) << c.name;
        EXPECT_EQ(application.openedURLs, QList<QUrl>{QUrl::fromLocalFile(folder.path())})
            << c.name << ": Go to opens the folder";
        // Locked.tlaccounts stood there before the loop. That it is still alone shows that neither
        // Household.tlaccounts nor a hidden unfinished package was left.
        EXPECT_EQ(newFileItemsIn(folder.path()), QStringList{"Locked.tlaccounts"}) << c.name;
        EXPECT_EQ(newPackageState(locked), before) << c.name;
        EXPECT_TRUE(document.fileURL().isEmpty()) << c.name;
    }
}

TEST_F(TLMAccountsDocumentNewFile, ADocumentThereFromANewerVersionIsRefusedAndStaysByteForByte)
{
    const QString newer = packageAt("Newer.tlaccounts");
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(newer));
    // A new package has data version 28, so 29 is the smallest that counts as newer. The state is
    // recorded after this change, since the refusal has to preserve the altered package.
    execOnFile(newDatabaseIn(newer), "UPDATE general SET dataVersion=29");
    const QMap<QString, QByteArray> before = newPackageState(newer);
    TestPrompter prompter;
    TLMAccountsDocument document;
    QVDocumentStatus status;
    EXPECT_FALSE(makeNewDocument(document, newer, &status));
    EXPECT_TRUE(status.isUserCancelled());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              "The document \"Newer\" has been modified by a newer version of Tallomir in the background "
              "and can't be synced.  The document will be closed.");
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Close", "Save As..."}));
    EXPECT_TRUE(document.isClosingAbnormally());
    EXPECT_EQ(newPackageState(newer), before);
    EXPECT_EQ(newFileItemsIn(folder.path()), QStringList{"Newer.tlaccounts"});
}

TEST_F(TLMAccountsDocumentNewFile, AnExistingDocumentIsReplacedOnlyByTheWholeNewOneOrNotAtAll)
{
    const QString old = packageAt("Old.tlaccounts");
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(old));
    // The extra table tells the two databases apart at one path: a count of 1 means the old
    // document, 0 the new one, whose template has no such table.
    execOnFile(newDatabaseIn(old), "CREATE TABLE oldDocumentMarker(x)");
    const QString oldMarker = "SELECT count(*) FROM sqlite_master WHERE name='oldDocumentMarker'";
    const QMap<QString, QByteArray> before = newPackageState(old);

    // The swap fails: the old document stays byte for byte, and nothing is left beside it.
    {
        TLMAccountsDocument document;
        // A value other than 0 makes the step fail with that errno. Only the rename reported for
        // the old document's own path fails, so the new package is built completely and the
        // failure strikes at the last moment, when there is most to clean up.
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            return step == QVFileManagerPrivate::FileStep::Rename && path == old ? EIO : 0;
        });
        EXPECT_FALSE(makeNewDocument(document, old));
        EXPECT_TRUE(errors().containsErrorNamed("unableToCreateDocument"));
        EXPECT_TRUE(document.fileURL().isEmpty());
    }
    EXPECT_EQ(newPackageState(old), before);
    EXPECT_EQ(newFileItemsIn(folder.path()), QStringList{"Old.tlaccounts"});
    // The expected error is taken out here so that it is not carried over into the write that
    // succeeds.
    errors().removeAllErrors();

    // The swap itself: until it comes the old document is untouched and the new one is whole
    // beside it.
    QString builtBeside;
    QStringList atTheSwap;
    TLMAccountsDocument document;
    {
        FileStepRecorder watching([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            // builtBeside also serves as the mark that the swap was seen: once it is filled,
            // further renames reported for this path add nothing to atTheSwap.
            if (step != QVFileManagerPrivate::FileStep::Rename || path != old || !builtBeside.isEmpty())
                return 0;
            // The name of the unfinished package is not known beforehand, so it is found by its
            // leading dot. The check after the failed swap showed that no other hidden item is
            // left in the folder.
            for (const QString &item : newFileItemsIn(folder.path()))
                if (item.startsWith('.'))
                    builtBeside = folder.filePath(item);
            // Both databases are read before the hook returns, and so before the rename takes
            // place: the marker is still in the old one, and the new one already has its 16
            // summaries.
            atTheSwap << textOnFile(newDatabaseIn(old), oldMarker.toUtf8().constData())
                      << textOnFile(newDatabaseIn(builtBeside), "SELECT count(*) FROM summaries");
            return 0;
        });
        ASSERT_TRUE(makeNewDocument(document, old));
    }
    EXPECT_EQ(atTheSwap, QStringList({"1", "16"}));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(old));
    EXPECT_EQ(textOnFile(newDatabaseIn(old), oldMarker.toUtf8().constData()), "0");
    EXPECT_EQ(textOnFile(newDatabaseIn(old), "SELECT count(*) FROM summaries"), "16");
    EXPECT_EQ(newFileItemsIn(folder.path()), QStringList{"Old.tlaccounts"});
}

TEST_F(TLMAccountsDocumentNewFile, AnOpenDocumentWrittenElsewhereTakesItsRecordsOrAnswersNoWhenItsMergeFails)
{
    // An open document brings its records to a new place through a merge, so this test needs the
    // real engine. It is static and is removed again at the end of the test.
    TLMInstallDatabaseMerger();
    TestWindowControllerFactory windows;
    const QString source = packageAt("Household.tlaccounts");
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(source));
    execOnFile(newDatabaseIn(source), "INSERT INTO accounts (name,creator,number,currency,modifiedDate) "
                                      "VALUES ('Checking',0,10000,'USD',1)");
    TLMAccountsDocument document;
    document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
    QVDocumentStatus status;
    ASSERT_TRUE(document.readFromURL(QUrl::fromLocalFile(source), QStringLiteral("Accounts"), &status));
    ASSERT_TRUE(document.closeDatabase());

    // The merge's result cannot be placed in the new package (the first write of its database is
    // the template's copy, the second the result's): no package at the place, the document where
    // it was.
    const QString copy = packageAt("Copy.tlaccounts");
    {
        // Counts only renames onto an Accounts.db whose folder has a hidden name. For
        // /t/.new/Accounts.db the inner QFileInfo yields /t/.new and the outer one .new, which
        // begins with a dot. The && keeps other steps from raising the count, so the first match
        // passes and the second fails with EIO.
        int writes = 0;
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            const bool intoHiddenPackage = QFileInfo(QFileInfo(path).path()).fileName().startsWith('.');
            const bool databaseWrite = step == QVFileManagerPrivate::FileStep::Rename && intoHiddenPackage &&
                                       path.endsWith("/Accounts.db");
            return databaseWrite && ++writes == 2 ? EIO : 0;
        });
        EXPECT_FALSE(document.writeToURL(QUrl::fromLocalFile(copy), &status));
    }
    EXPECT_EQ(shown, QStringList{"unableToCopyFile"}) << "the merge's errors are told";
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(source));
    // The working copy's record stands beside it.
    EXPECT_EQ(newFileItemsIn(folder.path()),
              QStringList({"Household.tlaccounts", "working.db", "working.db.origin"}));

    // The same document goes to the same place once more, now without the failure, which shows
    // that the failed attempt left both the document and the place usable.
    ASSERT_TRUE(document.writeToURL(QUrl::fromLocalFile(copy), &status));
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(copy));
    EXPECT_EQ(textOnFile(newDatabaseIn(copy), "SELECT name FROM accounts"), "Checking");
    EXPECT_EQ(textOnFile(newDatabaseIn(copy), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(newFileItemsIn(folder.path()),
              QStringList({"Copy.tlaccounts", "Household.tlaccounts", "working.db", "working.db.origin"}));
    EXPECT_TRUE(document.closeDatabase());
    TLMAccountsDocument::setDatabaseMerger({});
}

TEST_F(TLMAccountsDocumentNewFile, TheFrameworksFlatDataAndPrintingAreRefused)
{
    TLMAccountsDocument document;
    QVDocumentStatus status;
    EXPECT_TRUE(document.dataOfType(QStringLiteral("Accounts"), &status).isEmpty());
    EXPECT_EQ(status.domain, QVOSStatusErrorDomain);
    EXPECT_EQ(status.code, -4);
    // The same status object is used again, so the refusal to print must replace the error of the
    // line before with a cancellation, the kind of status the framework does not present.
    EXPECT_FALSE(document.printOperationWithSettings({}, &status));
    EXPECT_TRUE(status.isUserCancelled());
    EXPECT_FALSE(QVDocument::shouldPresentStatus(status)) << "no alert of the framework's own";
}

} // namespace
