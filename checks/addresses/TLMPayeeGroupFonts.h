// The fonts of the address lists: the system font at 11 points, bold for payee names. Rows are
// measured in the same fonts they are drawn in.
#pragma once

#include <QFont>
#include <QString>

QFont TLMPayeeGroupFont();
QFont TLMPayeeGroupBoldFont();
// The height of `text` laid out in `font` inside a 10000 × 10000 point area, lines broken only
// at its newlines.
double TLMPayeeGroupTextHeight(const QString &text, const QFont &font);
