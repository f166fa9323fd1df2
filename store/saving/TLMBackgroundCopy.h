// The copy of the working database over the package's that a background save hands to a worker
// thread, so that the main thread goes on while it is written, synced and renamed into place. It
// touches no document: what it needs comes in the request, and what the document must learn (the
// package's new stamp, the working file's date, the errors) goes back in the result.
#pragma once

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVFileStamp.h"
#include "foundation/files/QVReplacedFile.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "store/saving/TLMModificationData.h"

#include <QString>
#include <QUrl>

#include <optional>

struct TLMBackgroundCopyRequest
{
    QString workingPath;
    QUrl package;
    // The package's database as the save found it when it chose a copy: any other is a change
    // from outside, which the copy must not overwrite.
    std::optional<QVFileStamp> packageDatabaseBefore;
    // The working database's modification records, which the package's database holds once copied.
    std::optional<TLMModificationData> modificationData;
    // For the record that tells a later run the working copy is saved.
    QString documentID;
    bool opened = true;
};

struct TLMBackgroundCopyResult
{
    bool copied = false;
    // The package's database changed since the save looked at it: nothing was copied.
    bool packageChanged = false;
    QString packageDatabasePath;
    std::optional<QVFileStamp> packageDatabaseWritten;
    std::optional<TLMModificationData> modificationData;
    std::optional<double> workingDate;
    // The record telling a later run that the working copy matches the package, as of the copy:
    // written after the document has heard (TLMWriteWorkingCopyRecord), on the same thread, so
    // that the save is over once the package is synced. Until then an older record stands, which
    // at worst has a later run merge a copy the package holds already.
    std::optional<TLMWorkingCopyRecord> workingCopyRecord;
    QVErrorEntryList errors;
};

// Any thread. The working file must not change while it runs. The package's database that the
// copy replaced is held in `replaced`, if given: its space goes back once the caller lets it go,
// after the document has heard, rather than while the document waits.
[[nodiscard]] TLMBackgroundCopyResult
TLMCopyWorkingDatabaseIntoPackage(const TLMBackgroundCopyRequest &request,
                                  QVReplacedFile *replaced = nullptr);
