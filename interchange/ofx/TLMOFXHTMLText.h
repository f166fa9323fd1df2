// The plain text of the small HTML documents some banks put in CDATA sections of their memos:
// tags dropped, entities decoded, <br> and <p> as line breaks. Nothing is loaded or run, and the
// core needs no text document of the GUI library for it.
#pragma once

#include <QString>

QString TLMOFXHTMLText(const QString &html);

// The character of a predefined XML entity ("amp", "lt", "gt", "quot", "apos", in any case); the
// empty text for any other name.
QString TLMOFXPredefinedEntity(QStringView name);
