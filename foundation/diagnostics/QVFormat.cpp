// Numbers are written by the C library's printf, whose decimal point follows the locale of the
// thread; the text written must not change with the user's language, so each number is written
// with the thread switched to the "C" locale for that moment.
#include "foundation/diagnostics/QVFormat.h"

#include <clocale>
#include <cstdio>
#include <string>

// Integer view of the argument for %d, %i, %c and a "*" width or precision, whatever type was
// passed. A double loses its fraction, so 2.9 gives 2 and -2.9 gives -2; text that is not a whole
// number gives 0.
long long QVFormatArgument::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return static_cast<long long>(m_unsigned);
    case Kind::Double:
        return static_cast<long long>(m_double);
    case Kind::Text:
        return m_text.toLongLong();
    case Kind::Pointer:
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(m_pointer));
    }
    return 0;
}

unsigned long long QVFormatArgument::asUnsigned() const
{
    if (m_kind == Kind::Signed) {
        // Keep the argument's own width, as C does: -1 as an int prints as ffffffff with %x.
        const auto value = static_cast<unsigned long long>(m_signed);
        // Sign extension to 64 bits is masked back to the argument's own size: for a 4-byte -1,
        // 0xffffffffffffffff & 0xffffffff leaves ffffffff. Eight-byte values skip the mask because
        // shifting a 64-bit one by 64 is undefined.
        return m_bytes >= 8 ? value : value & ((1ULL << (m_bytes * 8)) - 1);
    }
    if (m_kind == Kind::Unsigned)
        return m_unsigned;
    return static_cast<unsigned long long>(asSigned());
}

double QVFormatArgument::asDouble() const
{
    switch (m_kind) {
    case Kind::Double:
        return m_double;
    case Kind::Signed:
        return double(m_signed);
    case Kind::Unsigned:
        return double(m_unsigned);
    case Kind::Text:
        return m_text.toDouble();
    case Kind::Pointer:
        return 0.0;
    }
    return 0.0;
}

QString QVFormatArgument::asText() const
{
    switch (m_kind) {
    case Kind::Text:
        return m_text;
    case Kind::Signed:
        return QString::number(m_signed);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Double:
        // Seventeen significant digits are enough to read the same double back, at the price of
        // longer output: 0.1 becomes 0.10000000000000001.
        return QString::number(m_double, 'g', 17);
    case Kind::Pointer:
        return QStringLiteral("0x") + QString::number(reinterpret_cast<std::uintptr_t>(m_pointer), 16);
    }
    return {};
}

namespace {

QString padded(const QString &text, int width, bool leftAlign)
{
    // Width is a minimum and counts UTF-16 units: "ab" at width 5 gains three spaces, while longer
    // text passes through uncut.
    if (width <= text.size())
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return leftAlign ? text + fill : fill + text;
}

// The "C" locale, made once for every thread. It is built into the C library, so only a lack of
// memory could keep it from being made; numbers would then follow the thread's locale.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Switches the calling thread to the "C" locale for its lifetime and back to its own after.
class CLocaleScope
{
public:
    // uselocale answers the locale it replaces, which the destructor puts back. If the "C" locale
    // could not be made, m_previous stays null and both ends leave the thread's locale alone.
    CLocaleScope() : m_previous(cLocale() ? uselocale(cLocale()) : locale_t(nullptr)) {}
    ~CLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_previous;
};

// The directive arrives with flags, width and precision but no length modifier. "ll" is added for
// integers because asSigned and asUnsigned answer 64-bit values: "%05" with 'd' becomes "%05lld",
// and 42 prints as 00042.
QString formatNumber(const std::string &directive, const QVFormatArgument &argument, char conversion)
{
    const CLocaleScope cLocaleScope;
    // The caller caps width at 256 and precision at 64, so even the largest double fits under %f:
    // 309 digits, a point and 64 decimals make 374 characters, plus perhaps a sign.
    char buffer[512];
    int written = 0;
    switch (conversion) {
    case 'd':
    case 'i':
        written = std::snprintf(buffer, sizeof buffer, (directive + "ll" + conversion).c_str(),
                                argument.asSigned());
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        written = std::snprintf(buffer, sizeof buffer, (directive + "ll" + conversion).c_str(),
                                argument.asUnsigned());
        break;
    case 'c':
        written = std::snprintf(buffer, sizeof buffer, (directive + 'c').c_str(), int(argument.asSigned()));
        break;
    default: // f F e E g G a A
        written = std::snprintf(buffer, sizeof buffer, (directive + conversion).c_str(), argument.asDouble());
        break;
    }
    if (written < 0)
        return {};
    // snprintf answers the length it wanted to write, which can exceed the buffer; the minimum
    // keeps the read inside it.
    return QString::fromUtf8(buffer, std::min<int>(written, int(sizeof buffer) - 1));
}

} // namespace

