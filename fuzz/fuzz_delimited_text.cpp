// Delimited text comes from imported files and the pasteboard. The input's first byte is the field
// separator (taken as a Latin-1 character), the rest the text in UTF-8. The three ways of reading
// must agree: each line range lies inside the text, and its fields read alone are the line's fields.
#include "FuzzSupport.h"

#include "foundation/text/QVComboBoxCellAdditions.h"

#include <tuple>

using namespace QVComboBoxCellAdditions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QChar separator = QLatin1Char(char(data[0]));
    const QString text = fuzzText(fuzzBytes(data + 1, size - 1));

    const QList<QStringList> lines = separatedValuesWithValueSeparator(text, separator);
    const QList<QVTextRange> ranges = separatedValuesLineRangesWithValueSeparator(text, separator);
    fuzzCheck(ranges.size() == lines.size(), "every line read has its range");
    for (qsizetype i = 0; i < ranges.size() && i < lines.size(); ++i) {
        const QVTextRange range = ranges[i];
        fuzzCheck(range.location >= 0 && range.length >= 0 && range.location + range.length <= text.size(),
                  "a line range lies inside the text");
        fuzzCheck(separatedValuesLineComponentsInRange(text, range, separator) == lines[i],
                  "a line read by its range has the fields read with the whole text");
    }
    if (!lines.isEmpty()) {
        const QStringList names = lines.first();
        for (const QVariantMap &record : separatedValuesWithValueSeparator(text, separator, names))
            fuzzCheck(record.size() <= names.size(), "a record holds no field beyond the names");
    }
    std::ignore = separatedValuesLineComponentsWithValueSeparator(text, separator);
    std::ignore = stringWithLinesWithComponents(lines, QString(separator), QStringLiteral("\n"));
    return 0;
}
