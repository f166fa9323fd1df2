// Reading an import file whole into text, or saying why it cannot be read: every reader takes its
// file through here, so that a file too large, unreadable, holding a NUL character or in no
// encoding that reads it is refused with its path, the reason and, for a fault in its content,
// the line and column, rather than shown as an empty preview.
#pragma once

#include "platform/QVStringEncoding.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct TLMImportFileRefusal
{
    QString path;
    QString reason;
    // From 1 where the fault lies in the content; 0 when it concerns the file as a whole.
    qsizetype line = 0;
    qsizetype column = 0;

    bool isNull() const { return reason.isEmpty(); }
    // "“/path/file.qif”, line 3, column 7: The file holds a NUL character…"
    QString message() const;
};

// No import file is larger; a larger one is refused before it is read.
inline constexpr qint64 TLMImportFileSizeLimit = qint64(256) * 1024 * 1024;

// The file's bytes, or nothing, with the refusal filled, when it cannot be read or is too large.
std::optional<QByteArray> TLMReadImportFileBytes(const QString &path, TLMImportFileRefusal *refusal);
// The file's text in `encoding`, or in the encoding detected from its bytes when that one does not
// read them; nothing, with the refusal filled, when the file cannot be taken.
std::optional<QString> TLMReadImportFile(const QString &path, QVStringEncodingNumber encoding,
                                         TLMImportFileRefusal *refusal);
// The same for text already decoded: refuses one that holds a NUL character.
std::optional<QString> TLMCheckImportText(QString text, const QString &path, TLMImportFileRefusal *refusal);
