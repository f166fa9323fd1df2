// Byte-buffer operations: a blocking download of bounded size and time, the NUL-terminated strings in a
// buffer, hexadecimal text, the SHA-1 digest and a comparison whose time gives nothing away.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace QVNSDataAdditions {

// The most a download may bring, and the longest it may take from its request to its last byte.
inline constexpr qint64 maximumDownloadBytes = qint64(32) << 20;
inline constexpr std::chrono::milliseconds downloadTimeout = std::chrono::seconds(60);

struct DownloadLimits
{
    qint64 maximumBytes = maximumDownloadBytes;
    std::chrono::milliseconds timeout = downloadTimeout;
};

// Downloads `url` with a fresh network manager that keeps no cache and no cookies, blocking the
// calling thread (its events keep being processed) until the transfer ends. Answers the bytes, or a
// null array with the failure in `error`: a download that would bring more than the limit's bytes
// stops as soon as it says so or does so (EFBIG), one that takes longer than the time-out is
// abandoned (ETIMEDOUT).
[[nodiscard]] QByteArray newDataWithContentsOfURL(const QUrl &url, QVError *error,
                                                  const DownloadLimits &limits = {});

// (location, length) of each NUL-terminated string, the NUL included; bytes after the last NUL are
// not covered.
QList<std::pair<qsizetype, qsizetype>> nullTerminatedStringRanges(const QByteArray &data);

// Upper-case hexadecimal, two digits a byte, no separators.
QString asHexString(const QByteArray &data);

// The 20-byte SHA-1 digest.
QByteArray SHA1(const QByteArray &data);

// Whether the two hold the same bytes, taking a time that depends on their lengths only, never on
// where they differ: for digests and other secrets.
bool isEqualInConstantTime(const QByteArray &a, const QByteArray &b);

} // namespace QVNSDataAdditions
