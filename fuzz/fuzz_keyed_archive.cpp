// Keyed archives arrive in documents and from the peer on the network. Any bytes must read as plain
// values or as a refusal that says why, and a root object read must archive again and read back as
// the same value.
#include "FuzzSupport.h"

#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QVariant root = QVKeyedArchiveObjectWithData(fuzzBytes(data, size), &error);
    if (!root.isValid()) {
        fuzzCheck(!error.isEmpty(), "a refused archive says why");
        return 0;
    }
    const QByteArray archive = QVKeyedArchiveDataWithRootObject(root, &error);
    fuzzCheck(!archive.isEmpty(), "a root object read archives again");
    // Compared in their binary property-list form, which also tells NaN from NaN.
    fuzzCheck(QVPropertyListBinaryData(QVKeyedArchiveObjectWithData(archive)) ==
                  QVPropertyListBinaryData(root),
              "an archive written reads back as the same value");
    return 0;
}
