// The writer of binary property lists ("bplist00"), in the layout the platform's own writer uses:
// the root is object 0, equal strings, numbers, data and dates are written once and shared, and
// references and offsets take the fewest bytes that hold them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The binary property list of `value`; empty data, with the reason in `error` (may be null), when
// `value` holds something a property list cannot (see QVPropertyListKind), nests deeper than
// QVPropertyListMaxDepth, or holds a date outside years 1 to 9999.
[[nodiscard]] QByteArray QVBinaryPropertyListWrite(const QVariant &value, QString *error);
