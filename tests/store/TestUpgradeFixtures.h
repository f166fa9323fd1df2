// The Accounts databases of older data versions that the upgrade tests start from: SQL scripts in
// tests/store/fixtures, one per data version, built into database files.
#pragma once

#include "TestSourcePaths.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sqlite3.h>

// The data versions that have a fixture.
constexpr int testUpgradeFixtureVersions[] = {9, 18, 21, 22, 24, 27};

inline QByteArray testUpgradeFixtureScript(int version)
{
    QFile script(QStringLiteral(TALLOMIR_SOURCE_DIR "/tests/store/fixtures/version%1.sql").arg(version));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    return script.readAll();
}

// Builds the fixture of `version` into a new database file at `path`, then runs `sql` on it.
inline void buildTestUpgradeFixture(int version, const QString &path, const char *sql = nullptr)
{
    ASSERT_FALSE(QFile::exists(path)) << path.toStdString();
    sqlite3 *database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &database), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(
        sqlite3_exec(database, testUpgradeFixtureScript(version).constData(), nullptr, nullptr, &message),
        SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    if (sql) {
        EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }
    sqlite3_close(database);
}
