// How an imported entry looked in its source file: which reader made it, the day of the import,
// the date and amount the source gave and a SHA-1 digest of the source record. A second import
// of the same file finds the entries already in the document by comparing these records.
#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <cstdint>

class TLMImportIdentificationData
{
public:
    // Reader codes kept in `version`; 0 means the record holds nothing.
    enum : int32_t {
        QIF = 1001,
        QuickenEssentials = 2001,
        OFX = 3001,
        DelimitedText = 4001,
        QuickenForMac = 5001
    };

    TLMImportIdentificationData() = default;
    // Takes each key that is present; the amount is rounded to cents.
    explicit TLMImportIdentificationData(const QVariantMap &dictionary);

    // The digest key is left out when there is no digest.
    QVariantMap asDictionary() const;

    // The imported date is not compared: importing the same record on another day is still the
    // same record. A digest never equals the absence of one.
    bool isEqualToImportIdentificationData(const TLMImportIdentificationData &other) const;

    int32_t version() const { return m_version; }
    void setVersion(int32_t version) { m_version = version; }
    int32_t importedDate() const { return m_importedDate; }
    void setImportedDate(int32_t date) { m_importedDate = date; }
    int32_t originalDate() const { return m_originalDate; }
    void setOriginalDate(int32_t date) { m_originalDate = date; }
    double originalAmount() const { return m_originalAmount; }
    void setOriginalAmount(double amount);
    // A null QByteArray means no digest; an empty but non-null one is a digest of no bytes.
    QByteArray originalDataHash() const { return m_originalDataHash; }
    void setOriginalDataHash(const QByteArray &hash) { m_originalDataHash = hash; }

private:
    int32_t m_version = 0;
    int32_t m_importedDate = 0;
    int32_t m_originalDate = 0;
    double m_originalAmount = 0;
    QByteArray m_originalDataHash;
};
