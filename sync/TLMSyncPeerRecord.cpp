/*
 * Reads the values a peer publishes and turns them into one sentence about syncing with it. Text
 * is decoded strictly, numbers build on that text, and the version test builds on the numbers, so
 * a bad value at the bottom surfaces as an empty optional and not as a guess. The status line
 * first asks whether the versions match; if so it looks at the sync history, otherwise it explains
 * which side is behind as far as the record tells.
 */
#include "sync/TLMSyncPeerRecord.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "platform/QVDateFormatter.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <utility>

namespace {

// Counted in bytes of the raw value, before decoding.
constexpr qsizetype maximumTXTValueLength = 255;

// The context name is the key under which translations are looked up, so changing it would leave
// these sentences untranslated.
QString tr(const char *text)
{
    return QCoreApplication::translate("TLMSyncServerBrowser", text);
}

QString updateSentence()
{
    return tr("Update both devices to the latest version before syncing.");
}

} // namespace

std::optional<QString> TLMSyncTXTText(const TLMSyncTXTRecord &record, const QString &key)
{
    const auto found = record.constFind(key);
    if (found == record.constEnd() || found->size() > maximumTXTValueLength)
        return std::nullopt;
    // Stateless, so that a character cut off at the end is an error rather than awaited, and with
    // any byte-order mark kept, so that the text is exactly the value's bytes.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(*found);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<int> TLMSyncTXTNumber(const TLMSyncTXTRecord &record, const QString &key)
{
    const std::optional<QString> text = TLMSyncTXTText(record, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // toInt alone would also take surrounding spaces and a plus sign, so each character is checked
    // first. "-5" passes, while "-", "5-" and "+5" do not.
    for (qsizetype index = 0; index < text->size(); ++index) {
        const QChar character = text->at(index);
        const bool sign = index == 0 && character == u'-' && text->size() > 1;
        if (!sign && (character < u'0' || character > u'9'))
            return std::nullopt;
    }
    // Digits alone do not ensure a fit: "99999999999" passes the loop but overflows int, and is
    // refused here.
    bool ok = false;
    const int number = text->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool TLMSyncPossibleForTXTRecord(const TLMSyncTXTRecord &record, int dataVersion, int syncVersion)
{
    // An empty optional equals no number, so a missing or unreadable version makes the peer not
    // syncable.
    return TLMSyncTXTNumber(record, QStringLiteral("dataVersion")) == dataVersion &&
           TLMSyncTXTNumber(record, QStringLiteral("syncVersion")) == syncVersion;
}

// The first match wins if an identifier is listed twice.
std::optional<TLMSyncedDocument> TLMSyncedDocumentWithID(const QList<TLMSyncedDocument> &documents,
                                                         const QString &documentID)
{
    for (const TLMSyncedDocument &document : documents) {
        if (document.documentID == documentID)
            return document;
    }
    return std::nullopt;
}

QString TLMSyncPeerStatusLine(const QString &peerName, const TLMSyncTXTRecord &record,
                              const QList<TLMSyncedDocument> &syncedDocuments, int dataVersion,
                              int syncVersion)
{
    if (TLMSyncPossibleForTXTRecord(record, dataVersion, syncVersion)) {
        const std::optional<QString> documentID = TLMSyncTXTText(record, QStringLiteral("documentID"));
        // Without a readable identifier the history cannot be looked up, so the line claims
        // neither a past sync nor the lack of one.
        if (!documentID)
            return tr("Ready to sync.");
        const std::optional<TLMSyncedDocument> synced = TLMSyncedDocumentWithID(syncedDocuments, *documentID);
        if (!synced)
            return tr("Never synced.");
        // A stored date number that makes no date (beyond 32 bits, or in year 0) is as good as none.
        if (!synced->syncedDate || !std::in_range<int32_t>(*synced->syncedDate))
            return tr("Ready to sync.");
        const QDateTime date =
            QVNSDateAdditions::dateWithDateNumber(static_cast<int32_t>(*synced->syncedDate));
        if (!date.isValid())
            return tr("Ready to sync.");
        return tr("Last synced on %1.").arg(TLMSharedShortDateFormatter()->stringFromDate(date));
    }
    const std::optional<QString> appName = TLMSyncTXTText(record, QStringLiteral("appName"));
    // Reads appName without a test, so it may be called only where appName holds a value.
    const auto versionText = [&](int peerVersion, int ownVersion) {
        const char *text = peerVersion < ownVersion ? "%1 has an older version of %2 installed.  %3"
                                                    : "%1 has a newer version of %2 installed.  %3";
        // One call fills all the places at once. With chained calls, a peer name containing "%2"
        // would have that part replaced by the next argument.
        return tr(text).arg(peerName, *appName, updateSentence());
    };
    // Older or newer only by a version that was read and differs from ours: an unreadable or equal
    // one tells nothing about which device to update.
    if (appName) {
        // The data version is judged first and settles the answer: with ours at 28 and 4, a peer
        // at 27 and 5 is called older.
        const std::optional<int> peerData = TLMSyncTXTNumber(record, QStringLiteral("dataVersion"));
        if (peerData && *peerData != dataVersion)
            return versionText(*peerData, dataVersion);
        const std::optional<int> peerSync = TLMSyncTXTNumber(record, QStringLiteral("syncVersion"));
        if (peerSync && *peerSync != syncVersion)
            return versionText(*peerSync, syncVersion);
    }
    return tr("Syncing with %1 isn't possible.  %2").arg(peerName, updateSentence());
}