QString QVFormatList(const QString &format, const std::vector<QVFormatArgument> &arguments)
{
    QString result;
    result.reserve(format.size() + 16 * int(arguments.size()));
    std::size_t next = 0;
    // Arguments are consumed strictly left to right: a "*" width first, then a "*" precision, then
    // the value. Once they run out the answer is null and next stays put, so each use tests for
    // null.
    const auto takeArgument = [&]() -> const QVFormatArgument * {
        return next < arguments.size() ? &arguments[next++] : nullptr;
    };

    const int length = format.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= length) {
            result.append(c);
            continue;
        }
        const int start = i++;
        std::string directive = "%";
        bool leftAlign = false;
        while (i < length && QStringLiteral("-+ #0'").contains(format.at(i))) {
            if (format.at(i) == QLatin1Char('-'))
                leftAlign = true;
            // The ' grouping flag is accepted but dropped, which keeps thousands separators out of
            // the result.
            if (format.at(i) != QLatin1Char('\''))
                directive += char(format.at(i).unicode());
            ++i;
        }
        int width = 0;
        if (i < length && format.at(i) == QLatin1Char('*')) {
            const QVFormatArgument *argument = takeArgument();
            width = argument ? int(argument->asSigned()) : 0;
            // As in C, a negative "*" width means left alignment: -8 yields "%-8" for numbers and
            // sets leftAlign for padded text.
            if (width < 0) {
                leftAlign = true;
                width = -width;
                directive += '-';
            }
            width = std::min(width, 256);
            directive += std::to_string(width);
            ++i;
        } else {
            while (i < length && format.at(i).isDigit()) {
                // Capping at every digit keeps a long run of digits from overflowing int: from 256
                // the next step reaches at most 2569 and falls back to 256.
                width = std::min(width * 10 + format.at(i).digitValue(), 256);
                ++i;
            }
            if (width > 0)
                directive += std::to_string(width);
        }
        int precision = -1;
        if (i < length && format.at(i) == QLatin1Char('.')) {
            ++i;
            // A point without digits means precision 0, so "%.f" prints 2.7 as 3.
            precision = 0;
            if (i < length && format.at(i) == QLatin1Char('*')) {
                const QVFormatArgument *argument = takeArgument();
                precision = argument ? std::max(0, int(argument->asSigned())) : 0;
                ++i;
            } else {
                while (i < length && format.at(i).isDigit()) {
                    precision = std::min(precision * 10 + format.at(i).digitValue(), 64);
                    ++i;
                }
            }
            precision = std::min(precision, 64);
            directive += '.' + std::to_string(precision);
        }
        // Length modifiers are skipped, since the argument knows its own size; "%d" and "%ld" give
        // the same result.
        while (i < length && QStringLiteral("hlqLzjt").contains(format.at(i)))
            ++i;
        // The format ended inside a directive, so its text is kept: "50% " comes out unchanged.
        if (i >= length) {
            result.append(format.mid(start));
            break;
        }
        const char conversion = char(format.at(i).unicode());
        switch (conversion) {
        case '%':
            result.append(QLatin1Char('%'));
            break;
        case '@':
        case 's':
        case 'S': {
            const QVFormatArgument *argument = takeArgument();
            QString text = argument ? argument->asText() : QString();
            // Precision cuts %s and %S, so "%.3s" turns "abcdef" into "abc"; %@ shows its text
            // whole.
            if (precision >= 0 && conversion != '@')
                text.truncate(precision);
            result.append(padded(text, width, leftAlign));
            break;
        }
        case 'p': {
            const QVFormatArgument *argument = takeArgument();
            result.append(padded(argument ? argument->asText() : QString(), width, leftAlign));
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const QVFormatArgument *argument = takeArgument();
            if (argument)
                result.append(formatNumber(directive, *argument, conversion));
            break;
        }
        default:
            // Not a conversion: keep the text as written.
            result.append(format.mid(start, i - start + 1));
            break;
        }
    }
    return result;
}
