/*
 * Looks for "/.Trash" in the path as given, then compares cleaned paths; the added "/" keeps a
 * sibling such as "Trash2" out.
 */
#include "store/backup/TLMTrash.h"

#include "foundation/files/TLMApplicationFolders.h"

#include <QDir>

bool TLMPathIsInTrash(const QString &path)
{
    if (path.contains(QLatin1String("/.Trash")))
        return true;
    const QString homeTrash = QDir::cleanPath(TLMContainerDataFolder() + QStringLiteral("Trash"));
    const QString cleaned = QDir::cleanPath(path);
    return cleaned == homeTrash || cleaned.startsWith(homeTrash + QLatin1Char('/'));
}
