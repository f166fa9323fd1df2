// A recursive-descent reader of the expression subset. Values are numbers or undefined (what a
// missing Math property reads as); undefined turns into NaN in arithmetic, as in ECMAScript.
// Typed or pasted text can be of any length, so every step is linear in it and nesting is bounded:
// the reader recurses once per parenthesis, sign and call, and text nested deeper than any real
// calculation is refused before it can exhaust the stack.
#include "foundation/numbers/QVArithmeticStringEvaluator.h"

#include "foundation/numbers/QVECMAScriptNumber.h"

#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The deepest nesting of parentheses, signs and calls read; deeper text has no result.
constexpr int MaximumNesting = 256;

// The names qualified automatically, in the order in which they are handled.
constexpr std::array<const char *, 26> QualifiedNames = {
    "abs",   "acos", "acosh", "asin",  "asinh", "atan", "atan2", "cbrt", "ceil",
    "cos",   "cosh", "exp",   "floor", "log",   "max",  "min",   "pow",  "random",
    "round", "sign", "sin",   "sinh",  "sqrt",  "tan",  "tanh",  "trunc"};

struct Value
{
    bool undefined = false;
    double number = 0;
    double toNumber() const { return undefined ? NaN : number; }
};

double jsRound(double x)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    if (x < 0 && x >= -0.5)
        return -0.0;
    double r = std::floor(x);
    return x - r >= 0.5 ? r + 1 : r;
}

double jsPow(double x, double y)
{
    if (std::isnan(y) || (std::isinf(y) && std::fabs(x) == 1))
        return NaN;
    return std::pow(x, y);
}

double jsSign(double x)
{
    if (std::isnan(x) || x == 0)
        return x;
    return x > 0 ? 1 : -1;
}

std::optional<double> mathConstant(const QString &name)
{
    static const QList<std::pair<QString, double>> constants = {
        {"E", M_E},         {"LN10", M_LN10}, {"LN2", M_LN2},         {"LOG10E", M_LOG10E},
        {"LOG2E", M_LOG2E}, {"PI", M_PI},     {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2}};
    for (const auto &[key, value] : constants)
        if (key == name)
            return value;
    return std::nullopt;
}

