#include "foundation/files/QVBoundedDecompression.h"

#include "foundation/files/QVFileManagerPrivate.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <tuple>

namespace {

// Reads what gzip has written so far into the output; false once the output would pass the
// limit or cannot take it.
[[nodiscard]] bool takeOutput(QProcess &process, QFile &output, qint64 maximumBytes, bool *pastLimit)
{
    const QByteArray chunk = process.readAllStandardOutput();
    if (chunk.isEmpty())
        return true;
    if (chunk.size() > maximumBytes - output.size()) {
        *pastLimit = true;
        return false;
    }
    return output.write(chunk) == chunk.size();
}

} // namespace

QVDecompressionResult QVDecompressFileWithGzip(const QString &gzip, const QString &source,
                                               const QString &destination,
                                               const QVDecompressionLimits &limits)
{
    QFile output(destination);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QVDecompressionResult::failed;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    // "--": a name that begins with "-" stays a name.
    process.start(gzip, {QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("--"), source},
                  QIODevice::ReadOnly);
    const QDeadlineTimer deadline(limits.maximumMilliseconds);
    bool pastLimit = false;
    bool written = process.waitForStarted();
    while (written && process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            pastLimit = true;
            break;
        }
        // Either more output, the end of the run, or the deadline: each is looked at above or below.
        std::ignore = process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        written = takeOutput(process, output, limits.maximumBytes, &pastLimit);
    }
    // What the run wrote just before it ended.
    written = written && takeOutput(process, output, limits.maximumBytes, &pastLimit);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        std::ignore = process.waitForFinished(-1); // ends at once once killed
    }
    bool closed = output.flush();
    output.close();
    closed = closed && output.error() == QFileDevice::NoError;
    if (written && !pastLimit && closed && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return QVDecompressionResult::decompressed;
    std::ignore = QVFileManagerPrivate::removeItem(destination); // best effort: it is in a temporary folder
    return pastLimit ? QVDecompressionResult::pastLimits : QVDecompressionResult::failed;
}
