// The details texts of failed file operations: the paths with their volume formats, the
// destination's and its folder's permission letters as access(2) answers them, and the error.

#include "foundation/diagnostics/QVErrorController.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

TEST(QVErrorControllerDetails, ACopyIntoAnUnwritableFolderNamesBothItemsTheirVolumesAndPermissions)
{
    QTemporaryDir folder;
    const QString source = QDir(folder.path()).filePath(QStringLiteral("Accounts.tlaccounts"));
    ASSERT_TRUE(QDir().mkpath(source));
    const QString destinationFolder = QDir(folder.path()).filePath(QStringLiteral("Locked"));
    ASSERT_TRUE(QDir().mkpath(destinationFolder));
    const QString destination = QDir(destinationFolder).filePath(QStringLiteral("Backup.tlaccounts"));
    // Root may write anywhere: the folder refuses writing through the access hook instead.
    QVFileManagerPrivate::setAccessHook([&](const QString &path, int mode) {
        return path == destinationFolder && (mode & W_OK) ? EACCES : 0;
    });
    const QVError error = QVError::posixError(EACCES, destination);
    const QString details = QVErrorController::detailsForCopyItemAt(source, destination, &error);
    QVFileManagerPrivate::setAccessHook({});

    const QString format = QVNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(source);
    ASSERT_FALSE(format.isEmpty());
    const QStringList paragraphs = details.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 4) << details.toStdString();
    EXPECT_EQ(paragraphs[0], QStringLiteral("Source:  %1 (%2)").arg(source, format));
    // The destination does not exist yet: nothing can be read, written or reached there.
    EXPECT_EQ(paragraphs[1], QStringLiteral("Destination:  %1 (%2) (---)").arg(destination, format));
    EXPECT_EQ(paragraphs[2], QStringLiteral("Destination Folder:  %1 (r-a)").arg(destinationFolder));
    EXPECT_EQ(paragraphs[3], error.localizedDescription());
    EXPECT_EQ(
        QVErrorController::detailsForMoveItemAt(source, destination, &error).section(QLatin1Char('\n'), 0, 0),
        paragraphs[0]);
}

TEST(QVErrorControllerDetails, AnItemsDetailsNameItsVolumeAndLeaveTheErrorEmptyWithoutOne)
{
    QTemporaryDir folder;
    const QString format = QVNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtPath(folder.path());
    EXPECT_EQ(QVErrorController::detailsForItemAt(folder.path()),
              QStringLiteral("File:  %1 (%2)\n\n").arg(folder.path(), format));
}

} // namespace
