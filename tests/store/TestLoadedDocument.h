// A document loaded as an open leaves it, from a working database made of the template and the
// test's rows, with "now" fixed at 1 June 2024, noon UTC. Rows are read and changed on the
// document's own connection.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

class TestLoadedDocument : public TestErrorScopes
{
protected:
    // Seconds since the reference date of the fixed "now".
    static QDateTime nowDate() { return QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC); }
    static double now() { return QVTimeIntervalSinceReferenceDate(nowDate()); }

    void load(const char *sql)
    {
        m_file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, sql);
        m_file->close();
        document.setWorkingDatabasePath(m_file->path());
        ASSERT_TRUE(document.loadAccountsData());
    }
    sqlite3 *db() { return document.database(); }
    void exec(const char *sql)
    {
        ASSERT_EQ(sqlite3_exec(db(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << sqlite3_errmsg(db());
    }
    // The first column of the first row as text; "" without a row.
    QString text(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    TLMAccount &account(const char *name)
    {
        const auto found = document.accountWithName(QString::fromUtf8(name));
        if (!found) {
            ADD_FAILURE() << "no account " << name;
            return *document.accounts().first();
        }
        return *found;
    }
    // The entry of that number (creator 0) in any account, folders included.
    std::shared_ptr<TLMAccountEntry> entry(int32_t number)
    {
        for (const auto &each : document.accounts()) {
            if (auto found = each->entryWithIdee(QVUIIDMake(0, number)))
                return found;
        }
        ADD_FAILURE() << "no entry " << number;
        return std::make_shared<TLMAccountEntry>();
    }

    TestClock clock{nowDate()};
    std::unique_ptr<TestDatabase> m_file;
    TLMAccountsDocument document;
};
