// The text is kept once with its line ends made carriage returns, split once into lines of fields
// by the kit's delimited-values reader, and each parse builds its records from those lines.
#include "interchange/text/TLMTextImport.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "platform/QVStringEncoding.h"

#include <QElapsedTimer>
#include <QSet>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The straight quote and both curly ones count as the same mark, so a part opened by one kind may
// be closed by another.
bool isQuote(QChar character)
{
    return character == QChar(0x0022) || character == QChar(0x201C) || character == QChar(0x201D);
}

// The position of the quote that opens a quoted part never closed, or -1. Follows the splitter:
// outside quotes a quote opens; inside, two quotes stand for one and a single one closes.
qsizetype unclosedQuote(const QString &text)
{
    // For a"b""c the quote at 1 opens, the pair at 3 and 4 is passed over, and the text ends still
    // quoted, so the result is 1.
    bool quoted = false;
    qsizetype opening = -1;
    const qsizetype end = text.size();
    for (qsizetype i = 0; i < end; ++i) {
        if (!isQuote(text[i]))
            continue;
        if (!quoted) {
            quoted = true;
            opening = i;
        } else if (i + 1 < end && isQuote(text[i + 1])) {
            // Steps over the second quote of the pair, which would otherwise be taken for the
            // closing one.
            ++i;
        } else {
            quoted = false;
        }
    }
    return quoted ? opening : -1;
}

// Also true for a line without fields. A field holding a space is not empty, so such a line is
// kept.
bool allEmpty(const QStringList &fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString &field) { return field.isEmpty(); });
}

// The result is a view into the caller's characters, not a copy, so the string behind it must
// outlive it.
QStringView trimmedOfSpacesAndTabs(QStringView text)
{
    const auto blank = [](QChar character) {
        return character == QLatin1Char(' ') || character == QLatin1Char('\t');
    };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// A blank field counts as no, and text not listed here counts as yes, so a bank's own mark such as
// "R" in the resolved column means cleared. The zero must stand alone: "00" is not a no.
bool isNo(const QString &field)
{
    const QStringView text = trimmedOfSpacesAndTabs(field);
    return text.isEmpty() || text.compare(u"no", Qt::CaseInsensitive) == 0 ||
           text.compare(u"n", Qt::CaseInsensitive) == 0 || text == u"0";
}

// Tax-deductible and void: a leading 1, or yes, y or x.
bool isYes(const QString &field)
{
    const QString text = trimmedOfSpacesAndTabs(field).toString();
    // The opposite default to isNo: text that matches none of these forms leaves the flag off.
    return QVLenientIntValue(text) == 1 || text.compare(u"yes", Qt::CaseInsensitive) == 0 ||
           text.compare(u"y", Qt::CaseInsensitive) == 0 || text.compare(u"x", Qt::CaseInsensitive) == 0;
}

// The path is left for initWithContentsOfFile to fill, since a text given as a string has none.
TLMImportFileRefusal faultAt(const QString &text, qsizetype position, const QString &reason)
{
    TLMImportFileRefusal fault;
    fault.reason = reason;
    QVTextLineAndColumn(text, position, &fault.line, &fault.column);
    return fault;
}

} // namespace

TLMTextImport::TLMTextImport() = default;
TLMTextImport::~TLMTextImport() = default;

// Keeps the current format and does not split yet; a fault shows up at the first call of lines()
// or linesFault().
void TLMTextImport::initWithString(const QString &string)
{
    setDataString(string);
}

// Splits at once instead of at the first use, so that a text that cannot be split is reported by
// the return value. The format is set before that, because the separator depends on it.
bool TLMTextImport::initWithContentsOfFile(const QString &path, QVStringEncodingNumber encoding,
                                           int32_t dataFormat)
{
    m_refusal = {};
    setDataFormat(dataFormat);
    const std::optional<QString> text = TLMReadImportFile(path, encoding, &m_refusal);
    if (!text) {
        // Drops the text of an earlier load, so a failed read cannot be followed by a parse of the
        // old file.
        setDataString(QString());
        return false;
    }
    setDataString(*text);
    if (!linesFault().isNull()) {
        // Copied before the text is cleared, because setDataString resets m_linesFault as well.
        m_refusal = m_linesFault;
        m_refusal.path = path;
        setDataString(QString());
        return false;
    }
    return true;
}

