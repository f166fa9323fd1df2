// Two Accounts databases made from the template in throw-away folders, a receiving and an
// incoming one, and a merge of the two that closes both connections around it, as the merge owns
// both files while it runs. Counts how often errors were shown.
#pragma once

#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "sync/TLMDatabaseMerge.h"

#include <QFile>

class TestMergeFiles : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &, QObject *) { ++shown; });
    }
    void TearDown() override
    {
        QVErrorController::setDisplayHandler(nullptr);
        TestErrorScopes::TearDown();
    }

    // Runs `sql` on both files.
    void execBoth(const char *sql) const
    {
        receiving.exec(sql);
        incoming.exec(sql);
    }

    TLMDatabaseMergeResult merge(const TLMDatabaseMergeOptions &options = {})
    {
        receiving.close();
        incoming.close();
        const TLMDatabaseMergeResult result =
            TLMDatabaseMerge::syncDatabase(receiving.path(), incoming.path(), options);
        receiving.reopen();
        incoming.reopen();
        return result;
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestDatabase receiving{TestDatabase::TemplateLayout{}};
    TestDatabase incoming{TestDatabase::TemplateLayout{}};
    int shown = 0;
};
