/*
 * Tells whether a database file has changed by comparing a small state, taken from the file system
 * and the file's header, with one stored earlier as JSON beside the working copy. Saving a record
 * takes the states of the copy and of the package's database together; a later run lists the
 * recorded copies in a folder, reads each record and compares its saved state with the file as it
 * is now. A record must be taken while copy and package agree, because nothing here compares their
 * contents. A record that can't be read counts as unsaved changes.
 */
#include "store/opening/TLMWorkingCopyRecord.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

const QLatin1String recordSuffix(".origin");
// SQLite's own naming for a rollback journal: the database's file name with this appended.
const QLatin1String journalSuffix("-journal");

// The time is stored as text because a JSON number read as a double is exact only up to 2^53,
// about 9.0e15, while present-day nanoseconds since 1970 are near 1.7e18.
QJsonObject stateObject(const TLMDatabaseFileState &state)
{
    return {{QStringLiteral("size"), state.size},
            {QStringLiteral("modified"), QString::number(state.modifiedNanoseconds)},
            {QStringLiteral("changeCounter"), qint64(state.changeCounter)},
            {QStringLiteral("journal"), state.journal}};
}

// A missing size reads as -1, which no file on disk has, so such a state never equals one read
// from a file and the copy counts as changed.
TLMDatabaseFileState stateOfObject(const QJsonObject &object)
{
    TLMDatabaseFileState state;
    state.size = object.value(QStringLiteral("size")).toInteger(-1);
    state.modifiedNanoseconds = object.value(QStringLiteral("modified")).toString().toLongLong();
    state.changeCounter = quint32(object.value(QStringLiteral("changeCounter")).toInteger());
    state.journal = object.value(QStringLiteral("journal")).toBool();
    return state;
}

} // namespace

std::optional<TLMDatabaseFileState> TLMDatabaseFileStateAtPath(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    TLMDatabaseFileState state;
    state.size = st.st_size;
    // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    state.modifiedNanoseconds = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The file change counter: four bytes, big-endian, at offset 24 of the header.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = file.read(28);
    // A shorter file, such as a database still at zero bytes, keeps the counter at 0 and is not a
    // failure.
    if (header.size() == 28) {
        // Through quint8 first: where char is signed, 0xFF would otherwise widen to 0xFFFFFFFF and
        // spoil the other bytes. Bytes 0, 0, 1, 2 give 258.
        const auto byte = [&](int i) { return quint32(quint8(header.at(i))); };
        state.changeCounter = byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
    }
    state.journal = QFileInfo::exists(path + journalSuffix);
    return state;
}

QString TLMWorkingCopyRecordPath(const QString &workingPath)
{
    return workingPath + recordSuffix;
}

bool TLMRecordWorkingCopyMatchesPackage(const QString &workingPath, const QString &packagePath,
                                        const QString &documentID, bool opened)
{
    const std::optional<TLMWorkingCopyRecord> record =
        TLMWorkingCopyRecordNow(workingPath, packagePath, documentID, opened);
    return record && TLMWriteWorkingCopyRecord(workingPath, *record);
}

std::optional<TLMWorkingCopyRecord> TLMWorkingCopyRecordNow(const QString &workingPath,
                                                            const QString &packagePath,
                                                            const QString &documentID, bool opened)
{
    const std::optional<TLMDatabaseFileState> saved = TLMDatabaseFileStateAtPath(workingPath);
    const std::optional<TLMDatabaseFileState> package =
        TLMDatabaseFileStateAtPath(QDir(packagePath).filePath(QStringLiteral("Accounts.db")));
    // Only the working copy has to be readable. A package database that can't be read is recorded
    // as the default state, with size -1.
    if (!saved || packagePath.isEmpty())
        return std::nullopt;
    // The path is made absolute so that a later run with another current directory still finds the
    // same package.
    return TLMWorkingCopyRecord{QFileInfo(packagePath).absoluteFilePath(), documentID,
                                package.value_or(TLMDatabaseFileState()), *saved, opened};
}

