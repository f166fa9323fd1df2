// Accounts packages for the tests of opening documents, made as the program makes one.
#pragma once

#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The package `name`.tlaccounts in `folder`, with `sql` run on its database.
inline QString makePackage(const QTemporaryDir &folder, const QString &name, const char *sql = nullptr)
{
    const QString path = folder.filePath(name + QStringLiteral(".tlaccounts"));
    EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(path));
    if (sql)
        execOnFile(QDir(path).filePath(QStringLiteral("Accounts.db")), sql);
    return path;
}

// Every file of the package with its bytes.
inline QMap<QString, QByteArray> packageBytes(const QString &path)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, readTestFile(file));
    }
    return files;
}
