// Writing an export's text to the chosen file: encoded in the chosen encoding, characters it cannot
// hold replaced, and written atomically so that a failure leaves what was at the path before. What
// went wrong or was lost is answered for the command to tell the user.
#pragma once

#include "platform/QVStringEncoding.h"

#include <QString>

struct TLMExportFileResult
{
    // Null when the file was written; else the file and the system's reason.
    QString failure;
    // The characters the encoding could not hold, written as its substitute.
    qsizetype lostCharacters = 0;
    // The first line (from 1) that lost one, and its text as exported.
    qsizetype firstLostLine = 0;
    QString firstLostLineText;

    bool written() const { return failure.isNull(); }
    // The alert's message about lost characters, naming the first line that lost one; null when
    // none was lost.
    QString lostCharactersMessage(QVStringEncodingNumber encoding) const;
};

// Only when the encoding yields no bytes at all for a text that has some is it written as UTF-8.
TLMExportFileResult TLMWriteExportFile(const QString &text, QVStringEncodingNumber encoding,
                                       const QString &path);
