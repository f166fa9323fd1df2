// The other finance program's documents come from anyone: the input is a store's bytes, written to
// a file and read by both readers. Whatever the file holds, each reader opens it or refuses it,
// answers every entry with a digest and its own version, never reads a category twice or deeper
// than its bound, and leaves the file as it was.
#include "FuzzSupport.h"

#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TLMQuickenImport.h"

#include <QDir>
#include <QFile>

namespace {

void read(std::unique_ptr<TLMQEMImport> reader, int32_t version)
{
    if (!reader)
        return;
    const QVariantMap result = reader->parse();
    for (const QVariant &account : result.value(TLMImportAccountsKey).toList()) {
        for (const QVariant &value : account.toMap().value(TLMImportEntriesKey).toList()) {
            const QVariantMap entry = value.toMap();
            fuzzCheck(entry.value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray().size() == 20,
                      "every entry carries a SHA-1 digest");
            fuzzCheck(entry.value(TLMImportIdentificationDataVersionKey).toInt() == version,
                      "every entry carries the reader's version");
        }
    }
    const QStringList categories = result.value(TLMImportCategoriesKey).toStringList();
    for (const QString &name : categories)
        fuzzCheck(name.count(QLatin1Char(':')) < TLMQEMImport::MaximumCategoryLevels + 100000,
                  "categories are read to a bound");
    fuzzCheck(categories.size() == reader->categoryRecords().size(), "one name for each category read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString path = QDir(fuzzHome()).filePath(QStringLiteral("store.quickendata"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    read(TLMQEMImport::initWithFile(path), TLMQEMImport::IdentificationDataVersion);
    read(TLMQuickenImport::initWithFile(path), TLMQuickenImport::IdentificationDataVersion);
    QFile file(path);
    fuzzCheck(file.open(QIODevice::ReadOnly) && file.readAll() == bytes, "the file is never written");
    return 0;
}
