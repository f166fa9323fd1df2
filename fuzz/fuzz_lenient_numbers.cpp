// Lenient numbers read typed and imported text without complaint. The input is a text and, after a
// NUL byte, the separator of the component readers. Any text must read as a number (0 at worst).
#include "FuzzSupport.h"

#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/QVComboBoxCellAdditions.h"

#include <tuple>

using namespace QVComboBoxCellAdditions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(fuzzBytes(data, size), 2);
    const QString text = fuzzText(parts[0]);
    const QString separator = fuzzText(parts[1]);

    std::ignore = QVLenientIntValue(text);
    std::ignore = QVLenientLongLongValue(text);
    std::ignore = QVLenientDoubleValue(text);
    std::ignore = componentsAsIntegerNumbersSeparatedByString(text, separator);
    std::ignore = componentsAsDoubleNumbersSeparatedByString(text, separator);
    return 0;
}