bool TLMWriteWorkingCopyRecord(const QString &workingPath, const TLMWorkingCopyRecord &record)
{
    const QJsonObject object{{QStringLiteral("packagePath"), record.packagePath},
                             {QStringLiteral("documentID"), record.documentID},
                             {QStringLiteral("package"), stateObject(record.package)},
                             {QStringLiteral("saved"), stateObject(record.saved)},
                             {QStringLiteral("opened"), record.opened}};
    // Whole under its name after a crash of the program (a sibling renamed over it), but not
    // synced: the package it names is already synced, and what a record lost with the power would
    // have pointed a later run at (changes made after this save) is not synced in the working copy
    // either. A sync here would make every save wait for the disk once more.
    const QString path = TLMWorkingCopyRecordPath(workingPath);
    QVError error;
    const QString written =
        QVFileManagerPrivate::writeSiblingFile(path, QJsonDocument(object).toJson(), std::nullopt, &error);
    // The rename replaces an earlier record in one step, so a reader finds either the old one or
    // the new one.
    if (!written.isEmpty() &&
        ::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    if (!written.isEmpty()) {
        // errno is taken before the leftover is removed, as that call may overwrite it.
        error = QVError::posixError(errno, path);
        std::ignore = QVFileManagerPrivate::removeItem(written); // best effort: a hidden leftover
    }
    QVLog(QStringLiteral("Unable to record the working copy %@:  %@"), workingPath,
          error.localizedDescription());
    return false;
}

std::optional<TLMWorkingCopyRecord> TLMReadWorkingCopyRecord(const QString &workingPath)
{
    QFile file(TLMWorkingCopyRecordPath(workingPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    TLMWorkingCopyRecord record;
    record.packagePath = object.value(QStringLiteral("packagePath")).toString();
    record.documentID = object.value(QStringLiteral("documentID")).toString();
    record.package = stateOfObject(object.value(QStringLiteral("package")).toObject());
    record.saved = stateOfObject(object.value(QStringLiteral("saved")).toObject());
    record.opened = object.value(QStringLiteral("opened")).toBool();
    // The package path is the one field a record can't do without; the others fall back to
    // defaults.
    if (record.packagePath.isEmpty())
        return std::nullopt;
    return record;
}

bool TLMWorkingCopyHoldsUnsavedChanges(const QString &workingPath, const TLMWorkingCopyRecord &record)
{
    if (!record.opened)
        return false;
    const std::optional<TLMDatabaseFileState> state = TLMDatabaseFileStateAtPath(workingPath);
    // A copy that is there but can't be read counts as changed; one that is gone has nothing left
    // to keep.
    if (!state)
        return QFileInfo::exists(workingPath);
    // All four fields must match. A journal that has appeared, or a new modification time alone,
    // is enough to count as a change, which errs towards keeping the copy.
    return !(*state == record.saved);
}

QStringList TLMRecordedWorkingCopiesInFolder(const QString &folder)
{
    QStringList copies;
    const QDir dir(folder);
    // Hidden files are listed too, so a copy whose name starts with a dot is not missed. The name
    // "a.db.origin" stands for the copy "a.db"; a record whose copy is gone is passed over.
    for (const QString &name :
         dir.entryList({QStringLiteral("*") + recordSuffix}, QDir::Files | QDir::Hidden)) {
        const QString working = dir.filePath(name.chopped(recordSuffix.size()));
        if (QFileInfo::exists(working))
            copies.append(working);
    }
    return copies;
}

bool TLMRunFolderHoldsUnsavedChanges(const QString &folder)
{
    for (const QString &working : TLMRecordedWorkingCopiesInFolder(folder)) {
        // A record that cannot be read names no package: the copy is kept all the same.
        const std::optional<TLMWorkingCopyRecord> record = TLMReadWorkingCopyRecord(working);
        if (!record || TLMWorkingCopyHoldsUnsavedChanges(working, *record))
            return true;
    }
    return false;
}

bool TLMRemoveWorkingCopy(const QString &workingPath)
{
    // Stays true when there was nothing to remove. The record goes last, so a removal cut short
    // before then leaves any remaining copy still listed by its record.
    bool removed = true;
    for (const QString &path :
         {workingPath + journalSuffix, workingPath, TLMWorkingCopyRecordPath(workingPath)}) {
        // exists() follows links and is false for a dangling one, hence the second test. The
        // removal stands before the && so that one failure doesn't keep the remaining files from
        // being tried.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            removed = QVFileManagerPrivate::removeItem(path) && removed;
    }
    return removed;
}
