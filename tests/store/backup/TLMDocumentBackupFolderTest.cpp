// The backup folder of a document: found by the identity the database gives, and, for a database
// too damaged to give it, by the document's name when only one folder bears that name.

#include "store/backup/TLMDocumentBackupFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString backupFolderIdentity = QStringLiteral("0F2A6C1E-7B3D-4E59-A1C8-9D0E2F3A4B5C");

TEST(TLMDocumentBackupFolder, ADocumentWithoutItsIdentityFindsTheOneFolderOfItsName)
{
    const struct
    {
        const char *name;
        QStringList folders;
        QString found; // empty: none
    } cases[] = {
        {"its one folder",
         {"Accounts (" + backupFolderIdentity + ")", "Budget (1234ABCD-0000)"},
         "Accounts (" + backupFolderIdentity + ")"},
        {"two documents of that name",
         {"Accounts (" + backupFolderIdentity + ")", "Accounts (1234ABCD-0000)"},
         QString()},
        {"another document's name that begins the same",
         {"Accounts 2 (" + backupFolderIdentity + ")"},
         QString()},
        {"no identity in the name", {"Accounts (x)", "Accounts"}, QString()},
        {"no folder at all", {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir backups;
        for (const QString &folder : c.folders)
            ASSERT_TRUE(QDir(backups.path()).mkdir(folder));

        const QString found = TLMDocumentBackupFolderNamedFor(backups.path(), QStringLiteral("Accounts"));

        EXPECT_EQ(found, c.found.isEmpty() ? QString() : QDir(backups.path()).filePath(c.found));
    }
}

} // namespace
