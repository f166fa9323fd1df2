// Works out the small calculations typed into number and amount fields ("=12.50*3",
// "=round(19.99*1.08)"). The text is read as an ECMAScript expression of a deliberately small
// subset (numbers, + - * / %, unary signs, parentheses, the Math functions and constants, NaN,
// Infinity), evaluated by our own parser: no script engine runs, so typed text can never do more
// than arithmetic. Anything outside the subset answers the text "undefined", as a failed script would;
// so does text nested more than 256 levels deep in parentheses, signs and calls, which no real
// calculation needs and which would otherwise exhaust the stack.
#pragma once

#include <QString>

#include <cstdint>

class QVArithmeticStringEvaluator
{
public:
    // The one evaluator the program shares.
    static QVArithmeticStringEvaluator &sharedEvaluator();

    QVArithmeticStringEvaluator() = default;

    // The result as ECMAScript text ("36", "0.30000000000000004", "Infinity", "NaN", "undefined");
    // a null string for null or empty text, "0" for "=" alone. Math function names may be written
    // without "Math." and in any letter case.
    QString evaluateArithmeticStringAsString(const QString &text) const;
    // The result as ECMAScript ToInt32 and ToNumber would give it; names are taken as written.
    // Empty text and "=" alone give 0; a failed evaluation gives 0 and NaN.
    int32_t evaluateArithmeticStringAsInteger(const QString &text) const;
    double evaluateArithmeticStringAsDouble(const QString &text) const;

    // The text with every Math function name written in its own spelling and, where it has none,
    // given the "Math." prefix; "math." in any letter case becomes "Math.".
    static QString qualifyMathFunctionNames(const QString &text);
};
