// Opening an Accounts file of an earlier version: the question, the place of the new document, the
// package made there that opens as a document with the file's records, the first generation's
// conversion, the password, and conversions that fail or are cancelled, which leave nothing new
// at the chosen place and the file as it was.

#include "TestSourcePaths.h"
#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVFileModificationDate.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestErrorScopes.h"
#include "support/TestFileSteps.h"
#include "support/TestFiles.h"
#include "support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

// The path is built at compile time by joining two adjacent string literals, so the source tree
// has to be present when the tests run. SetUp copies this file into a temporary folder and the
// tests open the copy.
const QString fixture = QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/Old.plist");

// The folder's items, hidden ones too, by name and joined by "|".
std::string convertedItemsIn(const QString &folder)
{
    // Hidden items count, so a working file left behind under a dotted name shows up in the
    // comparison. Sorting by name makes the joined string predictable.
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join(u'|')
        .toStdString();
}

// The alert answers the scripted buttons; the panel answers the scripted paths, then cancels.
class ScriptedConversionPanels : public TestPrompter
{
public:
    // A copy of every panel shown, in order, so that a test can check both how many there were and
    // what they proposed.
    QList<QVSavePanel> panels;
    // Paths are used up from the front, one for each panel.
    QStringList chosen;
    QString runSavePanel(const QVSavePanel &panel) override
    {
        panels << panel;
        // An empty path stands for a cancelled panel. The check comes first because takeFirst()
        // must not be called on an empty list.
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    }
};

// An application object that installs itself as the shared one for as long as it lives, so that an
// open made meanwhile can take the first document's path from it. It has to stay in scope until
// that open has returned.
class FirstDocumentPath : public TLMAccountsDocumentApplication
{
public:
    explicit FirstDocumentPath(const QString &path) : m_path(path) { setSharedApplication(this); }
    // The shared pointer goes back to null, not to an earlier application, so two of these must
    // not overlap. That is also why copying is ruled out: a copy's end would unregister the
    // original.
    ~FirstDocumentPath() override { setSharedApplication(nullptr); }
    FirstDocumentPath(const FirstDocumentPath &) = delete;
    FirstDocumentPath &operator=(const FirstDocumentPath &) = delete;
    bool hasModalWindow() const override { return false; }
    bool validateMenuItem(const QVMenuItem &) override { return true; }
    // No backups in these tests.
    bool constructNecessaryFileStructure() override { return false; }
    // The first call hands over the path and leaves m_path empty, so a second call gives an empty
    // string.
    QString takeFirstDocumentFilePath() override { return std::exchange(m_path, QString()); }
    QString m_path;
};

