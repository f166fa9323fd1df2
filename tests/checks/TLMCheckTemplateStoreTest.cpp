// The check template store on a temporary support folder: what it loads from the three files, what
// it does with a damaged or unreadable user file, its lookups and the user file it writes.

#include "checks/TLMCheckTemplateStore.h"

#include "platform/QVPropertyList.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPrompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

QVariantMap templateNamed(const QString &name, const QString &identifier,
                          const QVariantList &checkElements = {})
{
    return {{"Name", name},
            {"ID", identifier},
            {"Paper Size", "{612, 792}"},
            {"Check Size", "{612, 252}"},
            {"Checks Down", 3},
            {"Check Elements", checkElements}};
}

QByteArray redSquarePng()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // The plain colour lets a single pixel prove that the picture came through the file unchanged.
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into the byte array, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CheckTemplateStore : public TestErrorScopes
{
public:
    QTemporaryDir folder;
    TLMCheckTemplateStore::Environment environment;
    QStringList revealed;
    // Quit is only counted, so the load goes on after it and has to return by itself.
    int quits = 0;

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        environment.supportFolder = folder.path();
        environment.applicationTemplatesPath = folder.filePath("Application Templates.plist");
        environment.isReadable = [](const QString &) { return true; };
        // The real rename is the default; a test can put in one that fails. QFile::rename doesn't
        // replace a file that already exists at the new name.
        environment.renameFile = [](const QString &from, const QString &to) {
            return QFile::rename(from, to);
        };
        environment.revealFolder = [this](const QString &path) { revealed << path; };
        environment.quit = [this] { ++quits; };
        // The application's templates must be there for a load to succeed, so every test starts
        // with them. The identifier "SAME" is used again in the user and custom files to test
        // which of them wins.
        writeTemplates(environment.applicationTemplatesPath,
                       {templateNamed("Built In", "APP"), templateNamed("Shared", "SAME")});
    }

    QString userFile() const { return folder.filePath("Check Templates.plist"); }
    QString customFile() const { return folder.filePath("Quorvex Check Templates.plist"); }

    static void writeTemplates(const QString &path, const QVariantList &templates)
    {
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(QVariantMap{{"Templates", templates}}, path, false));
    }

    QStringList errorNames() const
    {
        QStringList names;
        // Names come in the order in which the error list gives them, newest first.
        for (const QVErrorEntryRef &entry : actual())
            names << entry->name();
        return names;
    }
};

