#include "interchange/export/TLMExportFile.h"

#include "foundation/diagnostics/QVError.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"

#include <cstring>

namespace {

// The whole line of the text that holds the position.
QString lineAt(const QString &text, qsizetype position)
{
    qsizetype start = position;
    while (start > 0 && text[start - 1] != QLatin1Char('\n') && text[start - 1] != QLatin1Char('\r'))
        --start;
    qsizetype end = position;
    while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
        ++end;
    return text.mid(start, end - start);
}

} // namespace

TLMExportFileResult TLMWriteExportFile(const QString &text, QVStringEncodingNumber encoding,
                                       const QString &path)
{
    TLMExportFileResult result;
    QList<QVUnencodableCharacter> lost;
    // UTF-8 holds every character of valid UTF-16, and Qt's own encoder writes it fastest.
    QByteArray data = encoding == QVUTF8StringEncoding && QStringView(text).isValidUtf16()
                          ? text.toUtf8()
                          : QVStringEncoding::encode(text, encoding, &lost);
    if (data.isEmpty() && !text.isEmpty()) {
        lost.clear();
        data = text.toUtf8();
    }
    if (!lost.isEmpty()) {
        // A question mark for each, as readers of text files expect, rather than a control
        // character some encodings substitute.
        QString replaced = text;
        for (auto it = lost.crbegin(); it != lost.crend(); ++it)
            replaced.replace(it->position, it->character > 0xFFFF ? 2 : 1, QLatin1Char('?'));
        data = QVStringEncoding::encode(replaced, encoding);
        result.lostCharacters = lost.size();
        qsizetype column = 0;
        QVTextLineAndColumn(text, lost.first().position, &result.firstLostLine, &column);
        result.firstLostLineText = lineAt(text, lost.first().position);
    }
    QVError error;
    if (!QVNSFileManagerAdditions::writeDataAtomicallyToPath(data, path, &error)) {
        // The system's reason for the chosen file, not for the hidden file written beside it.
        const QString reason = error.domain() == QVPOSIXErrorDomain && error.code() != 0
                                   ? QString::fromLocal8Bit(std::strerror(int(error.code())))
                                   : error.localizedDescription();
        result.failure =
            QStringLiteral("%1: %2").arg(path, reason.isEmpty() ? TLMLocalized("Unknown Error") : reason);
    }
    return result;
}

QString TLMExportFileResult::lostCharactersMessage(QVStringEncodingNumber encoding) const
{
    if (lostCharacters == 0)
        return QString();
    const QString name = QVStringEncoding::localizedNameOfStringEncoding(encoding);
    const QString line = QString::number(firstLostLine);
    if (lostCharacters == 1)
        return TLMLocalized(
                   "1 character could not be written in %1 and was replaced. It is on line %2: \"%3\".")
            .arg(name, line, firstLostLineText);
    return TLMLocalized(
               "%1 characters could not be written in %2 and were replaced. The first is on line %3: \"%4\".")
        .arg(QString::number(lostCharacters), name, line, firstLostLineText);
}