// A Math function applied to its arguments; nullopt when Math has no function of that name.
std::optional<double> callMathFunction(const QString &name, const QList<double> &args)
{
    auto arg = [&](qsizetype i) { return i < args.size() ? args[i] : NaN; };
    using Unary = double (*)(double);
    static const QList<std::pair<QString, Unary>> unary = {
        {"abs", [](double x) { return std::fabs(x); }},
        {"acos", [](double x) { return std::acos(x); }},
        {"acosh", [](double x) { return std::acosh(x); }},
        {"asin", [](double x) { return std::asin(x); }},
        {"asinh", [](double x) { return std::asinh(x); }},
        {"atan", [](double x) { return std::atan(x); }},
        {"cbrt", [](double x) { return std::cbrt(x); }},
        {"ceil", [](double x) { return std::ceil(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"cosh", [](double x) { return std::cosh(x); }},
        {"exp", [](double x) { return std::exp(x); }},
        {"expm1", [](double x) { return std::expm1(x); }},
        {"floor", [](double x) { return std::floor(x); }},
        {"fround", [](double x) { return double(float(x)); }},
        {"log", [](double x) { return std::log(x); }},
        {"log10", [](double x) { return std::log10(x); }},
        {"log1p", [](double x) { return std::log1p(x); }},
        {"log2", [](double x) { return std::log2(x); }},
        {"round", jsRound},
        {"sign", jsSign},
        {"sin", [](double x) { return std::sin(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"tan", [](double x) { return std::tan(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},
        {"trunc", [](double x) { return std::trunc(x); }},
        {"clz32", [](double x) { return double(std::countl_zero(uint32_t(QVECMAScriptToInt32(x)))); }}};
    for (const auto &[key, function] : unary)
        if (key == name)
            return function(arg(0));

    if (name == "atan2")
        return std::atan2(arg(0), arg(1));
    if (name == "pow")
        return jsPow(arg(0), arg(1));
    if (name == "imul")
        return double(int32_t(uint32_t(QVECMAScriptToInt32(arg(0))) * uint32_t(QVECMAScriptToInt32(arg(1)))));
    if (name == "random")
        return QRandomGenerator::global()->generateDouble();
    if (name == "max" || name == "min") {
        const bool isMax = name == "max";
        double result = isMax ? -INFINITY : INFINITY;
        for (double x : args) {
            if (std::isnan(x))
                return NaN;
            // Between zeros of both signs, max prefers +0 and min prefers -0.
            if (isMax ? (x > result || (x == 0 && result == 0 && !std::signbit(x)))
                      : (x < result || (x == 0 && result == 0 && std::signbit(x))))
                result = x;
        }
        return result;
    }
    if (name == "hypot") {
        double sum = 0;
        bool sawNaN = false;
        for (double x : args) {
            if (std::isinf(x))
                return INFINITY;
            sawNaN = sawNaN || std::isnan(x);
            sum += x * x;
        }
        return sawNaN ? NaN : std::sqrt(sum);
    }
    return std::nullopt;
}

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    // The value of the whole text, or nullopt when it is not a valid expression of the subset.
    [[nodiscard]] std::optional<Value> parseProgram()
    {
        std::optional<Value> value = parseAdditive();
        if (!value)
            return std::nullopt;
        while (skipSpace(), peek() == ';')
            ++m_pos;
        skipSpace();
        if (m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool accept(QChar c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // "++" and "--" are one token in the script language, and no operand of the subset can take them.
    bool isIncrementOrDecrement() const
    {
        return m_pos + 1 < m_text.size() && m_text[m_pos + 1] == m_text[m_pos];
    }

    static bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

    // Reads one level deeper with `read`; nullopt, without reading, past the deepest nesting.
    template <typename Read> [[nodiscard]] std::optional<Value> nested(Read read)
    {
        if (m_depth == MaximumNesting)
            return std::nullopt;
        ++m_depth;
        std::optional<Value> value = read();
        --m_depth;
        return value;
    }

    [[nodiscard]] std::optional<Value> parseAdditive()
    {
        std::optional<Value> left = parseMultiplicative();
        while (left) {
            skipSpace();
            const QChar op = peek();
            if (op != '+' && op != '-')
                break;
            if (isIncrementOrDecrement())
                return std::nullopt;
            ++m_pos;
            std::optional<Value> right = parseMultiplicative();
            if (!right)
                return std::nullopt;
            const double a = left->toNumber(), b = right->toNumber();
            left = Value{false, op == '+' ? a + b : a - b};
        }
        return left;
    }

    [[nodiscard]] std::optional<Value> parseMultiplicative()
    {
        std::optional<Value> left = parseUnary();
        while (left) {
            skipSpace();
            const QChar op = peek();
            if (op != '*' && op != '/' && op != '%')
                break;
            ++m_pos;
            std::optional<Value> right = parseUnary();
            if (!right)
                return std::nullopt;
            const double a = left->toNumber(), b = right->toNumber();
            left = Value{false, op == '*' ? a * b : op == '/' ? a / b : std::fmod(a, b)};
        }
        return left;
    }

    [[nodiscard]] std::optional<Value> parseUnary()
    {
        skipSpace();
        const QChar op = peek();
        if (op == '+' || op == '-') {
            if (isIncrementOrDecrement())
                return std::nullopt;
            ++m_pos;
            std::optional<Value> operand = nested([this] { return parseUnary(); });
            if (!operand)
                return std::nullopt;
            return Value{false, op == '-' ? -operand->toNumber() : operand->toNumber()};
        }
        return parsePrimary();
    }

    [[nodiscard]] std::optional<Value> parsePrimary()
    {
        skipSpace();
        const QChar c = peek();
        if (c == '(') {
            ++m_pos;
            std::optional<Value> inner = nested([this] { return parseAdditive(); });
            if (!inner || !accept(')'))
                return std::nullopt;
            return inner;
        }
        if (c.isDigit() || c == '.')
            return parseNumber();
        const QString name = parseIdentifier();
        if (name == "NaN")
            return Value{false, NaN};
        if (name == "Infinity")
            return Value{false, INFINITY};
        if (name == "undefined")
            return Value{true, 0};
        if (name == "Math" && accept('.')) {
            skipSpace();
            return parseMathMember(parseIdentifier());
        }
        return std::nullopt; // unknown names are reference errors
    }

    [[nodiscard]] std::optional<Value> parseMathMember(const QString &member)
    {
        if (member.isEmpty())
            return std::nullopt;
        if (!accept('(')) {
            std::optional<double> constant = mathConstant(member);
            // A property Math lacks reads as undefined; a function read as a value is beyond the subset.
            if (!constant)
                return callMathFunction(member, {}) ? std::nullopt : std::optional<Value>(Value{true, 0});
            return Value{false, *constant};
        }
        QList<double> args;
        if (!accept(')')) {
            do {
                std::optional<Value> argument = nested([this] { return parseAdditive(); });
                if (!argument)
                    return std::nullopt;
                args.append(argument->toNumber());
            } while (accept(','));
            if (!accept(')'))
                return std::nullopt;
        }
        std::optional<double> result = callMathFunction(member, args);
        if (!result)
            return std::nullopt; // calling something that is not a function
        return Value{false, *result};
    }

    QString parseIdentifier()
    {
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() &&
            (m_text[m_pos].isLetter() || m_text[m_pos] == '_' || m_text[m_pos] == '$'))
            while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
                ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    [[nodiscard]] std::optional<Value> parseNumber()
    {
        const qsizetype start = m_pos;
        auto digitsFrom = [&](qsizetype pos, auto isDigit) {
            while (pos < m_text.size() && isDigit(m_text[pos]))
                ++pos;
            return pos;
        };
        auto decimal = [](QChar c) { return digitValue(c) < 10; };

        // Prefixed integers: 0x, 0o, 0b.
        if (peek() == '0' && m_pos + 1 < m_text.size()) {
            const QChar kind = m_text[m_pos + 1].toLower();
            const int base = kind == 'x' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
            if (base) {
                const qsizetype end = digitsFrom(m_pos + 2, [base](QChar c) { return digitValue(c) < base; });
                if (end == m_pos + 2)
                    return std::nullopt;
                const double value = integerValue(m_pos + 2, end, base);
                m_pos = end;
                return finishNumber(value);
            }
        }

        qsizetype end = digitsFrom(m_pos, decimal);
        const bool hasIntegerDigits = end > start;
        // A legacy octal literal: a leading zero followed only by octal digits.
        if (hasIntegerDigits && end - start > 1 && m_text[start] == '0' &&
            digitsFrom(start, [](QChar c) { return digitValue(c) < 8; }) == end) {
            const double value = integerValue(start, end, 8);
            m_pos = end;
            return finishNumber(value);
        }
        if (end < m_text.size() && m_text[end] == '.') {
            const qsizetype fractionEnd = digitsFrom(end + 1, decimal);
            if (!hasIntegerDigits && fractionEnd == end + 1)
                return std::nullopt;
            end = fractionEnd;
        }
        if (end < m_text.size() && m_text[end].toLower() == 'e') {
            qsizetype exponent = end + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            const qsizetype exponentEnd = digitsFrom(exponent, decimal);
            if (exponentEnd == exponent)
                return std::nullopt;
            end = exponentEnd;
        }
        QByteArray literal = m_text.mid(start, end - start).toLatin1();
        if (literal.startsWith('.'))
            literal.prepend('0');
        double value = 0;
        if (std::from_chars(literal.constData(), literal.constData() + literal.size(), value).ec ==
            std::errc::result_out_of_range)
            value = overflows(literal) ? INFINITY : 0; // the script reads 1e400 as Infinity, 1e-400 as 0
        m_pos = end;
        return finishNumber(value);
    }

    // The value of an ASCII digit or letter as a digit (a is 10, z is 35); 36 for any other character,
    // so that the digits of other scripts, which the script language does not take, are no digit.
    static int digitValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'z')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'Z')
            return u - 'A' + 10;
        return 36;
    }

    // The integer written in `base` from `begin` to `end`, all digits of that base; as many digits
    // as typed, growing into Infinity rather than wrapping around.
    double integerValue(qsizetype begin, qsizetype end, int base) const
    {
        double value = 0;
        for (qsizetype i = begin; i < end; ++i)
            value = value * base + digitValue(m_text[i]);
        return value;
    }

    // Whether a decimal literal that no double can hold lies above the largest double rather than
    // below the smallest: its first significant digit stands at a positive power of ten.
    static bool overflows(const QByteArray &literal)
    {
        const qsizetype e = std::max(literal.indexOf('e'), literal.indexOf('E'));
        const QByteArray mantissa = e < 0 ? literal : literal.left(e);
        const QByteArray exponentText = e < 0 ? QByteArray("0") : literal.mid(e + 1);
        bool ok = false;
        qint64 exponent = exponentText.toLongLong(&ok);
        if (!ok) // more exponent digits than any integer holds
            exponent = exponentText.startsWith('-') ? -(qint64(1) << 40) : (qint64(1) << 40);
        const qsizetype point = mantissa.contains('.') ? mantissa.indexOf('.') : mantissa.size();
        qsizetype first = 0;
        while (first < mantissa.size() && (mantissa[first] == '0' || mantissa[first] == '.'))
            ++first;
        const qint64 order = first < point ? point - first - 1 : point - first;
        return order + exponent > 0;
    }

    // A number may not run straight into a name or another digit ("3in" is an error).
    [[nodiscard]] std::optional<Value> finishNumber(double value)
    {
        if (m_pos < m_text.size() && (isIdentifierChar(m_text[m_pos]) || m_text[m_pos] == '.'))
            return std::nullopt;
        return Value{false, value};
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

[[nodiscard]] std::optional<Value> evaluate(const QString &expression)
{
    return Parser(expression).parseProgram();
}

// Whether the occurrence of `name` at `position` lies inside an occurrence of a longer listed name.
bool isPartOfLongerName(QStringView text, qsizetype position, QLatin1StringView name)
{
    for (const char *candidate : QualifiedNames) {
        const QLatin1StringView longer(candidate);
        if (longer.size() <= name.size())
            continue;
        for (qsizetype offset = longer.indexOf(name); offset >= 0;
             offset = longer.indexOf(name, offset + 1)) {
            const qsizetype begin = position - offset;
            if (begin >= 0 && text.mid(begin, longer.size()).compare(longer, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The text with each occurrence of `name` in the name's own spelling and, unless it follows a dot or
// lies inside a longer listed name, with "Math." before it. One pass, whatever the occurrences.
QString qualifiedOccurrences(const QString &text, QLatin1StringView name)
{
    qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result;
    qsizetype copied = 0;
    for (; at >= 0; at = text.indexOf(name, at + name.size(), Qt::CaseInsensitive)) {
        result.append(QStringView(text).mid(copied, at - copied));
        const bool afterDot = at > 0 && text[at - 1] == '.';
        if (!afterDot && !isPartOfLongerName(text, at, name))
            result.append(QStringLiteral("Math."));
        result.append(name);
        copied = at + name.size();
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

QString withoutLeadingEquals(const QString &text)
{
    return text.startsWith('=') ? text.mid(1) : text;
}

} // namespace

QVArithmeticStringEvaluator &QVArithmeticStringEvaluator::sharedEvaluator()
{
    static QVArithmeticStringEvaluator evaluator;
    return evaluator;
}

QString QVArithmeticStringEvaluator::qualifyMathFunctionNames(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("math."), QStringLiteral("Math."), Qt::CaseInsensitive);
    // Each name in turn, over the text the names before it left.
    for (const char *listed : QualifiedNames)
        result = qualifiedOccurrences(result, QLatin1StringView(listed));
    return result;
}

QString QVArithmeticStringEvaluator::evaluateArithmeticStringAsString(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    const QString qualified = qualifyMathFunctionNames(text);
    if (qualified == QStringLiteral("="))
        return QStringLiteral("0");
    std::optional<Value> value = evaluate(withoutLeadingEquals(qualified));
    if (!value || value->undefined)
        return QStringLiteral("undefined");
    return QVECMAScriptNumberToString(value->number);
}

double QVArithmeticStringEvaluator::evaluateArithmeticStringAsDouble(const QString &text) const
{
    if (text.isEmpty() || text == QStringLiteral("="))
        return 0;
    std::optional<Value> value = evaluate(withoutLeadingEquals(text));
    return value ? value->toNumber() : NaN;
}

int32_t QVArithmeticStringEvaluator::evaluateArithmeticStringAsInteger(const QString &text) const
{
    return QVECMAScriptToInt32(evaluateArithmeticStringAsDouble(text));
}