TEST_F(CheckTemplateStore, LoadsWhatTheFilesHoldAndFailsOnlyOnFilesItCannotUse)
{
    struct Case
    {
        const char *name;
        // The fixture is passed in as an argument, so the table's functions need no captures and
        // act on the paths of the current setup.
        std::function<void(CheckTemplateStore &)> arrange;
        // A missing user file is no failure, and neither is one without "Templates"; both give an
        // empty list. The application file is different: without it there is no store at all.
        bool loads;
        int userTemplates;
        QStringList errors;
    };
    const Case cases[] = {
        {"no user file", [](CheckTemplateStore &) {}, true, 0, {}},
        {"a user root without Templates",
         [](CheckTemplateStore &t) {
             ASSERT_TRUE(QVPropertyListWriteXMLToFile(QVariantMap{{"Version", 0}}, t.userFile(), false));
         },
         true,
         0,
         {}},
        {"two user templates",
         [](CheckTemplateStore &t) {
             writeTemplates(t.userFile(), {templateNamed("Mine", "U1"), templateNamed("Mine too", "U2")});
         },
         true,
         2,
         {}},
        {"a custom file that does not parse",
         [](CheckTemplateStore &t) { ASSERT_TRUE(writeTestFile(t.customFile(), "not a property list")); },
         false,
         0,
         {"checkTemplateStoreUnableToInitializeCustomTemplates"}},
        {"no application file",
         [](CheckTemplateStore &t) { QFile::remove(t.environment.applicationTemplatesPath); },
         false,
         0,
         {"checkTemplateStoreUnableToInitializeApplicationTemplates", "fileDoesNotExist"}},
        {"an application file that does not parse",
         [](CheckTemplateStore &t) {
             ASSERT_TRUE(writeTestFile(t.environment.applicationTemplatesPath, "<plist><dict>"));
         },
         false,
         0,
         {"checkTemplateStoreUnableToInitializeApplicationTemplates"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Ending and starting the fixture by hand gives each case empty error scopes. The folder
        // stays the same, so the user and custom files are removed here, while SetUp writes the
        // application file again. The test framework's own TearDown then matches the last SetUp.
        TearDown();
        QFile::remove(userFile());
        QFile::remove(customFile());
        SetUp();
        // This comes after SetUp, which would otherwise put back the application file that a case
        // has just removed or damaged.
        c.arrange(*this);
        const auto store = TLMCheckTemplateStore::load(environment);
        EXPECT_EQ(store != nullptr, c.loads);
        if (store)
            EXPECT_EQ(store->userTemplates().size(), c.userTemplates);
        QStringList names = errorNames();
        // Both lists are sorted because only the set of errors counts here; the next test checks
        // their order.
        std::sort(names.begin(), names.end());
        QStringList expected = c.errors;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_F(CheckTemplateStore, AMissingApplicationFileAddsItsTwoErrorsInOrder)
{
    QFile::remove(environment.applicationTemplatesPath);
    ASSERT_EQ(TLMCheckTemplateStore::load(environment), nullptr);
    const QVErrorEntryList all = actual();
    ASSERT_EQ(all.size(), 2);
    // The controller lists a scope's errors newest first.
    EXPECT_EQ(all[1]->name(), "checkTemplateStoreUnableToInitializeApplicationTemplates");
    // The general error is added first and the cause after it, so the cause is at index 0. Its
    // details name the file, which tells the user which one is missing.
    EXPECT_EQ(all[0]->name(), "fileDoesNotExist");
    EXPECT_TRUE(all[0]->details().contains("Application Templates.plist"));
}

TEST_F(CheckTemplateStore, LooksUpTheUserThenTheCustomThenTheApplicationTemplates)
{
    writeTemplates(userFile(), {templateNamed("User", "USER"), templateNamed("User Shared", "SAME")});
    writeTemplates(customFile(), {templateNamed("Custom", "CUSTOM"), templateNamed("Custom Shared", "SAME")});
    const auto store = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(store, nullptr);
    // "SAME" stands in all three files as "User Shared", "Custom Shared" and "Shared", so the name
    // found shows which file was searched first. The other identifiers occur once and show that
    // the search goes on to the later files.
    const struct
    {
        const char *identifier;
        const char *name;
    } cases[] = {{"SAME", "User Shared"}, {"CUSTOM", "Custom"}, {"APP", "Built In"}, {"USER", "User"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        const TLMCheckDictionaryRef found = store->templateWithID(c.identifier);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->string("Name"), c.name);
    }
    EXPECT_EQ(store->templateWithID("NONE"), nullptr);
    EXPECT_EQ(store->templateWithID(QString()), nullptr);
    // Only the user's own templates are listed, in the order of the file; the custom and
    // application ones are found by identifier but don't appear here.
    EXPECT_EQ(store->userTemplateNames(), QStringList({"User", "User Shared"}));
    // The list hands out the templates themselves.
    EXPECT_EQ(store->templateWithID("USER"), store->userTemplates().first());
}

TEST_F(CheckTemplateStore, WritingKeepsTheImagesInMemoryAndPngInTheFile)
{
    const QByteArray png = redSquarePng();
    // The elements cover four ways through the loading: a picture, a picture whose kind is in
    // small letters, bytes that are no picture, and a text that must not be taken for one.
    const QVariantList elements{
        QVariantMap{{"Kind", "Image"}, {"Position", "{1, 2}"}, {"Size", "{3, 4}"}, {"Data", png}},
        QVariantMap{{"Kind", "image"}, {"Data", png}},
        QVariantMap{{"Kind", "Image"}, {"Data", QByteArray("not an image")}},
        QVariantMap{{"Kind", "Text"}, {"Data", "Memo"}},
    };
    writeTemplates(userFile(), {templateNamed("Pictures", "PICS", elements)});
    const auto store = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(store, nullptr);
    const TLMCheckDictionaryList loaded = store->userTemplates().first()->elements("Check Elements");
    ASSERT_EQ(loaded.size(), 4);
    EXPECT_EQ(loaded[0]->value("Data").typeId(), QMetaType::QImage);
    EXPECT_EQ(loaded[1]->value("Data").typeId(), QMetaType::QImage) << "the kind is read in any letter case";
    // Bytes that can't be read as a picture stay as they are, so that writing the file again
    // doesn't lose them.
    EXPECT_EQ(loaded[2]->value("Data").typeId(), QMetaType::QByteArray);

    ASSERT_TRUE(store->writeUserTemplates());
    // Turning pictures into PNG must happen on a copy: if the loaded elements were changed, the
    // program would find bytes where it expects an image after each save.
    EXPECT_EQ(loaded[0]->value("Data").typeId(), QMetaType::QImage) << "memory keeps the image";
    const QVariantMap root = QVPropertyListFromFile(userFile()).toMap();
    EXPECT_EQ(root.value("Version").toLongLong(), 0);
    const QVariantList written =
        root.value("Templates").toList().first().toMap().value("Check Elements").toList();
    ASSERT_EQ(written.size(), 4);
    // The bytes are decoded again instead of compared with the original ones, as the same picture
    // may be encoded differently.
    const QImage image = QImage::fromData(written[0].toMap().value("Data").toByteArray());
    EXPECT_EQ(image.size(), QSize(4, 4));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(written[0].toMap().value("Position"), "{1, 2}");
    EXPECT_EQ(written[2].toMap().value("Data").toByteArray(), QByteArray("not an image"));
    EXPECT_EQ(written[3].toMap().value("Data"), "Memo");

    // A second load shows that what the store writes is also what it can read.
    const auto reloaded = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->userTemplates().first()->elements("Check Elements")[0]->value("Data").typeId(),
              QMetaType::QImage);
}

TEST_F(CheckTemplateStore, AFailedWriteSaysSoAndKeepsTheTemplates)
{
    writeTemplates(userFile(), {templateNamed("Mine", "U1")});
    auto store = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(store, nullptr);
    // A folder where the file should be cannot be replaced by a file, not even by root.
    ASSERT_TRUE(QFile::remove(userFile()));
    // The folder takes the file's exact name, so the write fails at its last step whatever rights
    // the test runs with.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Check Templates.plist"));
    TestLogCapture log;
    EXPECT_FALSE(store->writeUserTemplates());
    EXPECT_EQ(errorNames(), QStringList{"checkTemplateStoreUnableToWriteUserTemplates"});
    EXPECT_TRUE(log.contains(QStringLiteral("Couldn't write user templates to %1.").arg(userFile())));
    // A failed write must leave the templates in memory, so that the user can try again.
    EXPECT_EQ(store->userTemplateNames(), QStringList{"Mine"});
}

TEST_F(CheckTemplateStore, ADamagedUserFileIsKeptAsideByteForByteWhenANewOneIsStarted)
{
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>Templates</key>");
    ASSERT_TRUE(writeTestFile(userFile(), damaged));
    // This file already has the first name for a damaged file. The new one must go on to
    // "(damaged) 1" instead of replacing it.
    ASSERT_TRUE(writeTestFile(folder.filePath("Check Templates (damaged).plist"), "an earlier one"));
    TestPrompter prompter;
    prompter.answers = {2, 1}; // Go to, then Create New Templates File
    TestLogCapture log;
    const auto store = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->userTemplates().isEmpty());
    // Going to the folder settles nothing, so the same question is asked again; only the second
    // answer ends it.
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].buttonTitles,
              QStringList({"Quit", "Create New Templates File", "Go to Check Templates.plist"}));
    EXPECT_EQ(
        prompter.asked[0].statement,
        QStringLiteral("The check templates file \"%1\" can't be used because it's not in the right format.")
            .arg(userFile()));
    EXPECT_EQ(revealed, QStringList{folder.path()});
    // Starting anew only moves the old file away. No empty file is written in its place by the
    // load.
    EXPECT_FALSE(QFile::exists(userFile()));
    const QString aside = folder.filePath("Check Templates (damaged) 1.plist");
    EXPECT_EQ(readTestFile(aside), damaged);
    EXPECT_EQ(readTestFile(folder.filePath("Check Templates (damaged).plist")), "an earlier one");
    EXPECT_TRUE(log.contains(
        QStringLiteral("The damaged check templates file %1 was moved aside to %2.").arg(userFile(), aside)));
    // The user has dealt with the damage, so it isn't reported as an error as well.
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(CheckTemplateStore, ADamagedUserFileThatCannotBeMovedFailsTheStoreAndStays)
{
    const QByteArray damaged("garbage");
    ASSERT_TRUE(writeTestFile(userFile(), damaged));
    environment.renameFile = [](const QString &, const QString &) { return false; };
    TestPrompter prompter;
    prompter.answers = {1};
    EXPECT_EQ(TLMCheckTemplateStore::load(environment), nullptr);
    // When the file can't be moved aside, the store gives up instead of starting an empty list,
    // whose next write would replace the user's only copy.
    EXPECT_EQ(readTestFile(userFile()), damaged);
    // The cause from the move and the general error about the user's templates are both reported.
    EXPECT_TRUE(errorNames().contains("unableToMoveFile"));
    EXPECT_TRUE(errorNames().contains("checkTemplateStoreUnableToInitializeUserTemplates"));
}

TEST_F(CheckTemplateStore, AnUnreadableUserFileIsAskedAboutUntilItReads)
{
    writeTemplates(userFile(), {templateNamed("Mine", "U1")});
    int checks = 0;
    // Unreadable for the first three looks: the first test, then once per alert.
    environment.isReadable = [&checks](const QString &) { return ++checks > 3; };
    TestPrompter prompter;
    // Index 1 is "Go to" here, because this alert has no button for a new file; in the alert for a
    // damaged file the same button is at index 2.
    prompter.answers = {1, 1};
    TestLogCapture log;
    const auto store = TLMCheckTemplateStore::load(environment);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->userTemplateNames(), QStringList{"Mine"});
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList({"Quit", "Go to Check Templates.plist"}));
    EXPECT_EQ(prompter.asked[0].iconName, "alert_icon");
    // The folder is shown once for each alert, and the file is looked at again each time, until
    // the fourth look finds it readable.
    EXPECT_EQ(revealed.size(), 2);
    EXPECT_TRUE(
        log.contains(QStringLiteral("The check templates file at %1 isn't readable.").arg(userFile())));
}

TEST_F(CheckTemplateStore, QuitAtTheAlertsQuitsAndOffersNoTemplates)
{
    const struct
    {
        const char *name;
        bool readable;
    } cases[] = {{"unreadable file", false}, {"damaged file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        quits = 0;
        ASSERT_TRUE(writeTestFile(userFile(), "garbage"));
        // The content is garbage in both cases, and the readability decides which alert comes up.
        // Quit is at index 0 in both.
        environment.isReadable = [&c](const QString &) { return c.readable; };
        TestPrompter prompter;
        prompter.answers = {0};
        // As quitting only counts here, the load returns, and it must give no store that the
        // program could go on with.
        EXPECT_EQ(TLMCheckTemplateStore::load(environment), nullptr);
        EXPECT_EQ(quits, 1);
        // Quitting must leave the user's file as it was, neither moved aside nor replaced.
        EXPECT_EQ(readTestFile(userFile()), "garbage");
    }
}

} // namespace
