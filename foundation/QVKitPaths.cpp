/*
 * Composes folder paths from the user's data location; the first two functions only build text,
 * while asking for the run's temporary folder also creates it on first use.
 */
#include "foundation/QVKitPaths.h"

#include "foundation/QVTemporaryDirectoryManager.h"

#include <QDir>
#include <QStandardPaths>

QString QVMakerSupportDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quorvex Software, Inc."));
}

QString QVMakerTemporaryItemsDirectory()
{
    return QDir(QVMakerSupportDirectory()).filePath(QStringLiteral("Temporary Items"));
}

QString QVTemporaryDirectory()
{
    return QVTemporaryDirectoryManager::temporaryDirectory();
}
