/*
 * Searches the folders of ended runs for working copies of one package and hands back pairs of run
 * folder and working path, which the other functions take to copy a left-over out, move it or
 * delete it. The database and its journal are handled as a pair throughout, because SQLite finds
 * an unfinished change only by the journal's name next to the database. Rolling back and checking
 * happen on the copied-out file, so the original can still be moved or deleted afterwards,
 * whatever the check says.
 */
#include "store/opening/TLMLeftOverWorkingCopies.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "sqlite/QVsqlite3.h"
#include "store/merging/TLMStrayCopies.h"
#include "store/opening/TLMWorkingCopyRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

namespace {

const QLatin1String journalSuffix("-journal");

// Two spellings of one package, such as a symbolic link and its target, must compare equal.
// canonicalFilePath gives an empty string for a path that does not exist, so a package that is
// gone falls back to its cleaned absolute path instead of matching every other missing one.
QString canonicalPackagePath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// Reading the copy through a connection that may write rolls back a change that was under way when
// its run ended, as SQLite does with a hot journal. A journal still there after the read was not
// hot (a run killed before it wrote the journal's header leaves an empty one): it holds nothing,
// and goes.
bool rollBackUnfinishedChange(const QString &path)
{
    sqlite3 *database = nullptr;
    bool done = QVsqlite3_open_v2(path, &database, SQLITE_OPEN_READWRITE) == SQLITE_OK &&
                sqlite3_exec(database, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The close stands first in the condition so that the handle is released even after a failed
    // step.
    done = sqlite3_close(database) == SQLITE_OK && done;
    if (done && QFileInfo::exists(path + journalSuffix))
        done = QVFileManagerPrivate::removeItem(path + journalSuffix);
    return done;
}

bool renameItem(const QString &source, const QString &destination, QVError *error)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
        return true;
    // Across file systems: copied whole, then the source goes.
    if (errno != EXDEV) {
        if (error)
            *error = QVError::posixError(errno, destination);
        return false;
    }
    return QVNSFileManagerAdditions::copyItemAtPath(source, destination, false, error) &&
           QVFileManagerPrivate::removeItem(source, error);
}

} // namespace

QList<TLMLeftOverWorkingCopy> TLMLeftOverWorkingCopiesOfPackage(const QString &packagePath,
                                                                const QString &documentID)
{
    const QString package = canonicalPackagePath(packagePath);
    QList<TLMLeftOverWorkingCopy> leftOvers;
    QVTemporaryDirectoryManager::forEachStaleTemporaryDirectory([&](const QString &folder) {
        for (const QString &working : TLMRecordedWorkingCopiesInFolder(folder)) {
            const std::optional<TLMWorkingCopyRecord> record = TLMReadWorkingCopyRecord(working);
            if (!record || canonicalPackagePath(record->packagePath) != package)
                continue;
            // A copy of the package made elsewhere and put in its place is another document.
            if (!record->documentID.isEmpty() && !documentID.isEmpty() && record->documentID != documentID)
                continue;
            if (TLMWorkingCopyHoldsUnsavedChanges(working, *record))
                leftOvers.append({folder, working});
        }
    });
    return leftOvers;
}

TLMLeftOverCopyResult TLMCopyLeftOverWorkingCopy(const TLMLeftOverWorkingCopy &leftOver,
                                                 const QString &destination, QVError *error)
{
    using namespace QVNSFileManagerAdditions;
    if (!copyItemAtPath(leftOver.workingPath, destination, false, error))
        return TLMLeftOverCopyResult::notCopied;
    const QString journal = leftOver.workingPath + journalSuffix;
    // The journal must take the destination's name plus the suffix, or SQLite would open the copy
    // without rolling back.
    if (QFileInfo::exists(journal) && !copyItemAtPath(journal, destination + journalSuffix, false, error))
        return TLMLeftOverCopyResult::notCopied;
    // The rollback writes to the copy, so its owner needs write permission whatever the source
    // had.
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!rollBackUnfinishedChange(destination) || !QVsqlite3_integrityCheckFile(destination, false)) {
        QVLog(QStringLiteral("The working copy %@ left by an ended run is damaged."), leftOver.workingPath);
        return TLMLeftOverCopyResult::unsound;
    }
    return TLMLeftOverCopyResult::sound;
}

bool TLMFilesHaveSameContents(const QString &path, const QString &otherPath)
{
    QFile file(path), other(otherPath);
    if (!file.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly) || file.size() != other.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    // Sizes are equal here, so a file of 2.5 MiB takes two full reads and one of half a MiB. An
    // empty read before the end means a read error and counts as a difference; two empty files
    // skip the loop and are equal.
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(chunk);
        if (bytes.isEmpty() || bytes != other.read(chunk))
            return false;
    }
    return other.atEnd();
}

QString TLMKeepLeftOverBesidePackage(const TLMLeftOverWorkingCopy &leftOver, const QString &packagePath,
                                     QVError *error)
{
    const QDateTime changed = QFileInfo(leftOver.workingPath).lastModified();
    // cleanPath drops a trailing slash, with which completeBaseName would be empty, and the
    // two-argument arg fills both places in one pass, so a package name containing %2 stays as it
    // is.
    const QString kept = TLMUnusedDatabasePathBesidePackage(
        packagePath, QStringLiteral("%1 (unsaved changes of %2)")
                         .arg(QFileInfo(QDir::cleanPath(packagePath)).completeBaseName(),
                              changed.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))));
    // The journal goes first: a database beside the package without the journal of its unfinished
    // change would read as that change half made.
    const QString journal = leftOver.workingPath + journalSuffix;
    if (QFileInfo::exists(journal) && !renameItem(journal, kept + journalSuffix, error))
        return {};
    if (!renameItem(leftOver.workingPath, kept, error)) {
        if (QFileInfo::exists(kept + journalSuffix))
            std::ignore = renameItem(kept + journalSuffix, journal, nullptr); // best effort: put back
        return {};
    }
    // The record goes only after the move has succeeded; until then a later search must still be
    // able to recognise the copy.
    std::ignore = QVFileManagerPrivate::removeItem(TLMWorkingCopyRecordPath(leftOver.workingPath));
    QVLog(QStringLiteral("The working copy %@ left by an ended run is kept as %@."), leftOver.workingPath,
          kept);
    return kept;
}

void TLMRemoveLeftOverWorkingCopy(const TLMLeftOverWorkingCopy &leftOver)
{
    if (TLMRemoveWorkingCopy(leftOver.workingPath))
        std::ignore = QVTemporaryDirectoryManager::removeStaleTemporaryDirectory(
            leftOver.runFolder, TLMRunFolderHoldsUnsavedChanges);
}
