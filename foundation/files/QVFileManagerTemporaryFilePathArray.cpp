// The path list that removes its parent folder.

#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"

#include "foundation/files/QVFileManagerPrivate.h"

QVFileManagerTemporaryFilePathArray::~QVFileManagerTemporaryFilePathArray()
{
    if (!m_parentFolder.isEmpty())
        QVFileManagerPrivate::removeItem(m_parentFolder);
}

std::shared_ptr<QVFileManagerTemporaryFilePathArray>
QVFileManagerTemporaryFilePathArray::temporaryFilePathArray()
{
    return std::make_shared<QVFileManagerTemporaryFilePathArray>();
}
