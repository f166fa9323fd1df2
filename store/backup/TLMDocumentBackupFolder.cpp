/*
 * Reduces a document's identity to characters fit for a folder name and finds its backup folder by
 * listing the backups folder. The search by identity takes the first match; the search by file
 * name accepts only a single match.
 */
#include "store/backup/TLMDocumentBackupFolder.h"

#include "foundation/files/QVNSFileManagerAdditions.h"

#include <QDir>

namespace {

// The identities the program makes are UUID texts; anything much shorter is no identity.
constexpr qsizetype shortestIdentity = 8;

bool allowedInIdentity(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

} // namespace

QString TLMBackupIdentity(const QString &documentID)
{
    QString identity;
    for (const QChar c : documentID) {
        if (allowedInIdentity(c))
            identity.append(c);
    }
    // Counted after filtering: "ab/cd/12" keeps only 6 characters and gives an empty text.
    return identity.size() >= shortestIdentity ? identity : QString();
}

QString TLMDocumentBackupFolderInFolder(const QString &backupsFolder, const QString &identity)
{
    // Every name contains the empty text, so without this test the first entry would match.
    if (identity.isEmpty())
        return QString();
    for (const QString &name :
         QVNSFileManagerAdditions::contentsOfDirectoryAtPath(backupsFolder, false, nullptr)) {
        if (name.contains(identity))
            return QDir(backupsFolder).filePath(name);
    }
    return QString();
}

QString TLMDocumentBackupFolderNamedFor(const QString &backupsFolder, const QString &baseName)
{
    if (baseName.isEmpty())
        return QString();
    const QString opening = baseName + QStringLiteral(" (");
    QString found;
    for (const QString &name :
         QVNSFileManagerAdditions::contentsOfDirectoryAtPath(backupsFolder, false, nullptr)) {
        if (!name.startsWith(opening) || !name.endsWith(QLatin1Char(')')))
            continue;
        // For "Home (12345678)" the opening has 6 characters, so 15 - 6 - 1 = 8 are taken.
        const QString identity = name.mid(opening.size(), name.size() - opening.size() - 1);
        // Filtering must change nothing, which rules out "Home (copy)".
        if (TLMBackupIdentity(identity) != identity)
            continue;
        if (!found.isEmpty())
            return QString();
        found = QDir(backupsFolder).filePath(name);
    }
    return found;
}
