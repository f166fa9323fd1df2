/*
 * Runs arithmetic texts through the evaluator and compares the answers with those of ECMAScript,
 * as text, as double and as integer. The text form first puts "Math." before known function names,
 * which the number forms do not do, so the same input can succeed in one and fail in the other.
 * Failed input gives "undefined" as text and NaN as a double. Generated texts then probe how deep
 * nesting may go before it is refused.
 */
#include "foundation/numbers/QVArithmeticStringEvaluator.h"
#include "foundation/numbers/QVECMAScriptNumber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TextCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    const char *text;
    const char *expected;
};

class EvaluateAsString : public testing::TestWithParam<TextCase>
{
};

TEST_P(EvaluateAsString, GivesTheScriptTextForm)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(QVArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(c.text),
              QString::fromUtf8(c.expected));
}

// Several answers differ from what C++ would give. round(-2.5) is -2, as halves go up;
// pow(1,Infinity) is NaN, where the C function gives 1. "1--1" reads as a decrement and fails,
// while "- -2*(3+-1)" has its signs apart and gives 2*2 = 4. A leading zero means octal: 010+1 is
// 8+1 = 9, and a 1 with 24 octal zeros is 2^72. A missing member is "undefined" by itself but
// turns to NaN once multiplied.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateAsString,
    testing::Values(
        TextCase{"EqualsAlone", "=", "0"}, TextCase{"Product", "=12.50*3", "37.5"},
        TextCase{"DivideByZero", "=1/0", "Infinity"}, TextCase{"ZeroByZero", "=0/0", "NaN"},
        TextCase{"Incomplete", "=2+", "undefined"}, TextCase{"FloatSum", "=0.1+0.2", "0.30000000000000004"},
        TextCase{"Atan2", "=atan2(1,1)*4", "3.141592653589793"}, TextCase{"Cosh", "=cosh(0)", "1"},
        TextCase{"Asinh", "=asinh(0)", "0"}, TextCase{"Acos", "=acos(1)", "0"},
        TextCase{"UpperCaseName", "=ABS(-2.5)", "2.5"}, TextCase{"SqrtPlus", "=SQRT(16)+1", "5"},
        TextCase{"OwnPrefix", "=Math.max(1,2)", "2"},
        TextCase{"LowerMath", "=math.PI*2", "6.283185307179586"}, TextCase{"WithoutEquals", "2*3", "6"},
        TextCase{"Remainder", "=-7%3", "-1"}, TextCase{"Unary", "=- -2*(3+-1)", "4"},
        TextCase{"Decrement", "=1--1", "undefined"}, TextCase{"Round", "=round(19.99*1.08)", "22"},
        TextCase{"RoundHalf", "=round(-2.5)", "-2"}, TextCase{"MinOfNone", "=min()", "Infinity"},
        TextCase{"PowOneInfinity", "=pow(1,Infinity)", "NaN"}, TextCase{"LargeExponent", "=1e21", "1e+21"},
        TextCase{"SmallExponent", "=1/3e7", "3.3333333333333334e-8"},
        TextCase{"SmallPlain", "=0.000001", "0.000001"}, TextCase{"BeyondLargest", "=1e400", "Infinity"},
        TextCase{"BeyondLargestDigits", "=-1000e306", "-Infinity"}, TextCase{"BelowSmallest", "=1e-400", "0"},
        TextCase{"BelowSmallestDigits", "=0.0001e-321", "0"}, TextCase{"LegacyOctal", "=010+1", "9"},
        TextCase{"LongLegacyOctal", "=01000000000000000000000000", "4.722366482869645e+21"},
        TextCase{"PrefixedArabicDigit", "=0x\u0661", "undefined"},
        TextCase{"MissingMember", "=Math.nothing", "undefined"},
        TextCase{"MissingMemberMath", "=Math.nothing*2", "NaN"}, TextCase{"UnknownName", "=x+1", "undefined"},
        TextCase{"NumberIntoName", "=3in", "undefined"}, TextCase{"Assignment", "=a=1", "undefined"},
        TextCase{"CallNonFunction", "=Math.PI(2)", "undefined"},
        TextCase{"FunctionAsValue", "=abs", "undefined"}, TextCase{"Unbalanced", "=(1+2", "undefined"}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

TEST(QVArithmeticStringEvaluator, EmptyTextHasNoResult)
{
    // Null, not merely empty, is the sign for no input; "=" does have a result, "0".
    EXPECT_TRUE(QVArithmeticStringEvaluator().evaluateArithmeticStringAsString(QString()).isNull());
    EXPECT_TRUE(QVArithmeticStringEvaluator().evaluateArithmeticStringAsString("").isNull());
}

TEST(QVArithmeticStringEvaluator, QualifiesOnlyWholeListedNames)
{
    // Names are matched whole and put in lower case: the "cos" inside ACOSH and the "atan" inside
    // atan2 get no prefix, and Math.atan does not get a second one.
    EXPECT_EQ(
        QVArithmeticStringEvaluator::qualifyMathFunctionNames("=ACOSH(1)+cos(0)+atan2(1,2)+Math.atan(1)"),
        "=Math.acosh(1)+Math.cos(0)+Math.atan2(1,2)+Math.atan(1)");
}

TEST(QVArithmeticStringEvaluator, NumberFormsConvertLikeTheScript)
{
    QVArithmeticStringEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsDouble("="), 0);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsDouble("=7/2"), 3.5);
    EXPECT_TRUE(std::isnan(evaluator.evaluateArithmeticStringAsDouble("=2+")));
    // Names are not qualified here, so a bare function name is an error.
    EXPECT_TRUE(std::isnan(evaluator.evaluateArithmeticStringAsDouble("=abs(-1)")));
    // Fractions are cut toward zero, -3.5 to -3. Larger values wrap modulo 2^32, so 4294967297
    // gives 1, and infinity gives 0.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=-7/2"), -3);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=4294967297"), 1);
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsInteger("=1/0"), 0);
}

