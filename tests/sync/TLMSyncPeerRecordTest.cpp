// What a peer's published record says to this document: the strict reading of its values, whether
// the two can sync, and the status line under the peer's name.

#include "sync/TLMSyncPeerRecord.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "platform/QVDateFormatter.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Builds text records by hand and checks three readings of them: one number, whether two versions
// allow a sync, and the line shown for the peer. The calls pass 28 as this document's data version
// and 2 as its sync version, and the records vary around those. A value that can't be read counts
// as absent, and the later tests rely on this: a garbled version prevents a sync and leads to a
// line that doesn't say which side is older.
TLMSyncTXTRecord record(std::initializer_list<std::pair<const char *, QByteArray>> values)
{
    TLMSyncTXTRecord txt;
    for (const auto &[key, value] : values)
        txt.insert(QString::fromLatin1(key), value);
    return txt;
}

TEST(TLMSyncPeerRecord, numbersAreReadOnlyWhenTheWholeValueIsOne)
{
    struct Case
    {
        const char *name;
        QByteArray value;
        std::optional<int> expected;
    };
    // A value is refused as a whole, so "28abc" doesn't pass as 28. 99999999999 exceeds the
    // largest 32-bit integer, 2147483647. The byte ce opens a two-byte UTF-8 character whose
    // second byte is lacking, and the byte-order mark is refused even though the digits after it
    // are good.
    const Case cases[] = {
        {"plain", "28", 28},
        {"negative", "-3", -3},
        {"trailing letters", "28abc", std::nullopt},
        {"leading space", " 28", std::nullopt},
        {"plus sign", "+28", std::nullopt},
        {"empty", "", std::nullopt},
        {"lone minus", "-", std::nullopt},
        {"beyond 32 bits", "99999999999", std::nullopt},
        {"over 255 bytes", QByteArray(256, '1'), std::nullopt},
        {"not UTF-8", "\xff\xfe", std::nullopt},
        {"cut inside a character", "28\xce", std::nullopt},
        {"after a byte-order mark", QByteArray::fromHex("efbbbf") + "28", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMSyncTXTNumber(record({{"dataVersion", c.value}}), QStringLiteral("dataVersion")),
                  c.expected);
    }
    // A missing key gives the same answer as an unreadable value, so callers have one case to
    // handle.
    EXPECT_EQ(TLMSyncTXTNumber({}, QStringLiteral("dataVersion")), std::nullopt);
}

TEST(TLMSyncPeerRecord, syncableWhenBothVersionsEqualOursWithoutAnyPasscodeKey)
{
    struct Case
    {
        const char *name;
        TLMSyncTXTRecord txt;
        bool syncable;
    };
    // Both numbers must be there and be equal. A missing sync version isn't filled in with a
    // default, and older data is refused just like another sync version.
    const Case cases[] = {
        {"equal versions", record({{"dataVersion", "28"}, {"syncVersion", "2"}}), true},
        {"older data", record({{"dataVersion", "27"}, {"syncVersion", "2"}}), false},
        {"other sync version", record({{"dataVersion", "28"}, {"syncVersion", "1"}}), false},
        {"no sync version", record({{"dataVersion", "28"}}), false},
        {"number with garbage", record({{"dataVersion", "28abc"}, {"syncVersion", "2"}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMSyncPossibleForTXTRecord(c.txt, 28, 2), c.syncable);
    }
}

TEST(TLMSyncPeerRecord, statusLines)
{
    // Dates are whole numbers of the form year, month, day: 20261203 is 3 December 2026, and 1231
    // is 31 December of year 0. The last one is 2^32 + 20261203; cut to 32 bits it would become
    // the first date again and pass for a real one.
    const QList<TLMSyncedDocument> synced{{QStringLiteral("DOC-DATED"), 20261203, true},
                                          {QStringLiteral("DOC-UNDATED"), std::nullopt, false},
                                          {QStringLiteral("DOC-YEAR-ZERO"), 1231, false},
                                          {QStringLiteral("DOC-WIDE"), (qint64(1) << 32) + 20261203, false}};
    // The date goes through the same shared formatter as the line under test, so the comparison
    // holds whatever date style the machine uses.
    const QString lastSynced =
        QStringLiteral("Last synced on %1.")
            .arg(TLMSharedShortDateFormatter()->stringFromDate(QDateTime(QDate(2026, 12, 3), QTime(0, 0))));
    const QString update = QStringLiteral("Update both devices to the latest version before syncing.");
    struct Case
    {
        const char *name;
        TLMSyncTXTRecord txt;
        QString expected;
    };
    // With equal versions the identifier decides: one not in the list is "Never synced.", while a
    // missing one, or one listed without a usable date, gives "Ready to sync.". Otherwise the data
    // version is compared first, so 27 against 28 is older. If it is equal or absent, the sync
    // version decides: 3 against 2 is newer, 1 is older. When neither differs readably, or the
    // application name is missing, the line names no older or newer side.
    const Case cases[] = {
        {"no document identifier", record({{"dataVersion", "28"}, {"syncVersion", "2"}}),
         QStringLiteral("Ready to sync.")},
        {"never synced", record({{"dataVersion", "28"}, {"syncVersion", "2"}, {"documentID", "DOC-NEW"}}),
         QStringLiteral("Never synced.")},
        {"synced with a date",
         record({{"dataVersion", "28"}, {"syncVersion", "2"}, {"documentID", "DOC-DATED"}}), lastSynced},
        {"listed without a date",
         record({{"dataVersion", "28"}, {"syncVersion", "2"}, {"documentID", "DOC-UNDATED"}}),
         QStringLiteral("Ready to sync.")},
        {"a date in year 0",
         record({{"dataVersion", "28"}, {"syncVersion", "2"}, {"documentID", "DOC-YEAR-ZERO"}}),
         QStringLiteral("Ready to sync.")},
        {"a date beyond 32 bits",
         record({{"dataVersion", "28"}, {"syncVersion", "2"}, {"documentID", "DOC-WIDE"}}),
         QStringLiteral("Ready to sync.")},
        {"older data version", record({{"dataVersion", "27"}, {"syncVersion", "2"}, {"appName", "Tallomir"}}),
         QStringLiteral("Orchard has an older version of Tallomir installed.  ") + update},
        {"equal data version, other sync version",
         record({{"dataVersion", "28"}, {"syncVersion", "3"}, {"appName", "Tallomir"}}),
         QStringLiteral("Orchard has a newer version of Tallomir installed.  ") + update},
        {"only a sync version", record({{"syncVersion", "1"}, {"appName", "Tallomir"}}),
         QStringLiteral("Orchard has an older version of Tallomir installed.  ") + update},
        {"unreadable data version, equal sync version",
         record({{"dataVersion", "28\xce"}, {"syncVersion", "2"}, {"appName", "Tallomir"}}),
         QStringLiteral("Syncing with Orchard isn't possible.  ") + update},
        {"equal data version, no sync version", record({{"dataVersion", "28"}, {"appName", "Tallomir"}}),
         QStringLiteral("Syncing with Orchard isn't possible.  ") + update},
        {"no application name", record({{"dataVersion", "27"}}),
         QStringLiteral("Syncing with Orchard isn't possible.  ") + update},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Peer name, list and own versions are the same throughout, so a different line can come
        // only from the record.
        EXPECT_EQ(TLMSyncPeerStatusLine(QStringLiteral("Orchard"), c.txt, synced, 28, 2), c.expected);
    }
}

} // namespace
