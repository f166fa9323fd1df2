// The file is read through its descriptor, so that a folder, a missing file and a size beyond the
// limit are told apart by the system's own answers before any byte is read.
#include "interchange/TLMImportFile.h"

#include "foundation/diagnostics/QVError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void refuse(TLMImportFileRefusal *refusal, const QString &path, const QString &reason, qsizetype line = 0,
            qsizetype column = 0)
{
    if (refusal)
        *refusal = {path, reason, line, column};
}

QString systemReason(int code)
{
    return QVError::posixError(code).description();
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

const QString tooLargeReason =
    QStringLiteral("The file is larger than 256 MB, more than an import file can be.");

} // namespace

QString TLMImportFileRefusal::message() const
{
    if (line > 0)
        return QStringLiteral("\u201C%1\u201D, line %2, column %3: %4")
            .arg(path)
            .arg(line)
            .arg(column)
            .arg(reason);
    return QStringLiteral("\u201C%1\u201D: %2").arg(path, reason);
}

std::optional<QByteArray> TLMReadImportFileBytes(const QString &path, TLMImportFileRefusal *refusal)
{
    // Without blocking: a pipe with no writer must not hold the import up; it is refused below.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        refuse(refusal, path, systemReason(errno));
        return std::nullopt;
    }
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0) {
        refuse(refusal, path, systemReason(errno));
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        refuse(refusal, path, systemReason(EISDIR));
        return std::nullopt;
    }
    // A device or a pipe would give bytes without end, or none at all.
    if (!S_ISREG(status.st_mode)) {
        refuse(refusal, path, QStringLiteral("The item is not a file but a device, a pipe or a socket."));
        return std::nullopt;
    }
    if (status.st_size > TLMImportFileSizeLimit) {
        refuse(refusal, path, tooLargeReason);
        return std::nullopt;
    }

    // Read to the end rather than to the size seen: a file that grows meanwhile, or one that
    // reports no size, is still held to the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0) {
            refuse(refusal, path, systemReason(errno));
            return std::nullopt;
        }
        if (count == 0)
            break;
        if (bytes.size() + count > TLMImportFileSizeLimit) {
            refuse(refusal, path, tooLargeReason);
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }

    return bytes;
}

std::optional<QString> TLMReadImportFile(const QString &path, QVStringEncodingNumber encoding,
                                         TLMImportFileRefusal *refusal)
{
    const std::optional<QByteArray> bytes = TLMReadImportFileBytes(path, refusal);
    if (!bytes)
        return std::nullopt;
    QString text;
    QVStringDecodingFault fault;
    if (!QVStringEncoding::decodeDetectingOnFailure(*bytes, encoding, &text, nullptr, &fault)) {
        refuse(refusal, path,
               QStringLiteral("The text cannot be read as %1, nor in any encoding found in the file.")
                   .arg(QVStringEncoding::localizedNameOfStringEncoding(encoding)),
               fault.line, fault.column);
        return std::nullopt;
    }
    return TLMCheckImportText(std::move(text), path, refusal);
}

std::optional<QString> TLMCheckImportText(QString text, const QString &path, TLMImportFileRefusal *refusal)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) {
        qsizetype line = 0;
        qsizetype column = 0;
        QVTextLineAndColumn(text, nul, &line, &column);
        refuse(refusal, path, QStringLiteral("The text holds a NUL character, which no import file holds."),
               line, column);
        return std::nullopt;
    }
    return text;
}