// Gives each test a dated copy of the old file in a temporary folder, a scripted prompter and an
// unopened document. Errors reach `shown` through the display handler, so after an open through
// readFromURL a test looks there for the names, not in the error scope.
class LegacyConversion : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        // The update data is reached through a static call and so outlives a single test. It is
        // cleared here and again in TearDown.
        TLMPreferences::updateData().clear();
        ASSERT_TRUE(QFile::copy(fixture, legacy));
        // As the file was once left: the conversion must not touch its date either.
        QFile file(legacy);
        // Setting a file's time needs an open file, and Append opens it for writing without
        // truncating the contents.
        ASSERT_TRUE(file.open(QIODevice::Append));
        // A date years in the past cannot be matched by chance if something writes the file during
        // the test.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7)),
                                     QFileDevice::FileModificationTime));
        file.close();
        // Taken after the date was set, since these two values are the baseline for
        // expectLegacyUntouched().
        legacyBytes = readTestFile(legacy);
        legacyDate = QVFileModificationDateAtPath(legacy);
        // Moves the error names into `shown` and then empties the controller, so the errors do not
        // remain to be counted as unexpected ones.
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            for (const auto &entry : controller.actualErrors())
                shown.append(entry->name());
            controller.removeAllErrors();
        });
    }
    void TearDown() override
    {
        // Closed before the temporary folder is removed. The result is dropped because some tests
        // never open this document.
        std::ignore = document.closeDatabase();
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences::updateData().clear();
        TestErrorScopes::TearDown();
    }

    // The file's contents changed by `change`, written over the copy.
    void rewriteLegacy(const std::function<void(QVariantMap &)> &change)
    {
        // Reads the file as it stands now, so changes add up when a test calls this more than
        // once.
        QVariantMap file = QVPropertyListFromFile(legacy).toMap();
        change(file);
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(file, legacy, true));
        // The baseline moves along with the rewrite; otherwise expectLegacyUntouched() would
        // report the test's own change.
        legacyBytes = readTestFile(legacy);
        legacyDate = QVFileModificationDateAtPath(legacy);
    }

    // The open as the document controller runs it; Continue, then the panel's choice.
    bool open(const QString &chosen)
    {
        // Button 0 is Continue and button 1 is Cancel, in the order of the alert's titles.
        prompter.answers = {0};
        prompter.chosen = {chosen};
        QVDocumentStatus status;
        return document.readFromURL(QUrl::fromLocalFile(legacy), QStringLiteral("plist"), &status);
    }

    // Compares the date as well as the bytes, because a rewrite with identical contents would show
    // only in the date.
    void expectLegacyUntouched()
    {
        EXPECT_EQ(readTestFile(legacy), legacyBytes);
        EXPECT_EQ(QVFileModificationDateAtPath(legacy), legacyDate);
    }

    // Declared first because the paths below are initialised from it, and because members are
    // destroyed in reverse order: the folder goes after the document that has files open in it.
    QTemporaryDir folder;
    const QString legacy = folder.filePath(QStringLiteral("Old.plist"));
    // The place the conversion should arrive at when the panel answers plain "Accounts": the
    // extension is added to the chosen name.
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    const QString database = QDir(package).filePath(QStringLiteral("Accounts.db"));
    QByteArray legacyBytes;
    std::optional<double> legacyDate;
    ScriptedConversionPanels prompter;
    QStringList shown;
    TLMAccountsDocument document;
};

