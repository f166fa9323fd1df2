// Byte-buffer operations: a blocking download, the NUL-terminated strings in a buffer, hexadecimal
// text and the SHA-1 digest.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

namespace QVNSDataAdditions {

// Downloads `url` with a fresh network manager that keeps no cache and no cookies, blocking the
// calling thread (its events keep being processed) until the transfer ends. Answers the bytes, or a
// null array with the failure in `error`.
[[nodiscard]] QByteArray newDataWithContentsOfURL(const QUrl &url, QVError *error);

// (location, length) of each NUL-terminated string, the NUL included; bytes after the last NUL are
// not covered.
QList<std::pair<qsizetype, qsizetype>> nullTerminatedStringRanges(const QByteArray &data);

// Upper-case hexadecimal, two digits a byte, no separators.
QString asHexString(const QByteArray &data);

// The 20-byte SHA-1 digest.
QByteArray SHA1(const QByteArray &data);

} // namespace QVNSDataAdditions
