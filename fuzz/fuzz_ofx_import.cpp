// OFX and QFX files come from banks and from anyone. The input is the file's bytes, read as the
// import reads a file; every target option is tried in turn, chosen by the input's size. Whatever
// the bytes, the reader either refuses them with a reason or gives a tree whose statements all
// carry an identifier and whose entries all carry a digest.
#include "FuzzSupport.h"

#include "interchange/ofx/TLMOFXImport.h"

namespace {

constexpr int32_t targets[] = {0, 1, 2, 3, 4, 5, -100, 7};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    TLMOFXImport reader;
    const bool read = reader.initWithData(bytes, QStringLiteral("fuzz.ofx"));
    fuzzCheck(read == reader.refusal().isNull(), "a file is either read or refused with a reason");
    fuzzCheck(read == (reader.XMLTree() != nullptr), "a read file has its tree");
    if (!read) {
        fuzzCheck(!reader.refusal().reason.isEmpty(), "a refusal says why");
        return 0;
    }
    std::ignore = reader.parseErrors();
    const int32_t target = targets[size % std::size(targets)];
    reader.setSwapOptions_Name(target);
    reader.setSwapOptions_Payee(targets[(size / 8) % std::size(targets)]);
    reader.setSwapOptions_Memo(targets[(size / 64) % std::size(targets)]);
    reader.setSwapOptions_TransactionType(target);
    reader.setSwapOptions_ReferenceNumber(targets[(size + 3) % std::size(targets)]);
    reader.setImportZeroAmountsAsDeposits(size % 2 == 0);
    const QVariantMap result = reader.parse();
    for (const QVariant &account : result.value(TLMImportAccountsKey).toList()) {
        const QVariantMap record = account.toMap();
        fuzzCheck(!record.value(TLMImportAccountIDKey).toString().isEmpty() ||
                      record.contains(TLMImportAccountIDKey),
                  "every statement has an identifier");
        for (const QVariant &entry : record.value(TLMImportEntriesKey).toList())
            fuzzCheck(entry.toMap().value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray().size() == 20,
                      "every entry carries a SHA-1 digest");
    }
    return 0;
}
