// The check of a package's database begun at start: its answer serves only the file it checked,
// unchanged since, and only once.

#include "store/opening/TLMPackageCheckAhead.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString databaseIn(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("Accounts.db"));
}

} // namespace

TEST(TLMPackageCheckAhead, TheAnswerServesOnlyTheUnchangedFileItChecked)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    const QString other = folder.filePath(QStringLiteral("Other.tlaccounts"));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
    ASSERT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(other));

    TLMPackageCheckAhead::start(package);
    std::future<bool> answer = TLMPackageCheckAhead::take(databaseIn(package));
    ASSERT_TRUE(answer.valid());
    EXPECT_TRUE(answer.get());
    EXPECT_FALSE(TLMPackageCheckAhead::take(databaseIn(package)).valid()) << "taken once only";

    // Another document asked for: the check is dropped, and serves no later open either.
    TLMPackageCheckAhead::start(package);
    EXPECT_FALSE(TLMPackageCheckAhead::take(databaseIn(other)).valid());
    EXPECT_FALSE(TLMPackageCheckAhead::take(databaseIn(package)).valid());

    // The file replaced after the check began, as a save does: its answer may be of the file as
    // it was.
    TLMPackageCheckAhead::start(package);
    const QString saved = folder.filePath(QStringLiteral("saved.db"));
    ASSERT_TRUE(QFile::copy(databaseIn(package), saved));
    execOnFile(saved, "INSERT INTO modifications VALUES ('elsewhere', 100)");
    ASSERT_EQ(
        ::rename(QFile::encodeName(saved).constData(), QFile::encodeName(databaseIn(package)).constData()),
        0);
    EXPECT_FALSE(TLMPackageCheckAhead::take(databaseIn(package)).valid());

    // Nothing to check: no database in the package.
    TLMPackageCheckAhead::start(folder.filePath(QStringLiteral("Missing.tlaccounts")));
    EXPECT_FALSE(TLMPackageCheckAhead::take(folder.filePath(QStringLiteral("Missing.tlaccounts/Accounts.db")))
                     .valid());
}
