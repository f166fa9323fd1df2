// QIF files come from other programs and from anyone. The input is the file's bytes, read as the
// import reads a file in two of the encodings an account may choose (UTF-8, and UTF-16, whose bytes
// hold zeros), each falling back to the detected encoding; the options vary with the input's size.
// Whatever the text, the reader answers: an account per name, a digest per entry, categories once
// each without regard to case beyond the file's own list.
#include "FuzzSupport.h"

#include "interchange/TLMImportFile.h"
#include "interchange/TLMQIFImport.h"

#include <QSet>

namespace {

void read(const QByteArray &bytes, QVStringEncodingNumber encoding, size_t size)
{
    QString decoded;
    if (!QVStringEncoding::decodeDetectingOnFailure(bytes, encoding, &decoded))
        return;
    TLMImportFileRefusal refusal;
    const std::optional<QString> text = TLMCheckImportText(decoded, QStringLiteral("fuzz.qif"), &refusal);
    fuzzCheck(text.has_value() != !refusal.isNull(), "a text is either taken or refused with a reason");
    if (!text) {
        fuzzCheck(refusal.line >= 1 && refusal.column >= 1,
                  "a NUL character is refused at its line and column");
        return;
    }

    TLMQIFImport reader;
    reader.setDateFormat(int32_t(size % 16));
    reader.setImportZeroAmountsAsDeposits(size % 2 == 0);
    reader.setImportSplitLineItems(size % 3 != 0);
    if (size % 5 == 0) {
        reader.setDecimalSeparator(QStringLiteral(","));
        reader.setThousandsSeparator(QStringLiteral("."));
    }
    reader.initWithString(*text);
    const QStringList names = reader.accountNames();
    const QVariantMap result = reader.parse();
    const QVariantList accounts = result.value(TLMImportAccountsKey).toList();
    fuzzCheck(accounts.size() == names.size(), "one account for each account name");
    qsizetype accountEntries = 0;
    for (const QVariant &account : accounts)
        accountEntries += account.toMap().value(TLMImportEntriesKey).toList().size();
    const QVariantList entries = result.value(TLMImportEntriesKey).toList();
    fuzzCheck(accountEntries == 0 || accountEntries == entries.size(),
              "the entries are the accounts' entries when any account has entries");
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        fuzzCheck(entry.value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray().size() == 20,
                  "every entry carries a SHA-1 digest");
        fuzzCheck(entry.value(TLMImportIdentificationDataVersionKey).toInt() == 1001,
                  "every entry carries the reader's version");
    }
    const QStringList listed =
        TLMQIFImport::entryCategoryListStringToEntryCategories(reader.entryCategoriesListString());
    const QStringList categories = result.value(TLMImportCategoriesKey).toStringList();
    fuzzCheck(categories.mid(0, listed.size()) == listed, "the file's category list comes first");
    QSet<QString> added;
    for (qsizetype i = listed.size(); i < categories.size(); ++i) {
        const QString folded = categories[i].toCaseFolded();
        fuzzCheck(!added.contains(folded), "an entry's category is added once");
        added.insert(folded);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    read(bytes, QVUTF8StringEncoding, size);
    read(bytes, QVUnicodeStringEncoding, size);
    return 0;
}
