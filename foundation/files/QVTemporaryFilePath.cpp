// Temporary paths tied to the lifetime of an object.

#include "foundation/files/QVTemporaryFilePath.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"

#include <QDir>

#include <tuple>

QVTemporaryFilePath::QVTemporaryFilePath(const QString &fileName)
{
    // Without the run's folder there is no safe place: an empty path makes every write fail
    // rather than land in the current folder.
    const QString folder = QVTemporaryDirectory();
    if (!folder.isEmpty())
        m_filePath = QDir(folder).filePath(QVCreateUUIDString() + QLatin1Char('-') + fileName);
}

QVTemporaryFilePath::~QVTemporaryFilePath()
{
    // Best effort: a destructor cannot report, and a later launch removes the run's whole folder.
    std::ignore = QVFileManagerPrivate::removeItem(filePath());
}

std::unique_ptr<QVTemporaryFilePath> QVTemporaryFilePath::initWithFileName(const QString &fileName)
{
    return std::make_unique<QVTemporaryFilePath>(fileName);
}

QVTemporaryFilePath *QVTemporaryFilePath::temporaryFilePathObjectWithName(const QString &fileName)
{
    auto *object = new QVTemporaryFilePath(fileName);
    object->deleteLater();
    return object;
}

QString QVTemporaryFilePath::temporaryFilePathWithName(const QString &fileName)
{
    return temporaryFilePathObjectWithName(fileName)->filePath();
}

QString QVTemporaryFilePath::filePath() const
{
    std::lock_guard guard(m_lock);
    return m_filePath;
}

void QVTemporaryFilePath::setFilePath(const QString &path)
{
    std::lock_guard guard(m_lock);
    m_filePath = path;
}

namespace QVNSFileManagerAdditions {

QString temporaryFilePathWithName(const QString &name)
{
    return QVTemporaryFilePath::temporaryFilePathWithName(name);
}

} // namespace QVNSFileManagerAdditions
