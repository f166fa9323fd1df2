// The records of a list: each piece between two "^" is one entry, read in one pass over its lines.
// A field is the first line that starts with its code (in either case); split lines are read in
// order and kept only when their amounts add up to the entry's, in either sign.
#include "interchange/TLMQIFImport.h"

#include "foundation/collections/QVNSDataAdditions.h"
#include "foundation/numbers/QVLenientNumbers.h"

#include <QCryptographicHash>

#include <array>
#include <cmath>
#include <limits>

namespace {

enum Field { Date, Amount, ToFrom, Description, Cleared, Category, Number, FieldCount };

int fieldOfCode(QChar code)
{
    switch (code.unicode()) {
    case 'D':
    case 'd':
        return Date;
    case 'T':
    case 't':
        return Amount;
    case 'P':
    case 'p':
        return ToFrom;
    case 'M':
    case 'm':
        return Description;
    case 'C':
    case 'c':
        return Cleared;
    case 'L':
    case 'l':
        return Category;
    case 'N':
    case 'n':
        return Number;
    default:
        return -1;
    }
}

bool isSplitCode(QChar code)
{
    return code == QLatin1Char('S') || code == QLatin1Char('E') || code == QLatin1Char('$');
}

// "N" values that name an entry type rather than a check number.
bool isTypeName(QStringView value)
{
    for (const char16_t *name : {u"Deposit", u"Transfer", u"Print", u"ATM", u"EFT"}) {
        if (value.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isBlankPiece(QStringView piece)
{
    for (const QChar character : piece) {
        if (!character.isSpace())
            return false;
    }
    return true;
}

} // namespace

QVariantList TLMQIFImport::entryListStringToEntries(QStringView list) const
{
    QVariantList entries;
    for (qsizetype start = 0;;) {
        const qsizetype caret = list.indexOf(u'^', start);
        const qsizetype end = caret < 0 ? list.size() : caret;
        const QStringView piece = list.sliced(start, end - start);
        if (!isBlankPiece(piece)) {
            if (std::optional<QVariantMap> entry = entryStringToEntry(piece))
                entries.append(std::move(*entry));
        }
        if (caret < 0)
            break;
        start = caret + 1;
    }
    return entries;
}

std::optional<QVariantMap> TLMQIFImport::entryStringToEntry(QStringView record) const
{
    std::array<std::optional<QStringView>, FieldCount> fields;
    QList<SplitLine> splitLines;
    bool recognised = false;
    for (qsizetype lineStart = record.indexOf(u'\r'); lineStart >= 0;) {
        const qsizetype next = record.indexOf(u'\r', lineStart + 1);
        const qsizetype lineEnd = next < 0 ? record.size() : next;
        if (lineEnd > lineStart + 1) {
            const QChar code = record[lineStart + 1];
            const QStringView value = record.sliced(lineStart + 2, lineEnd - lineStart - 2);
            const int field = fieldOfCode(code);
            if (field >= 0) {
                recognised = true;
                if (!fields[size_t(field)])
                    fields[size_t(field)] = value;
            } else if (isSplitCode(code)) {
                recognised = true;
                if (m_importSplitLineItems)
                    splitLines.append({code, value});
            }
        }
        lineStart = next;
    }
    if (!recognised)
        return std::nullopt;

    const auto value = [&](Field field) {
        return fields[size_t(field)] && !fields[size_t(field)]->isEmpty() ? *fields[size_t(field)]
                                                                          : QStringView();
    };
    double amount = 0.0;
    bool isDeposit = m_importZeroAmountsAsDeposits;
    if (!value(Amount).isEmpty()) {
        amount = QVLenientDoubleValue(m_datesAndAmounts.tweakAmountString(value(Amount)));
        isDeposit = amount > 0 || (amount == 0 && m_importZeroAmountsAsDeposits);
    }
    // "P", "M" and "L" in this order, so that a later one wins when they go to the same key.
    QString targets[3];
    bool targeted[3] = {false, false, false};
    for (const auto &[option, field] :
         {std::pair(m_swapOptions_ToFrom, ToFrom), std::pair(m_swapOptions_Description, Description),
          std::pair(m_swapOptions_Category, Category)}) {
        if (option >= 0 && option <= 2 && !value(field).isEmpty()) {
            targets[option] = value(field).toString();
            targeted[option] = true;
        }
    }
    const QStringView cleared = value(Cleared);
    const QStringView number = value(Number);

    // Inserted in key order at the end, so that the map never compares its keys.
    QVariantMap entry;
    const auto add = [&entry](const QString &key, QVariant value) {
        entry.insert(entry.cend(), key, std::move(value));
    };
    add(TLMImportAmountKey, amount);
    if (targeted[0])
        add(TLMImportCategoryKey, targets[0]);
    add(TLMImportClearedKey, !cleared.isEmpty());
    if (!value(Date).isEmpty())
        add(TLMImportDateKey, m_datesAndAmounts.dateStringToDateNumber(value(Date)));
    if (targeted[2])
        add(TLMImportDescriptionKey, targets[2]);
    add(TLMImportIdentificationDataOriginalDataHashKey, entryStringToImportIdentificationDatav1(record));
    add(TLMImportIdentificationDataVersionKey, int32_t(TLMImportIdentificationData::QIF));
    add(TLMImportIsDepositKey, isDeposit);
    if (!number.isEmpty() && !isTypeName(number)) {
        const int32_t checkNumber = QVLenientIntValue(number.toString());
        if (checkNumber != std::numeric_limits<int32_t>::max())
            add(TLMImportNumberKey, checkNumber);
    }
    if (cleared.compare(QStringView(u"R"), Qt::CaseInsensitive) == 0 ||
        cleared.compare(QStringView(u"C"), Qt::CaseInsensitive) == 0)
        add(TLMImportReconciledKey, true);
    if (!splitLines.isEmpty()) {
        const QVariantList splits = splitsAddingUpTo(splitLines, amount);
        if (!splits.isEmpty())
            add(TLMImportSplitsKey, splits);
    }
    if (targeted[1])
        add(TLMImportToFromKey, targets[1]);
    if (!number.isEmpty() && isTypeName(number))
        add(TLMImportTypeKey, number.toString());
    return entry;
}

// Lines of one split may come in any order; a code met again starts the next split.
QVariantList TLMQIFImport::splitsAddingUpTo(const QList<SplitLine> &lines, double amount) const
{
    struct Slot
    {
        bool filled = false;
        QString value;
    };
    Slot category, description, splitAmount;
    QStringList categories, descriptions, amounts;
    const auto close = [&] {
        categories.append(category.filled ? category.value : QStringLiteral(""));
        descriptions.append(description.filled ? description.value : QStringLiteral(""));
        amounts.append(splitAmount.filled ? splitAmount.value : QStringLiteral(""));
        category = description = splitAmount = Slot();
    };
    for (const SplitLine &line : lines) {
        Slot &slot = line.code == QLatin1Char('S')   ? category
                     : line.code == QLatin1Char('E') ? description
                                                     : splitAmount;
        if (slot.filled)
            close();
        slot.filled = true;
        slot.value = line.code == QLatin1Char('$') ? m_datesAndAmounts.tweakAmountString(line.value)
                                                   : line.value.toString();
    }
    if (category.filled || description.filled || splitAmount.filled)
        close();

    double sum = 0;
    for (const QString &text : std::as_const(amounts))
        sum += QVLenientDoubleValue(text);
    bool negate = false;
    if (std::fabs(sum - amount) > 0.01) {
        if (std::fabs(-sum - amount) > 0.01)
            return {};
        negate = true;
    }
    QVariantList splits;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const QVariant splitValue =
            negate ? QVariant(-QVLenientDoubleValue(amounts[i])) : QVariant(amounts[i]);
        splits.append(QVariantMap{{TLMImportAmountKey, splitValue},
                                  {TLMImportCategoryKey, categories[i]},
                                  {TLMImportDescriptionKey, descriptions[i]}});
    }
    return splits;
}

// The digest of the text's UTF-8 up to its first NUL character, as the string digest takes it.
// Records are nearly always ASCII, whose UTF-8 is its own characters: those are fed to one hash
// through a small buffer rather than copied whole first.
QByteArray TLMQIFImport::entryStringToImportIdentificationDatav1(QStringView record)
{
    const qsizetype nul = record.indexOf(QChar(0));
    if (nul >= 0)
        record = record.left(nul);
    thread_local QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.reset();
    char buffer[512];
    qsizetype used = 0;
    for (const QChar character : record) {
        if (character.unicode() >= 0x80)
            return QVNSDataAdditions::SHA1(record.toUtf8());
        buffer[used++] = char(character.unicode());
        if (used == qsizetype(sizeof buffer)) {
            hash.addData(QByteArrayView(buffer, used));
            used = 0;
        }
    }
    hash.addData(QByteArrayView(buffer, used));
    return hash.result();
}
