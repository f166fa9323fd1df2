// Schedules on the clipboard: what a copy of the schedule list writes. The reader is
// TLMEntryPasteboard::schedulePayload, which runs the same whole-payload check as the entries'.
//
// A schedule leaves its document as its dictionary form with its category, type and split-line
// categories as values with encoded identifiers (dropped when the document does not know them),
// the other account of a transfer as an encoded identifier, and no committed occurrences: a paste
// starts a schedule afresh.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class QMimeData;
class TLMAccountSchedule;
class TLMAccountsDocument;

namespace TLMSchedulePasteboard {

QVariantMap scheduleDictionary(const TLMAccountSchedule &schedule, TLMAccountsDocument &document);

// Clears `pasteboard` and writes the version, document, account (that of the first schedule),
// process and schedules, then `text` as plain and tab-separated text. No schedules leaves it as it
// was.
void addSchedules(const QList<TLMAccountSchedule *> &schedules, TLMAccountsDocument &document,
                  const QString &processIdentifier, const QString &text, QMimeData &pasteboard);

} // namespace TLMSchedulePasteboard
