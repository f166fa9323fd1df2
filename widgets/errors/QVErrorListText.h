// The error window's list as styled text: a header line with the program's version, then every
// collected error under the scopes it happened in, each scope's errors indented one step deeper,
// each error with its bullet, its title in bold, its message and, slanted, its details. When no
// error has anything to show, the general help (what to send to support, how to gather the log)
// stands in its place.
//
// Titles, messages and details are outside text (paths, database messages, names the user typed):
// they go in as text, never read as markup.
#pragma once

#include "foundation/diagnostics/QVErrorEntry.h"

#include <QString>
#include <QTextCharFormat>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace QVErrorListText {

// The five text styles of the list: scope lines in gray, titles bold, details slanted; errors'
// own style is kept for callers though the list does not use it.
QTextCharFormat scopeAttributes();
QTextCharFormat errorAttributes();
QTextCharFormat titleAttributes();
QTextCharFormat messageAttributes();
QTextCharFormat detailsAttributes();

// One step of indent of scopes and details, the bullet's width, and the bullet's place among the
// program's images.
constexpr qreal indentStep = 12;
constexpr qreal bulletWidth = 10;
inline const QString bulletImageName = QStringLiteral("qrc:/images/error_10x10.png");

// Writes one entry and its children at `indent` points; false when it showed nothing (a scope
// without an actual error).
bool appendError(QTextCursor &cursor, const QVErrorEntryRef &entry, qreal indent);
// The entry at `indent` as styled text; a null string when it shows nothing.
QString errorAsAttributedString(const QVErrorEntryRef &entry, qreal indent);

// The whole list: the header line, then the entries at the first indent step, a blank line between
// two, or the general help when none shows anything.
std::unique_ptr<QTextDocument> errorsAsDocument(const QVErrorEntryList &entries);
QString errorsAsAttributedString(const QVErrorEntryList &entries);
// The general help's HTML, with the program's name and the paragraph on gathering the log.
QString generalHelpHTML();

} // namespace QVErrorListText