TEST_F(LegacyConversion, TheFileBecomesANewPackageThatOpensAsADocument)
{
    // The package's database is replaced in one rename: it exists right up to that moment.
    QList<bool> databaseThereAtItsRename;
    // Returning 0 lets the step go ahead. The test on the grandparent folder picks out an
    // Accounts.db inside a package lying directly in the test folder, whatever name that package
    // has at the time.
    FileStepRecorder recorder([&](QVFileManagerPrivate::FileStep step, const QString &path) {
        if (step == QVFileManagerPrivate::FileStep::Rename && QFileInfo(path).fileName() == "Accounts.db" &&
            QFileInfo(QFileInfo(path).absolutePath()).absolutePath() == folder.path())
            databaseThereAtItsRename << QFileInfo::exists(path);
        return 0;
    });
    ASSERT_TRUE(open(folder.filePath("Accounts"))) << shown.join(u',').toStdString();

    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              "Tallomir needs to upgrade the data in \"Old\" and create a new Accounts document.");
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Continue", "Cancel"}));
    EXPECT_EQ(prompter.asked[0].returnButton, 0);
    ASSERT_EQ(prompter.panels.size(), 1);
    EXPECT_EQ(prompter.panels[0].nameFieldStringValue, "Accounts.tlaccounts");
    // Comparing the whole list checks two things at once: there was exactly one such rename, and
    // the database was in place when it came.
    EXPECT_EQ(databaseThereAtItsRename, QList<bool>{true});
    // The streamed message is evaluated only when the expectation fails, so first() is not called
    // on an empty list.
    EXPECT_TRUE(actual().isEmpty()) << actual().first()->name().toStdString();
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(package));
    // Nothing but the package and the old file: a working folder left beside the place would
    // appear here.
    EXPECT_EQ(convertedItemsIn(folder.path()), "Accounts.tlaccounts|Old.plist");
    // No journal or working file stays in the package, even though the document is still open.
    EXPECT_EQ(convertedItemsIn(package), "Accounts.db");
    expectLegacyUntouched();

    EXPECT_EQ(textOnFile(database, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(textOnFile(database, "SELECT dataVersion FROM general"), "28");
    EXPECT_EQ(rowsOnFile(database, "SELECT name FROM accounts ORDER BY name"),
              QStringList({"Checking", "Savings"}));
    // In hexadecimal 257 is 0x101 and 769 is 0x301, so the middle entry carries 0x200 in addition
    // to what the other two have.
    EXPECT_EQ(rowsOnFile(database, "SELECT description, entryFlags FROM entries WHERE description IN "
                                   "('Fuel', 'Groceries and a gift', 'Late fee') ORDER BY description"),
              QStringList({"Fuel|257", "Groceries and a gift|769", "Late fee|257"}));
    // The two halves of the transfer name each other and each other's account.
    const char *linked = "SELECT count(*) FROM entries e JOIN entries o ON "
                         "e.linkedEntryCreator=o.creator AND e.linkedEntryNumber=o.number AND "
                         "o.linkedEntryCreator=e.creator AND o.linkedEntryNumber=e.number "
                         "JOIN accounts a ON e.linkedAccountCreator=a.creator AND "
                         "e.linkedAccountNumber=a.number AND a.creator=o.accountCreator AND "
                         "a.number=o.accountNumber WHERE e.description IN ('To savings', 'From checking')";
    // Each half is counted once as `e`, which makes 2. A link in one direction only would give 0,
    // as the join demands both, and one wrong account would give 1.
    EXPECT_EQ(textOnFile(database, linked), "2");
    // An inner join drops entries without a category, so the two rows also say that no further
    // entry has gained one.
    EXPECT_EQ(rowsOnFile(database, "SELECT e.description, c.name FROM entries e JOIN categories c ON "
                                   "e.categoryCreator=c.creator AND e.categoryNumber=c.number ORDER BY 1"),
              QStringList({"Fuel|Fuel", "Salary|Income"}));
    EXPECT_EQ(rowsOnFile(database, "SELECT s.description, c.name FROM splitlineitems s JOIN categories c ON "
                                   "s.categoryCreator=c.creator AND s.categoryNumber=c.number ORDER BY 1"),
              QStringList({"Gift|Gifts", "Groceries|Groceries"}));
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM schedulecommittedentries"), "2");
    EXPECT_EQ(
        textOnFile(database, "SELECT groupEntriesStyle FROM summaries WHERE name='Spending by Category'"),
        "1");
    // The file's single summary takes the place of a new document's default ones instead of being
    // added to them.
    EXPECT_EQ(textOnFile(database, "SELECT count(*) FROM summaries"), "1");
    EXPECT_EQ(textOnFile(database, "SELECT name FROM filters WHERE accountCreator=2147483647"),
              "Large Debits");
    EXPECT_EQ(rowsOnFile(database, "SELECT name FROM folders ORDER BY name"),
              QStringList({"Archive", "Empty"}));

    // The loaded document, and the package opened afresh.
    EXPECT_EQ(document.accounts().size(), 2);
    EXPECT_TRUE(document.authenticated());
    // Closed first, so that what the second document reads has to come from the package on disk.
    std::ignore = document.closeDatabase();
    TLMAccountsDocument reopened;
    QVDocumentStatus status;
    // The type is "Accounts" here, not "plist": this is the ordinary way to open a package, with
    // no conversion.
    ASSERT_TRUE(reopened.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
    EXPECT_EQ(reopened.accounts().size(), 2);
    EXPECT_EQ(reopened.accountWithName("Checking")->allEntries().size(), 5);
    EXPECT_TRUE(reopened.closeDatabase());
}

TEST_F(LegacyConversion, CancellingTheQuestionCreatesNothing)
{
    // Button 1 is Cancel.
    prompter.answers = {1};
    // The call answers 1 when the document opened, 0 when it failed and -1 when the user
    // cancelled.
    EXPECT_EQ(document.openAccountsFileAtPath(legacy), -1);
    EXPECT_TRUE(prompter.panels.isEmpty());
    EXPECT_EQ(convertedItemsIn(folder.path()), "Old.plist");
    EXPECT_TRUE(actual().isEmpty());
    expectLegacyUntouched();

    // Through the open, the user-cancelled status and no errors to show.
    prompter.answers = {1};
    // The second pass goes through readFromURL, which has to turn the -1 into a status the caller
    // can tell from a failure.
    QVDocumentStatus status;
    EXPECT_FALSE(document.readFromURL(QUrl::fromLocalFile(legacy), QStringLiteral("plist"), &status));
    EXPECT_TRUE(status.isUserCancelled());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(convertedItemsIn(folder.path()), "Old.plist");
}

TEST_F(LegacyConversion, TheFirstDocumentPathIsTakenWithoutAsking)
{
    const QString first = folder.filePath("Product/Accounts.tlaccounts");
    // Only the parent folder is made beforehand; the package itself is left for the conversion to
    // create.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("Product")));
    FirstDocumentPath application(first);

    // No answers are scripted: the path comes from the application object, so neither the alert
    // nor the panel is needed.
    ASSERT_EQ(document.openAccountsFileAtPath(legacy), 1);

    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(application.m_path.isEmpty()) << "taken once";
    EXPECT_EQ(document.fileURL(), QUrl::fromLocalFile(first));
    EXPECT_EQ(textOnFile(QDir(first).filePath("Accounts.db"), "SELECT count(*) FROM accounts"), "2");
}

TEST_F(LegacyConversion, OnlyTheFirstGenerationPassesThroughItsConversion)
{
    // The first generation named the other half of a transfer by keys of its own, which only its
    // conversion turns into links.
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        rewriteLegacy([version](QVariantMap &file) {
            QVariantList accounts = file["accounts"].toList();
            for (QVariant &each : accounts) {
                QVariantMap account = each.toMap();
                // Version 7 is the last that goes through the first generation's conversion, and 8
                // the first that does not.
                account["version"] = version;
                QVariantList entries = account["entries"].toList();
                for (QVariant &entry : entries) {
                    QVariantMap form = entry.toMap();
                    // True only in the pass for version 7. The pass for version 8 reads the file
                    // that the first one wrote, where the keys are already the old ones, and
                    // changes just the version.
                    if (form.contains("linkedEntry")) {
                        form["transferEntry"] = form.take("linkedEntry");
                        form["transferAccount"] = form.take("linkedAccount");
                        // The older bits: the half with a negative amount gets 0xC, the other 0x4.
                        form["entryFlags"] = form["amount"].toDouble() < 0 ? 0x4 | 0x8 : 0x4;
                    }
                    // toMap() and toList() give copies, so each changed level must be put back
                    // into the one above it.
                    entry = form;
                }
                account["entries"] = entries;
                each = account;
            }
            file["accounts"] = accounts;
        });
        TLMAccountsDocument converted;
        // A place of its own for each version, so the second conversion does not meet the first
        // one's package.
        const QString place = folder.filePath(QStringLiteral("Version %1.tlaccounts").arg(version));
        prompter.asked.clear();
        prompter.answers = {0};
        prompter.chosen = {place};

        ASSERT_EQ(converted.openAccountsFileAtPath(legacy), 1);

        // Version 7 gives a link for each of the two halves. In version 8 the old keys are not
        // looked at, so nothing is linked.
        EXPECT_EQ(
            textOnFile(QDir(place).filePath("Accounts.db"),
                       "SELECT count(*) FROM entries e JOIN entries o ON e.linkedEntryCreator=o.creator "
                       "AND e.linkedEntryNumber=o.number"),
            version == 7 ? "2" : "0");
        expectLegacyUntouched();
        EXPECT_TRUE(converted.closeDatabase());
    }
}

TEST_F(LegacyConversion, APasswordIsKeptAsItsDigestAndLocksTheDocument)
{
    for (const QString &password : {QStringLiteral("open sesame"), QStringLiteral("")}) {
        SCOPED_TRACE(password.toStdString());
        // The second pass overwrites the password that the first one left in the file.
        rewriteLegacy([&](QVariantMap &file) { file["password"] = password; });
        TLMAccountsDocument converted;
        const QString place = folder.filePath(password.isEmpty() ? "None" : "Secret");
        prompter.answers = {0};
        prompter.chosen = {place};

        ASSERT_EQ(converted.openAccountsFileAtPath(legacy), 1);

        // SQLite's hex() writes capitals while toHex() writes small letters, hence toUpper(). The
        // extension is spelled out because `place` was chosen without one.
        EXPECT_EQ(textOnFile(place + ".tlaccounts/Accounts.db", "SELECT hex(password) FROM general"),
                  QString::fromLatin1(QVNSDataAdditions::SHA1(password.toUtf8()).toHex().toUpper()));
        EXPECT_EQ(converted.authenticated(), password.isEmpty());
        EXPECT_TRUE(converted.closeDatabase());
    }
}

TEST_F(LegacyConversion, AConversionThatFailsLeavesNothingNewAtThePlace)
{
    // The steps in which a conversion can break off. Three are broken by refusing a rename,
    // workingDatabase by a folder lying where the database should be written.
    enum class Failing { movedIntoItsFolder, workingDatabase, databaseIntoThePackage, packageName };
    const struct
    {
        const char *name;
        Failing failing;
        // Whether a folder with a file in it already has the package's name. It must come through
        // the failed replacement unharmed.
        bool somethingStandsThere;
        const char *error;
    } cases[] = {
        {"the new package cannot be moved beside its place", Failing::movedIntoItsFolder, false,
         "unableToMoveFile"},
        {"the working database cannot be written", Failing::workingDatabase, false, "fileIsAFolder"},
        {"the database cannot be put into the package", Failing::databaseIntoThePackage, false,
         "unableToCopyFile"},
        {"the package cannot take its name", Failing::packageName, false, "unableToCreateDocument"},
        {"the package cannot take the name of what stands there", Failing::packageName, true,
         "unableToCreateDocument"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The handler appends, so the names from the previous case have to go first.
        shown.clear();
        if (c.somethingStandsThere) {
            ASSERT_TRUE(QDir().mkpath(package));
            ASSERT_TRUE(writeTestFile(QDir(package).filePath("keep"), "what stood there"));
        }
        // True for direct children of the test folder only, not for anything deeper.
        const auto isInFolder = [&](const QString &path) {
            return QFileInfo(path).absolutePath() == folder.path();
        };
        // A nonzero errno such as EIO makes the step fail. Steps other than renames go through in
        // all cases.
        FileStepRecorder failing([&](QVFileManagerPrivate::FileStep step, const QString &path) {
            if (step != QVFileManagerPrivate::FileStep::Rename)
                return 0;
            switch (c.failing) {
            case Failing::movedIntoItsFolder:
                // The package first enters the folder under another name and takes its own
                // afterwards. Refusing names other than the final one therefore hits the earlier
                // move.
                return isInFolder(path) && path != package ? EIO : 0;
            case Failing::databaseIntoThePackage:
                return QFileInfo(path).fileName() == "Accounts.db" &&
                               isInFolder(QFileInfo(path).absolutePath())
                           ? EIO
                           : 0;
            case Failing::packageName:
                return path == package ? EIO : 0;
            case Failing::workingDatabase:
                // Let through here, because this failure comes from the path set below.
                return 0;
            }
            return 0;
        });
        TLMAccountsDocument converting;
        if (c.failing == Failing::workingDatabase) {
            const QString inTheWay = folder.filePath("in the way");
            ASSERT_TRUE(QDir().mkpath(inTheWay));
            // A folder cannot be written as a database file, which gives the error fileIsAFolder.
            converting.setWorkingDatabasePath(inTheWay);
        }
        prompter.answers = {0};
        prompter.chosen = {folder.filePath("Accounts")};
        QVDocumentStatus status;

        EXPECT_FALSE(converting.readFromURL(QUrl::fromLocalFile(legacy), QStringLiteral("plist"), &status));
        EXPECT_FALSE(status.isUserCancelled()) << "the open answered 0, not -1";

        // Looks for the expected name among those shown, so further errors beside it do not fail
        // the case.
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.error))) << shown.join(',').toStdString();
        // Built in the order the listing gives. Names are compared by case, so "Old.plist" comes
        // before "in the way".
        QStringList expected{"Old.plist"};
        if (c.failing == Failing::workingDatabase)
            expected << "in the way";
        if (c.somethingStandsThere)
            expected.prepend("Accounts.tlaccounts");
        EXPECT_EQ(convertedItemsIn(folder.path()), expected.join(u'|').toStdString());
        if (c.somethingStandsThere) {
            // What stood there is still the old folder with its own file, not a half-made package.
            EXPECT_EQ(convertedItemsIn(package), "keep");
            EXPECT_TRUE(QDir(package).removeRecursively());
        }
        // Does nothing in the cases that made no such folder, so the result is not checked.
        QDir(folder.filePath("in the way")).removeRecursively();
        expectLegacyUntouched();
    }
}

} // namespace
