// Unique names, new UUIDs and the check-mark text.

#include "foundation/identifiers/QVKitNames.h"

#include <QUuid>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The value of a word of decimal digits, saturated at the largest 32-bit integer as the platform's
// integer reading does; an empty word is 0.
[[nodiscard]] bool readDigitWord(const QString &word, qint64 *value)
{
    qint64 result = 0;
    for (QChar character : word) {
        const int digit = character.digitValue();
        // Decimal digits of other scripts count as well; a sign or any other character makes the
        // word no number, and `value` is then left untouched.
        if (!character.isDigit() || digit < 0)
            return false;
        // Clamping at every step, not once at the end, keeps the product far inside 64 bits
        // however long the word is: it never exceeds 21474836479.
        result = std::min<qint64>(result * 10 + digit, std::numeric_limits<int32_t>::max());
    }
    *value = result;
    return true;
}

} // namespace

QString QVUniqueNameAmongNames(const QString &name, const QStringList &names)
{
    if (name.isNull())
        return {};
    QString base = name;
    qint64 counter = 1;
    const qsizetype lastSpace = name.lastIndexOf(QLatin1Char(' '));
    qint64 trailingNumber = 0;
    // "Account 3" gives the base "Account" and the counter 3; "Account 3b" keeps its full text and
    // the counter 1. A name ending in a space has an empty last word, so its counter starts at 0.
    if (lastSpace >= 0 && readDigitWord(name.mid(lastSpace + 1), &trailingNumber)) {
        base = name.left(lastSpace);
        counter = trailingNumber;
    }

    QString candidate = base;
    const auto taken = [&](const QString &text) {
        return std::any_of(names.begin(), names.end(), [&](const QString &other) {
            return other.compare(text, Qt::CaseInsensitive) == 0;
        });
    };
    // Each round tries a new number and the list is finite, so the loop ends. With "account" and
    // "Account 3" taken, "Account 3" becomes "Account 4".
    while (taken(candidate)) {
        candidate = QStringLiteral("%1 %2").arg(base).arg(counter);
        ++counter;
    }
    return candidate;
}

QString QVCreateUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::array<uint8_t, 16> QVCreateUUIDBytes()
{
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    // The RFC 4122 form is 16 bytes long, so the copy fills the array exactly.
    std::array<uint8_t, 16> result{};
    std::memcpy(result.data(), bytes.constData(), result.size());
    return result;
}

bool QVUUIDBytesEqual(const uint8_t *a, const uint8_t *b)
{
    // Both pointers must lead to 16 readable bytes; null is not checked.
    return std::memcmp(a, b, 16) == 0;
}

const QString &QVCheckMarkString()
{
    static const QString checkMark(QChar(0x2713));
    return checkMark;
}
