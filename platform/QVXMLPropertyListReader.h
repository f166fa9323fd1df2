// The reader of XML property lists, over QXmlStreamReader. Numbers are read with a decimal point
// whatever the user's locale; dates are ISO 8601 in UTC ("2024-02-29T13:14:15Z", with an optional
// fraction of a second) from year 1 to 9999. A document that declares entities is refused, so
// that no text expands past the size of the input, and so is one holding NUL, which XML cannot
// carry. Nesting is bounded by QVPropertyListMaxDepth.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The value of the XML property list `data` (any encoding XML allows); an invalid QVariant, with
// the reason in `error` (may be null), when it is malformed or passes a bound.
[[nodiscard]] QVariant QVXMLPropertyListRead(const QByteArray &data, QString *error);
