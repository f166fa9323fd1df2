// The decompression of a compressed file from outside (an older backup the user keeps) by the
// system's gzip, held to the bounds the zip reader keeps for archives: what it writes may not pass
// a number of bytes, nor may it run past a deadline. gzip reads the ".Z" format as well.
#pragma once

#include <QString>

#include <QtGlobal>

struct QVDecompressionLimits
{
    // The zip reader's bound on the bytes of all its entries together.
    static constexpr qint64 unarchivedBytes = qint64(16) << 30;

    qint64 maximumBytes = unarchivedBytes;
    // A file of that size takes gzip well under this; a run past it is stuck on its input.
    int maximumMilliseconds = 10 * 60 * 1000;
};

enum class QVDecompressionResult { decompressed, failed, pastLimits };

// Writes the decompressed contents of `source` at `destination` (nothing may be there yet) with
// the gzip at `gzip`. A run that fails, or that passes a limit, is stopped and leaves nothing at
// `destination`.
[[nodiscard]] QVDecompressionResult QVDecompressFileWithGzip(const QString &gzip, const QString &source,
                                                             const QString &destination,
                                                             const QVDecompressionLimits &limits = {});
