/*
 * Pins down how two import records are compared and how one is written to a dictionary and read
 * back. The record helper builds a filled object in which only the digest varies, and the tests
 * change or convert that base. Equality is checked in both directions, so a digest missing on
 * either side must give the same answer.
 */
#include "model/entries/TLMImportIdentificationData.h"

#include "foundation/numbers/QVNumeric.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

TLMImportIdentificationData record(const QByteArray &hash)
{
    TLMImportIdentificationData data;
    data.setVersion(TLMImportIdentificationData::OFX);
    data.setImportedDate(20240301);
    data.setOriginalDate(20240215);
    data.setOriginalAmount(-42.5);
    data.setOriginalDataHash(hash);
    return data;
}

} // namespace

TEST(TLMImportIdentificationData, Equality)
{
    const QByteArray digest = QCryptographicHash::hash("D02/15/2024", QCryptographicHash::Sha1);
    // A default QByteArray is null, while the QByteArray("") in the rows is empty but not null.
    // QByteArray's own == treats the two as equal, so the comparison under test has to look at
    // nullness as well.
    const QByteArray none;
    struct Row
    {
        const char *name;
        QByteArray hashA;
        QByteArray hashB;
        std::function<void(TLMImportIdentificationData &)> change;
        bool equal;
    };
    // Of the fields changed here, only the imported date may differ without breaking equality.
    const Row rows[] = {
        {"imported date differs", digest, digest, [](auto &d) { d.setImportedDate(20250101); }, true},
        {"neither has a digest", none, none, [](auto &) {}, true},
        {"one digest missing", digest, none, [](auto &) {}, false},
        {"empty digest is still a digest", QByteArray(""), none, [](auto &) {}, false},
        {"digests differ", digest, QCryptographicHash::hash("x", QCryptographicHash::Sha1), [](auto &) {},
         false},
        {"version differs", digest, digest, [](auto &d) { d.setVersion(TLMImportIdentificationData::QIF); },
         false},
        {"original date differs", none, none, [](auto &d) { d.setOriginalDate(20240216); }, false},
        {"original amount differs", none, none, [](auto &d) { d.setOriginalAmount(-42.51); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TLMImportIdentificationData a = record(row.hashA);
        TLMImportIdentificationData b = record(row.hashB);
        row.change(b);
        EXPECT_EQ(a.isEqualToImportIdentificationData(b), row.equal);
        EXPECT_EQ(b.isEqualToImportIdentificationData(a), row.equal);
    }
}

TEST(TLMImportIdentificationData, DictionaryForm)
{
    const TLMImportIdentificationData plain = record(QByteArray());
    // Version, two dates and the amount make four keys; a null digest adds none, a set one makes
    // the fifth.
    EXPECT_EQ(plain.asDictionary().size(), 4);

    const QByteArray digest(20, '\x7f');
    const TLMImportIdentificationData source = record(digest);
    const QVariantMap dictionary = source.asDictionary();
    EXPECT_EQ(dictionary.size(), 5);
    const TLMImportIdentificationData copy(dictionary);
    EXPECT_EQ(copy.originalDataHash(), digest);
    EXPECT_EQ(copy.importedDate(), 20240301);
    EXPECT_TRUE(copy.isEqualToImportIdentificationData(source));

    // With the amount as its single key, the record reads version 0, and 12.345 comes out as
    // 12.35.
    const TLMImportIdentificationData rounded(
        QVariantMap{{QStringLiteral("importIdentificationDataOriginalAmount"), 12.345}});
    EXPECT_EQ(rounded.originalAmount(), QVRoundToCents(12.35));
    EXPECT_EQ(rounded.version(), 0);
}