void TLMTextImport::setDataString(const QString &string)
{
    // Line ends only shrink, so a buffer of the input's size is enough and is cut to length at the
    // end. For a, CR, LF, LF, b the first two line-end characters give one CR and the second LF
    // another: five characters become four and the blank line survives.
    QString text(string.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const qsizetype end = string.size();
    for (qsizetype i = 0; i < end; ++i) {
        const QChar character = string[i];
        if (character == QLatin1Char('\n') || character == QLatin1Char('\r')) {
            // A pair of LF CR or CR LF is one line end.
            const QChar other = character == QLatin1Char('\n') ? QLatin1Char('\r') : QLatin1Char('\n');
            if (i + 1 < end && string[i + 1] == other)
                ++i;
            *out++ = QLatin1Char('\r');
        } else {
            *out++ = character;
        }
    }
    text.truncate(out - text.constData());
    m_dataString = std::move(text);
    // The cached lines and their fault belong to the old text; the next call of lines() splits
    // afresh.
    m_lines.reset();
    m_linesFault = {};
}

void TLMTextImport::setDataFormat(int32_t format)
{
    // What matters is whether the separator changes. Going from one value other than comma to
    // another still reads tabs, so the lines already split stay valid.
    if (format != m_dataFormat && (format == CommaSeparated || m_dataFormat == CommaSeparated)) {
        m_lines.reset();
        m_linesFault = {};
    }
    m_dataFormat = format;
}

QChar TLMTextImport::separator() const
{
    return m_dataFormat == CommaSeparated ? QLatin1Char(',') : QLatin1Char('\t');
}

void TLMTextImport::splitLines()
{
    m_linesFault = {};
    // Filled with an empty list before the checks, so that a refused text also counts as split and
    // is not examined again on each call. A caller has to look at m_linesFault to tell a refusal
    // from a text without lines.
    m_lines.emplace();
    const qsizetype quote = unclosedQuote(m_dataString);
    if (quote >= 0) {
        m_linesFault = faultAt(m_dataString, quote, QStringLiteral("A quoted field is never closed."));
        return;
    }
    QList<QStringList> split =
        QVComboBoxCellAdditions::separatedValuesWithValueSeparator(m_dataString, separator());
    // Runs before the empty lines are removed, so that i is still the splitter's own line index
    // and can be used on the ranges. A line of 256 fields passes; one of 257 is refused, even when
    // its fields are all empty.
    for (qsizetype i = 0; i < split.size(); ++i) {
        if (split[i].size() <= maximumFieldCount)
            continue;
        // Found again only for the refusal: where the wide line starts.
        const QList<QVTextRange> ranges =
            QVComboBoxCellAdditions::separatedValuesLineRangesWithValueSeparator(m_dataString, separator());
        m_linesFault = faultAt(m_dataString, i < ranges.size() ? ranges[i].location : 0,
                               QStringLiteral("The line holds %1 fields; no more than %2 can be imported.")
                                   .arg(split[i].size())
                                   .arg(maximumFieldCount));
        return;
    }
    split.removeIf(allEmpty);
    m_lines = std::move(split);
}

// The reference is good until the text or the format changes. After a fault it is the shared empty
// list, so callers can loop over it without a test of their own.
const QList<QStringList> &TLMTextImport::lines()
{
    if (!m_lines)
        splitLines();
    static const QList<QStringList> none;
    return m_linesFault.isNull() ? *m_lines : none;
}

const TLMImportFileRefusal &TLMTextImport::linesFault()
{
    if (!m_lines)
        splitLines();
    return m_linesFault;
}

QByteArray TLMTextImport::lineToImportIdentificationDatav1(const QString &line)
{
    return QVComboBoxCellAdditions::SHA1(line);
}

// Zero follows the import setting. Used for a row's own amount and again for the sum of a split
// group.
bool TLMTextImport::isDepositAmount(double amount) const
{
    if (amount > 0)
        return true;
    if (amount < 0)
        return false;
    return m_importZeroAmountsAsDeposits;
}

QVariantMap TLMTextImport::entryComponentsToEntryDictionary(const QStringList &fields) const
{
    QVariantMap entry;
    // The amounts are kept aside until every column is read: the rightmost column of a kind wins.
    std::optional<double> amount, positive, negative;
    // A row may be shorter or longer than the layout: missing columns leave their keys out, and
    // fields beyond the layout are not read.
    const qsizetype columns = std::min(fields.size(), m_dataLayout.size());
    for (qsizetype k = 0; k < columns; ++k) {
        const QString &field = fields[k];
        switch (m_dataLayout[k]) {
        case AmountField:
            // There is no test for an empty field here, so an amount column settles the amount
            // even when blank, and the positive and negative columns then no longer decide it.
            amount = m_datesAndAmounts.amountValue(field);
            break;
        case CheckNumberField: {
            // A number equal to the largest 32-bit integer is not stored, and the entry then has
            // no check number from this column.
            const int32_t number = QVLenientIntValue(field);
            if (number != std::numeric_limits<int32_t>::max())
                entry.insert(TLMImportNumberKey, number);
            break;
        }
        case DateField:
            entry.insert(TLMImportDateKey, m_datesAndAmounts.dateStringToDateNumber(field));
            break;
        case DescriptionField:
            entry.insert(TLMImportDescriptionKey, field);
            break;
        case ResolvedField:
            // Stored for yes and no alike, whereas tax-deductible and void are stored only when
            // true. With two columns of one of those kinds, a single yes is therefore enough.
            entry.insert(TLMImportClearedKey, !isNo(field));
            break;
        case TaxDeductibleField:
            if (isYes(field))
                entry.insert(TLMImportTaxDeductibleKey, true);
            break;
        case ToFromField:
            entry.insert(TLMImportToFromKey, field);
            break;
        case TypeField:
            entry.insert(TLMImportTypeKey, field);
            break;
        case NegativeAmountField:
            // The column decides the sign, so 12.50 and -12.50 both become -12.50. A blank field
            // leaves the value unset, which lets the positive column decide the amount.
            if (!field.isEmpty())
                negative = -std::fabs(m_datesAndAmounts.amountValue(field));
            break;
        case PositiveAmountField:
            if (!field.isEmpty())
                positive = std::fabs(m_datesAndAmounts.amountValue(field));
            break;
        case CategoryField:
            entry.insert(TLMImportCategoryKey, field);
            break;
        case NotesField:
            entry.insert(TLMImportNotesKey, field);
            break;
        case FlippedAmountField:
            // Writes the same variable as the plain amount column, but a blank field keeps what a
            // column further left has given.
            if (!field.isEmpty())
                amount = -m_datesAndAmounts.amountValue(field);
            break;
        case VoidField:
            if (isYes(field))
                entry.insert(TLMImportVoidKey, true);
            break;
        case SplitEntryParentIDField:
            if (!field.isEmpty())
                entry.insert(TLMImportSequenceIDKey, field);
            break;
        default: // Skip Field, and codes no column kind has
            break;
        }
    }

    if (positive)
        entry.insert(TLMImportPositiveAmountKey, *positive);
    if (negative)
        entry.insert(TLMImportNegativeAmountKey, *negative);
    // With both columns filled, a positive value other than zero wins: 0 and -25 give -25, while
    // 10 and -25 give 10. With neither, the amount is 0.
    if (!amount) {
        if (positive && negative)
            amount = *positive != 0 ? *positive : *negative;
        else
            amount = positive ? *positive : negative.value_or(0);
    }
    bool deposit = isDepositAmount(*amount);

    // The index counts the fields of the row, not the layout, so the marking column may be one
    // that is skipped. The whole field must match apart from case: "DEBIT" matches "debit", but a
    // trailing space prevents it. A match turns 40 into -40 and overrides the deposit flag found
    // above.
    if (m_entryKindRuleEnabled && m_entryKindRuleFieldIndex >= 0 &&
        m_entryKindRuleFieldIndex < fields.size() && !m_entryKindRuleValue.isEmpty() &&
        fields[m_entryKindRuleFieldIndex].compare(m_entryKindRuleValue, Qt::CaseInsensitive) == 0) {
        amount = -std::fabs(*amount);
        deposit = false;
    }
    entry.insert(TLMImportAmountKey, *amount);
    entry.insert(TLMImportIsDepositKey, deposit);
    return entry;
}

QVariantList TLMTextImport::entries()
{
    const QList<QStringList> &all = lines();
    QVariantList records;
    // Counted in the lines left after the empty ones are dropped: a blank line at the top of the
    // file does not use up a skipped row.
    if (m_skipFirstRows < 0 || m_skipFirstRows >= all.size())
        return records;
    const QString comma = QStringLiteral(",");
    const qsizetype count = all.size() - m_skipFirstRows;
    records.reserve(count);
    // Each row's group identifier and amount, read once for the grouping below.
    std::vector<QString> groups;
    // Both vectors run parallel to records: index 0 is the first row after the skipped ones.
    std::vector<double> amounts;
    const bool grouping = m_dataLayout.contains(SplitEntryParentIDField);
    if (grouping) {
        groups.reserve(size_t(count));
        amounts.reserve(size_t(count));
    }
    for (qsizetype i = m_skipFirstRows; i < all.size(); ++i) {
        QVariantMap entry = entryComponentsToEntryDictionary(all[i]);
        entry.insert(TLMImportIdentificationDataVersionKey, int(TLMImportIdentificationData::DelimitedText));
        // The fields are joined with commas whatever the file's separator, so the same fields give
        // the same hash from a tab-separated file. Changing this would change the hashes of rows
        // imported earlier.
        entry.insert(TLMImportIdentificationDataOriginalDataHashKey,
                     lineToImportIdentificationDatav1(all[i].join(comma)));
        // Read before the entry is moved into the list.
        if (grouping) {
            // A row without an identifier has no such key and gives a null string, which the loop
            // below takes as belonging to no group.
            groups.push_back(entry.value(TLMImportSequenceIDKey).toString());
            amounts.push_back(entry.value(TLMImportAmountKey).toDouble());
        }
        records.append(std::move(entry));
    }
    if (!grouping)
        return records;

    // Rows that follow a row of the same split-group identifier become its split lines.
    QVariantList grouped;
    grouped.reserve(records.size());
    // With identifiers 7, 7, 7, none, 7 and amounts -50, -30, -20, 5, 9, the first row becomes the
    // parent of the next two and gets -50, their sum. The last 7 stands alone, because a group
    // ends at the first different row.
    for (qsizetype i = 0; i < records.size();) {
        const qsizetype parent = i++;
        const QString &identifier = groups[size_t(parent)];
        if (identifier.isNull()) {
            grouped.append(std::move(records[parent]));
            continue;
        }
        QVariantList splits;
        double sum = 0;
        for (; i < records.size() && groups[size_t(i)] == identifier && !groups[size_t(i)].isNull(); ++i) {
            sum += amounts[size_t(i)];
            splits.append(std::move(records[i]));
        }
        if (splits.isEmpty()) {
            grouped.append(std::move(records[parent]));
            continue;
        }
        // The parent row's own amount is replaced by the sum of its split lines, and the deposit
        // flag is worked out again to agree with it.
        QVariantMap entry = records[parent].toMap();
        entry.insert(TLMImportSplitsKey, splits);
        entry.insert(TLMImportAmountKey, sum);
        entry.insert(TLMImportIsDepositKey, isDepositAmount(sum));
        grouped.append(std::move(entry));
    }
    return grouped;
}

// One item per pair of name and direction, in order of first appearance: a type used for a deposit
// and for a payment is listed twice. Names differing in case are separate types.
QVariantList TLMTextImport::entryTypesInEntries(const QVariantList &entries)
{
    QVariantList types;
    QSet<std::pair<QString, bool>> listed;
    for (const QVariant &record : entries) {
        const QVariantMap entry = record.toMap();
        const QString type = entry.value(TLMImportTypeKey).toString();
        if (type.isEmpty())
            continue;
        const bool deposit = entry.value(TLMImportIsDepositKey).toBool();
        if (listed.contains({type, deposit}))
            continue;
        listed.insert({type, deposit});
        types.append(QVariantMap{{QStringLiteral("name"), type}, {QStringLiteral("isDeposit"), deposit}});
    }
    return types;
}

QVariantMap TLMTextImport::parse()
{
    QElapsedTimer timer;
    timer.start();
    // Includes the splitting when the lines are not cached yet. A text that cannot be split gives
    // a result with empty lists, so the reason has to be asked from linesFault().
    const QVariantList records = entries();
    QVariantMap result;
    result.insert(TLMImportEntriesKey, records);
    result.insert(TLMImportTypesKey, entryTypesInEntries(records));
    if (TLMLoggingLevel.load() > 0)
        QVLog(QStringLiteral("Time to parse:  %.5f"), double(timer.nsecsElapsed()) / 1e9);
    return result;
}
