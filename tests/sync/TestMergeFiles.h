// Two Accounts databases made from the template in throw-away folders, a receiving and an
// incoming one, and a merge of the two that closes both connections around it, as the merge owns
// both files while it runs. Counts how often errors were shown.
#pragma once

#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "sync/TLMDatabaseMerge.h"

#include <QFile>
#include <QStringList>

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

    // The names of the errors collected under the merge's scope "syncingDatabase", at any depth.
    static QStringList errorsOfMerge() { return errorNamesInScope(errors().errors(), titleOfMergeScope()); }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static QString titleOfMergeScope()
    {
        return QVErrorController::errorScopeNamed(QStringLiteral("syncingDatabase"))
            .value_or(QVariantMap())
            .value(QStringLiteral("title"))
            .toString();
    }
    static void collectErrorNames(const QVErrorEntryList &entries, QStringList &names)
    {
        for (const QVErrorEntryRef &entry : entries) {
            if (entry->isScope())
                collectErrorNames(*entry->errors, names);
            else
                names.append(entry->name());
        }
    }
    static QStringList errorNamesInScope(const QVErrorEntryList &entries, const QString &title)
    {
        for (const QVErrorEntryRef &entry : entries) {
            if (!entry->isScope())
                continue;
            QStringList names;
            if (!entry->isInvisibleScope() && entry->title() == title)
                collectErrorNames(*entry->errors, names);
            else
                names = errorNamesInScope(*entry->errors, title);
            if (!names.isEmpty())
                return names;
        }
        return {};
    }

protected:
    TestDatabase receiving{TestDatabase::TemplateLayout{}};
    TestDatabase incoming{TestDatabase::TemplateLayout{}};
    int shown = 0;
};
