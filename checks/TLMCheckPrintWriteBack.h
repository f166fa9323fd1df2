// What a confirmed print of checks leaves in the document: each printed entry gets its number, the
// printed and check flags and its chosen address, a reconciled check that already had a number is
// kept, void, beside a reconciled copy carrying the new number, and the account's next check number
// moves past the last one written. All of it is one command: when any write fails, the database,
// the entries, the account's lists and its preferences stay as they were and the errors show.
#pragma once

#include <QList>

#include <cstdint>
#include <memory>

class QObject;
class TLMAccountsDocument;
class TLMCheckChooserEntry;

namespace TLMCheckPrintWriteBack {

using Rows = QList<std::shared_ptr<TLMCheckChooserEntry>>;

// Writes `rows` back, numbered from `firstNumber` in order; errors show over `window`. Whether it
// all reached the database (true, with nothing written, for no rows).
[[nodiscard]] bool writeBack(TLMAccountsDocument &document, QObject *window, const Rows &rows,
                             int32_t firstNumber);

// The numbers a user may give as the first check that came out wrong: `firstNumber` to the last
// one printed.
bool isReprintStart(int64_t number, int32_t firstNumber, qsizetype printedCount);

} // namespace TLMCheckPrintWriteBack
