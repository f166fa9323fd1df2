// Property lists, XML and binary, arrive in preference files and in documents from other copies.
// Any bytes must read as a value or as a refusal that says why, and a value read must write back:
// as binary, it reads again to the very same bytes; as XML, unless it holds characters XML cannot
// carry (a binary list may hold NUL and control characters in its strings), and then it says why.
#include "FuzzSupport.h"

#include "platform/QVPropertyList.h"

#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QVariant value = QVPropertyListFromData(fuzzBytes(data, size), &error);
    if (!value.isValid()) {
        fuzzCheck(!error.isEmpty(), "a refused property list says why");
        return 0;
    }
    const QByteArray binary = QVPropertyListBinaryData(value);
    fuzzCheck(!binary.isEmpty(), "a property list read writes back as binary");
    QString xmlError;
    const QByteArray xml = QVPropertyListXMLData(value, &xmlError);
    fuzzCheck(!xml.isEmpty() || !xmlError.isEmpty(),
              "a property list read writes back as XML or says why not");
    std::ignore = QVPropertyListFromData(xml);
    fuzzCheck(QVPropertyListBinaryData(QVPropertyListFromData(binary)) == binary,
              "a binary property list written reads back as the same value");
    return 0;
}
