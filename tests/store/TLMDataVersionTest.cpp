// The data-version and app-version readers on files of every kind they meet: the template, files
// with odd general rows, files that are no databases at all, and no file.

#include "store/TLMDataVersion.h"
#include "store/TLMUntrustedDatabase.h"
#include "support/TemplateDatabaseFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Builds one small file for each row of a table and checks what the two path readers return for
// it, zero being the expected answer wherever no usable value can be read. The parameterised
// fixture turns a case into a file in its own temporary folder, and the test then reads that path
// twice. The separate tests below cover an empty path and a null connection, a read that must not
// alter the file, and the settings of a distrusted connection.
struct VersionCase
{
    const char *name;
    const char *setupSql;  // run on a new database; null leaves no database (see `fileBytes`)
    const char *fileBytes; // written as the file when there is no setup SQL; null leaves no file
    int dataVersion;
    int appMajorVersion;
};

class TLMDataVersionFileTest : public ::testing::TestWithParam<VersionCase>
{
protected:
    // Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void
    // function. The database or file is closed before the path is returned, so the readers find
    // the finished contents on disk.
    QString makeFile()
    {
        const VersionCase &c = GetParam();
        const QString path = folder.filePath(QStringLiteral("Accounts.db"));
        if (c.setupSql) {
            sqlite3 *database = nullptr;
            EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &database), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(database, c.setupSql, nullptr, nullptr, nullptr), SQLITE_OK);
            // An empty string is not null, so the EmptyFile case still creates a file, of zero
            // bytes; only a null pointer in both fields leaves the path without one.
            sqlite3_close(database);
        } else if (c.fileBytes) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.fileBytes);
        }
        return path;
    }

    QTemporaryDir folder;
};

TEST_P(TLMDataVersionFileTest, ReadsTheGeneralRowOrZero)
{
    const QString path = makeFile();
    EXPECT_EQ(TLMReadDataVersionAtPath(path), GetParam().dataVersion);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(path), GetParam().appMajorVersion);
}

// The last two values are the expected data version and app major version. The major version is
// the number before the first dot: '3.2.1' gives 3, '12' gives 12, and 'beta.2' gives 0 while its
// data version is still read as 29.
const VersionCase versionCases[] = {
    {"ThreeNumberAppVersion",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);"
     "INSERT INTO general VALUES ('3.2.1', 28);",
     nullptr, 28, 3},
    {"AppVersionWithoutDot",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);"
     "INSERT INTO general VALUES ('12', 21);",
     nullptr, 21, 12},
    {"AppVersionWithoutDigits",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);"
     "INSERT INTO general VALUES ('beta.2', 29);",
     nullptr, 29, 0},
    {"NullValues",
     "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);"
     "INSERT INTO general VALUES (NULL, NULL);",
     nullptr, 0, 0},
    {"NoGeneralRow", "CREATE TABLE general (appVersion TEXT, dataVersion INTEGER);", nullptr, 0, 0},
    {"NoGeneralTable", "CREATE TABLE accounts (name TEXT);", nullptr, 0, 0},
    {"NotADatabase", nullptr, "This is a text file, not a database.\n", 0, 0},
    {"EmptyFile", nullptr, "", 0, 0},
    {"NoFile", nullptr, nullptr, 0, 0},
};

// The case name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, TLMDataVersionFileTest, ::testing::ValuesIn(versionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TLMDataVersionTest, NoPathOrNoConnectionReadsZero)
{
    EXPECT_EQ(TLMReadDataVersionAtPath(QString()), 0);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(QString()), 0);
    EXPECT_EQ(TLMReadDataVersion(nullptr), 0);
}

TEST(TLMDataVersionTest, ReadingLeavesTheFileUnchanged)
{
    TemplateDatabaseFile file;
    ASSERT_TRUE(file.database());
    // Closed first, so that the bytes taken as the reference are not read while this connection is
    // open.
    file.close();
    QFile before(file.path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();

    EXPECT_EQ(TLMReadDataVersionAtPath(file.path()), TLMCurrentDataVersion);
    EXPECT_EQ(TLMReadAppMajorVersionAtPath(file.path()), 0);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), bytes);
}

TEST(TLMDataVersionTest, DistrustedConnectionIsDefensiveAndDoesNotTrustItsSchema)
{
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    ASSERT_TRUE(TLMDistrustDatabase(database));
    // Starts at -1, which is neither off nor on, so a query that writes nothing fails the checks
    // below.
    int defensive = -1;
    int trustedSchema = -1;
    // Passing -1 as the new value leaves the setting alone and only reports its current state.
    sqlite3_db_config(database, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trustedSchema);
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ(trustedSchema, 0);
    // Defensive mode refuses writes to the schema table through SQL.
    EXPECT_NE(sqlite3_exec(database, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(database);
    EXPECT_FALSE(TLMDistrustDatabase(nullptr));
}

} // namespace
