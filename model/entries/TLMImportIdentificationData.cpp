/*
 * Carries an import record to and from its dictionary form and compares two records. Loading
 * starts from the member defaults and overwrites only what the dictionary holds. Amount and digest
 * pass through their setters, so a loaded amount is rounded just as one set directly, and that
 * rounding is what lets the comparison use plain equality on doubles.
 */
#include "model/entries/TLMImportIdentificationData.h"

#include "foundation/numbers/QVCheckedNumbers.h"
#include "foundation/numbers/QVNumeric.h"

namespace {
const QString versionKey = QStringLiteral("importIdentificationDataVersion");
const QString importedDateKey = QStringLiteral("importIdentificationDataImportedDate");
const QString originalDateKey = QStringLiteral("importIdentificationDataOriginalDate");
const QString originalAmountKey = QStringLiteral("importIdentificationDataOriginalAmount");
const QString originalDataHashKey = QStringLiteral("importIdentificationDataOriginalDataHash");
} // namespace

TLMImportIdentificationData::TLMImportIdentificationData(const QVariantMap &dictionary)
{
    if (dictionary.contains(versionKey))
        m_version =
            QVIntegerFromNumber<int32_t>(dictionary.value(versionKey), m_version, "import data version");
    if (dictionary.contains(importedDateKey))
        m_importedDate =
            QVIntegerFromNumber<int32_t>(dictionary.value(importedDateKey), m_importedDate, "imported date");
    if (dictionary.contains(originalDateKey))
        m_originalDate =
            QVIntegerFromNumber<int32_t>(dictionary.value(originalDateKey), m_originalDate, "original date");
    if (dictionary.contains(originalAmountKey))
        setOriginalAmount(dictionary.value(originalAmountKey).toDouble());
    if (dictionary.contains(originalDataHashKey))
        setOriginalDataHash(dictionary.value(originalDataHashKey).toByteArray());
}

QVariantMap TLMImportIdentificationData::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(versionKey, m_version);
    dictionary.insert(importedDateKey, m_importedDate);
    dictionary.insert(originalDateKey, m_originalDate);
    dictionary.insert(originalAmountKey, m_originalAmount);
    // Without the key, the constructor does not call the digest setter on reading back, so the
    // digest stays null.
    if (!m_originalDataHash.isNull())
        dictionary.insert(originalDataHashKey, m_originalDataHash);
    return dictionary;
}

bool TLMImportIdentificationData::isEqualToImportIdentificationData(
    const TLMImportIdentificationData &other) const
{
    if (m_version != other.m_version || m_originalDate != other.m_originalDate ||
        m_originalAmount != other.m_originalAmount)
        return false;
    // QByteArray's == takes a null and an empty array as equal, so nullness is settled first: two
    // nulls match, a null and an empty digest do not.
    if (m_originalDataHash.isNull() || other.m_originalDataHash.isNull())
        return m_originalDataHash.isNull() && other.m_originalDataHash.isNull();
    return m_originalDataHash == other.m_originalDataHash;
}

void TLMImportIdentificationData::setOriginalAmount(double amount)
{
    // 10.004 is kept as 10.00, so the getter may answer another value than was passed in.
    m_originalAmount = QVRoundToCents(amount);
}
