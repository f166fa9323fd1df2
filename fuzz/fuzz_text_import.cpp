// Comma- and tab-separated files come from banks and from anyone. The input's first bytes choose
// the options, as a user would in the options window: the number of columns and each column's kind,
// the data format, zero amounts, the entry-kind rule and the skipped rows; the rest is the file's
// text. Whatever the text, the reader either refuses it at a line or splits it into lines of at
// most 256 fields, none of them empty, and gives one entry (or split line) per line past the
// skipped ones, each with the reader's version and a digest.
#include "FuzzSupport.h"

#include "interchange/TLMImportFile.h"
#include "interchange/text/TLMTextImport.h"

#include <QSet>

namespace {

const int kinds[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, -20, -10, 55};
constexpr int kindCount = int(sizeof kinds / sizeof kinds[0]);

void read(const QByteArray &input)
{
    qsizetype at = 0;
    const auto next = [&]() -> uint8_t { return at < input.size() ? uint8_t(input[at++]) : 0; };
    QList<int> layout;
    const int columns = next() % 17;
    for (int column = 0; column < columns; ++column)
        layout.append(kinds[next() % kindCount]);
    const uint8_t flags = next();
    const int ruleColumn = int(next() % 8) - 1;
    const int skip = int(next() % 8) - 1;
    const QString text = fuzzText(input.mid(at));

    TLMTextImport reader;
    reader.setDataFormat(flags & 1 ? TLMTextImport::TabSeparated : TLMTextImport::CommaSeparated);
    reader.setImportZeroAmountsAsDeposits(flags & 2);
    reader.setEntryKindRuleEnabled(flags & 4);
    reader.setEntryKindRuleFieldIndex(ruleColumn);
    reader.setEntryKindRuleValue(flags & 8 ? QStringLiteral("debit") : QString());
    reader.setDateFormat(flags >> 4);
    if (flags & 16) {
        reader.setDecimalSeparator(QStringLiteral(","));
        reader.setThousandsSeparator(QStringLiteral("."));
    }
    reader.setDataLayout(layout);
    reader.setSkipFirstRows(skip);

    TLMImportFileRefusal refusal;
    const std::optional<QString> checked = TLMCheckImportText(text, QStringLiteral("fuzz.csv"), &refusal);
    if (!checked)
        return;
    reader.initWithString(*checked);
    const QList<QStringList> &lines = reader.lines();
    const TLMImportFileRefusal &fault = reader.linesFault();
    if (!fault.isNull()) {
        fuzzCheck(lines.isEmpty(), "a refused text gives no lines");
        fuzzCheck(fault.line >= 1 && fault.column >= 1, "a refused text names its line and column");
    }
    for (const QStringList &line : lines) {
        fuzzCheck(line.size() <= TLMTextImport::maximumFieldCount, "no line holds more than 256 fields");
        fuzzCheck(
            std::any_of(line.cbegin(), line.cend(), [](const QString &field) { return !field.isEmpty(); }),
            "no line of empty fields is kept");
    }

    const QVariantMap result = reader.parse();
    const QVariantList entries = result.value(TLMImportEntriesKey).toList();
    qsizetype rows = 0;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        rows += 1 + entry.value(TLMImportSplitsKey).toList().size();
        fuzzCheck(entry.value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray().size() == 20,
                  "every entry carries a SHA-1 digest");
        fuzzCheck(entry.value(TLMImportIdentificationDataVersionKey).toInt() == 4001,
                  "every entry carries the reader's version");
        fuzzCheck(entry.contains(TLMImportAmountKey) && entry.contains(TLMImportIsDepositKey),
                  "every entry has an amount and a kind");
    }
    const qsizetype expected = skip < 0 ? 0 : std::max<qsizetype>(0, lines.size() - skip);
    fuzzCheck(rows == expected, "one entry or split line for each line past the skipped ones");
    if (!layout.contains(TLMTextImport::SplitEntryParentIDField))
        fuzzCheck(entries.size() == expected, "without split groups, one entry per line");
    QSet<QString> types;
    for (const QVariant &value : result.value(TLMImportTypesKey).toList()) {
        const QVariantMap type = value.toMap();
        const QString key = type.value(QStringLiteral("name")).toString() + QLatin1Char('\n') +
                            (type.value(QStringLiteral("isDeposit")).toBool() ? u'1' : u'0');
        fuzzCheck(!types.contains(key), "a type is listed once for each kind");
        types.insert(key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    read(fuzzBytes(data, size));
    return 0;
}
