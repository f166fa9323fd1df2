// The data-version and app-version readers on files of every kind they meet: the template, files
// with odd general rows, files that are no databases at all, and no file.

#include "store/upgrade/TLMDataVersion.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char *name;
    const char *schema;    // run on a new database; null: the file holds `fileBytes` instead
    const char *fileBytes; // null with no schema: there is no file at all
    qint64 dataVersion;
    int appMajorVersion;
    bool addsErrors; // a failure to open or to prepare is reported; a missing row or value is not
};

class TLMDataVersionFiles : public TestErrorScopes, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(TLMDataVersionFiles, ReadTheGeneralRowOrZero)
{
    const VersionCase &c = GetParam();
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Accounts.db"));
    std::optional<TestDatabase> database;
    if (c.schema) {
        database.emplace(c.schema);
        database->close();
        path = database->path();
    } else if (c.fileBytes) {
        ASSERT_TRUE(writeTestFile(path, c.fileBytes));
    }
    EXPECT_EQ(TLMReadDataVersionAtPath(path), c.dataVersion);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(path), c.appMajorVersion);
    EXPECT_EQ(!actual().isEmpty(), c.addsErrors);
}

const VersionCase versionCases[] = {
    {"ThreeNumberAppVersion",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES ('3.2.1', 28);",
     nullptr, 28, 3, false},
    {"AppVersionWithoutDot",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES ('12', 21);",
     nullptr, 21, 12, false},
    {"AppVersionWithoutDigits",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES ('beta.2', "
     "29);",
     nullptr, 29, 0, false},
    // Read whole: cut to 32 bits these would count as older, or as the current version.
    {"DataVersionPast32Bits",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES ('3.0', "
     "2147483648);",
     nullptr, 2147483648, 3, false},
    {"DataVersionThatWouldWrapToTheCurrentOne",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES ('3.0', "
     "4294967324);",
     nullptr, 4294967324, 3, false},
    {"NullValues",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER); INSERT INTO general VALUES (NULL, NULL);",
     nullptr, 0, 0, false},
    {"NoGeneralRow", "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);", nullptr, 0, 0, false},
    {"NoGeneralTable", "CREATE TABLE accounts (name TEXT);", nullptr, 0, 0, true},
    {"NotADatabase", nullptr, "This is a text file, not a database.\n", 0, 0, true},
    {"NoFile", nullptr, nullptr, 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Files, TLMDataVersionFiles, ::testing::ValuesIn(versionCases),
                         [](const auto &info) { return std::string(info.param.name); });

using TLMDataVersionTest = TestErrorScopes;

TEST_F(TLMDataVersionTest, NoPathOrNoConnectionReadsZeroQuietly)
{
    EXPECT_EQ(TLMReadDataVersionAtPath(QString()), 0);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(QString()), 0);
    EXPECT_EQ(TLMReadDataVersion(nullptr), 0);
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(TLMDataVersionTest, ReadingTheTemplateLeavesTheFileUnchanged)
{
    TestDatabase file{TestDatabase::TemplateLayout{}};
    file.close();
    const QByteArray bytes = readTestFile(file.path());
    EXPECT_EQ(TLMReadDataVersionAtPath(file.path()), TLMCurrentDataVersion);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(file.path()), 0);
    EXPECT_EQ(readTestFile(file.path()), bytes);
    EXPECT_TRUE(actual().isEmpty());
}

} // namespace
