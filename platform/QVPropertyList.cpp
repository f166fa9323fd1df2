/*
 * Reads and writes property lists by handing the work to the binary and XML readers and writers,
 * and moves the bytes to and from files. Reading a file goes through the same format detection as
 * reading from memory. Writing builds all the bytes before the file is touched.
 */
#include "platform/QVPropertyList.h"

#include "platform/QVBinaryPropertyListReader.h"
#include "platform/QVBinaryPropertyListWriter.h"
#include "platform/QVXMLPropertyListReader.h"
#include "platform/QVXMLPropertyListWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QVariant QVPropertyListFromData(const QByteArray &data, QString *error)
{
    if (error)
        error->clear();
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("no property-list data");
        return {};
    }
    // Whatever lacks the binary form goes to the XML reader, so data of neither kind is reported
    // with that reader's error.
    return QVIsBinaryPropertyList(data) ? QVBinaryPropertyListRead(data, error)
                                        : QVXMLPropertyListRead(data, error);
}

QByteArray QVPropertyListXMLData(const QVariant &value, QString *error)
{
    return QVXMLPropertyListWrite(value, error);
}

QByteArray QVPropertyListBinaryData(const QVariant &value, QString *error)
{
    return QVBinaryPropertyListWrite(value, error);
}

QVariant QVPropertyListFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return QVPropertyListFromData(file.readAll(), error);
}

bool QVWriteDataToFile(const QByteArray &data, const QString &path, bool atomically, QString *error)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // Checked for both ways of writing, so even a write in place needs a writable folder.
    if ((info.exists() && !info.isWritable()) || !folder.isDir() || !folder.isWritable()) {
        if (error)
            *error = QStringLiteral("%1 is not writable").arg(path);
        return false;
    }
    if (!atomically) {
        QFile file(path);
        // The steps stop at the first failure. The flush pushes buffered bytes out now, so that an
        // error such as a full disk shows in the result instead of being lost when the file
        // closes.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write(data) == data.size() && file.flush();
        if (!written && error)
            *error = file.errorString();
        return written;
    }
    // The new file is written beside the old one (same file system, so the rename is atomic) and
    // renamed over it only after the whole of it has been written and synced.
    QSaveFile file(path);
    // A short write counts as a failure; cancelling discards the new file and leaves the old one
    // in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The rename happens in commit(), so a failure can still come after every write has succeeded.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool QVPropertyListWriteXMLToFile(const QVariant &value, const QString &path, bool atomically, QString *error)
{
    const QByteArray data = QVPropertyListXMLData(value, error);
    // Empty data is the writer's sign of failure, with the reason already in the error. Returning
    // here keeps an existing file from being replaced by an empty one.
    if (data.isEmpty())
        return false;
    return QVWriteDataToFile(data, path, atomically, error);
}
