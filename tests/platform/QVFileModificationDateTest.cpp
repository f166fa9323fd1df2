// File dates to the nanosecond, in seconds since 1 January 2001: set and read back, and a date no
// file system holds refused without touching the file.

#include "platform/QVFileModificationDate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QVFileModificationDate, SetAndReadBackAndRefuseDatesNoFileHolds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ASSERT_TRUE(QVSetFileModificationDateAtPath(path, 818946359.123456789));
    EXPECT_NEAR(*QVFileModificationDateAtPath(path), 818946359.123456789, 1e-6);
    ASSERT_TRUE(QVSetFileModificationDateAtPath(path, -1.5)) << "before 2001 is a date too";
    EXPECT_NEAR(*QVFileModificationDateAtPath(path), -1.5, 1e-6);

    for (const double date : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(QVSetFileModificationDateAtPath(path, date)) << date;
        EXPECT_NEAR(*QVFileModificationDateAtPath(path), -1.5, 1e-6) << "the file keeps its date";
    }
    EXPECT_FALSE(QVFileModificationDateAtPath(folder.filePath(QStringLiteral("absent"))));
}