// Text `depth` levels deep around "1", in each kind of nesting the reader recurses on.
QString nestedParentheses(int depth)
{
    return "=" + QString(depth, '(') + "1" + QString(depth, ')');
}

QString nestedSigns(int depth)
{
    // The minus signs are even in number so that they cancel and the answer stays 1; an odd depth
    // adds one plus, as in 256 minuses and a plus for 257. The spaces keep two signs from being
    // read as a decrement.
    return "=" + QString("- ").repeated(depth - depth % 2) + QString("+ ").repeated(depth % 2) + "1";
}

QString nestedCalls(int depth)
{
    // A call counts as one level although it brings its own parentheses, since 256 of them must
    // still be read.
    return "=" + QString("abs(").repeated(depth) + "1" + QString(depth, ')');
}

struct NestingCase
{
    const char *name;
    // A builder rather than a finished text, so that one case serves for all the depths tried.
    QString (*text)(int depth);
};

class DeepNesting : public testing::TestWithParam<NestingCase>
{
};

TEST_P(DeepNesting, IsReadUpToTheBoundAndRefusedBeyondIt)
{
    const NestingCase &c = GetParam();
    const QVArithmeticStringEvaluator &evaluator = QVArithmeticStringEvaluator::sharedEvaluator();
    // The bound is 256 levels for all three kinds of nesting, and one more is refused.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(c.text(256)), "1");
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(c.text(257)), "undefined");
    // Far deeper than any stack holds: refused, not read until the program crashes.
    EXPECT_EQ(evaluator.evaluateArithmeticStringAsString(c.text(200'000)), "undefined");
    EXPECT_TRUE(std::isnan(evaluator.evaluateArithmeticStringAsDouble(c.text(200'000))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeepNesting,
                         testing::Values(NestingCase{"Parentheses", nestedParentheses},
                                         NestingCase{"Signs", nestedSigns},
                                         NestingCase{"Calls", nestedCalls}),
                         [](const testing::TestParamInfo<NestingCase> &info) { return info.param.name; });

} // namespace
