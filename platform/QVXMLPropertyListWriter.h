// The writer of XML property lists, in the platform's layout (its header and document type, one
// tab of indent per level). Reals are written with a decimal point whatever the user's locale, in
// the fewest digits that read back as the same double; dates as ISO 8601 in UTC, with the
// milliseconds when there are any.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The XML property list of `value`; empty data, with the reason in `error` (may be null), when
// `value` holds something a property list cannot (see QVPropertyListKind), nests deeper than
// QVPropertyListMaxDepth, holds a date outside years 1 to 9999, or holds a string with a
// character XML cannot carry (NUL and most other controls, unpaired surrogates).
[[nodiscard]] QByteArray QVXMLPropertyListWrite(const QVariant &value, QString *error);
