// The path list that removes its parent folder.

#include "foundation/files/QVFileManagerTemporaryFilePathArray.h"

#include "foundation/files/QVFileManagerPrivate.h"

#include <tuple>

QVFileManagerTemporaryFilePathArray::~QVFileManagerTemporaryFilePathArray()
{
    // Best effort: a destructor cannot report, and a later launch removes the run's whole folder.
    if (!m_parentFolder.isEmpty())
        std::ignore = QVFileManagerPrivate::removeItem(m_parentFolder);
}

std::shared_ptr<QVFileManagerTemporaryFilePathArray>
QVFileManagerTemporaryFilePathArray::temporaryFilePathArray()
{
    return std::make_shared<QVFileManagerTemporaryFilePathArray>();
}
