// Error texts for reports: the combination of description, failure reason and wrapped errors.

#include "foundation/diagnostics/QVNSErrorAdditions.h"

#include <gtest/gtest.h>

using namespace QVNSErrorAdditions;

namespace {

// An error with the text expected from both combining functions; the name becomes part of the
// test's name.
struct CombinationCase
{
    const char *name;
    QVError error;
    QString expected;
};

class ErrorCombination : public testing::TestWithParam<CombinationCase>
{
};

// The two functions are held to the same text for each case, so a change to one alone shows up
// here.
TEST_P(ErrorCombination, JoinsDescriptionAndReason)
{
    EXPECT_EQ(localizedDescriptionAndFailureReason(GetParam().error), GetParam().expected);
    EXPECT_EQ(descriptionAndFailureReason(GetParam().error), GetParam().expected);
}

const QVError inner(QVErrorDomain, 2, QStringLiteral("Inner"), QStringLiteral("Inner reason"));

// Parts are joined by a blank line, and an empty part brings no separator with it, so a reason
// alone stands without leading line breaks. Wrapped errors follow in their order, each with its
// own description and reason: "Outer", then "Inner", then "Inner reason".
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorCombination,
    testing::Values(
        CombinationCase{"DescriptionOnly", QVError(QVErrorDomain, 1, QStringLiteral("Copy failed")),
                        QStringLiteral("Copy failed")},
        CombinationCase{"Neither", QVError(QVErrorDomain, 1, QString()), QString()},
        CombinationCase{"ReasonOnly", QVError(QVErrorDomain, 1, QString(), QStringLiteral("Disk full")),
                        QStringLiteral("Disk full")},
        CombinationCase{"Both",
                        QVError(QVErrorDomain, 1, QStringLiteral("Copy failed"), QStringLiteral("Disk full")),
                        QStringLiteral("Copy failed\n\nDisk full")},
        CombinationCase{"WrapsOne", QVError(QVErrorDomain, 1, QStringLiteral("Outer"), QString(), {inner}),
                        QStringLiteral("Outer\n\nInner\n\nInner reason")},
        CombinationCase{"WrapsTwo",
                        QVError(QVErrorDomain, 1, QStringLiteral("Outer"), QString(),
                                {QVError(QVErrorDomain, 3, QStringLiteral("A")),
                                 QVError(QVErrorDomain, 4, QStringLiteral("B"))}),
                        QStringLiteral("Outer\n\nA\n\nB")}),
    [](const testing::TestParamInfo<CombinationCase> &info) { return info.param.name; });

TEST(ErrorObjects, UnderlyingErrorsWithCodeStopsAtAMatch)
{
    const QVError deep(QStringLiteral("X"), 7, QStringLiteral("deep"));
    const QVError matchWithChild(QStringLiteral("Y"), 7, QStringLiteral("match"), QString(), {deep});
    const QVError other(QStringLiteral("Z"), 5, QStringLiteral("other"), QString(), {deep});
    // Both children wrap the same error with code 7, but only the first child has that code
    // itself.
    const QVError top(QVErrorDomain, 1, QStringLiteral("top"), QString(), {matchWithChild, other});

    // The search does not go below a match, so the error inside "match" is left out. "other" has
    // code 5, so the search goes on into it and finds "deep" there. Going on below matches would
    // give three results instead of two.
    const QList<QVError> found = underlyingErrorsWithCode(top, 7);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].description(), QStringLiteral("match"));
    EXPECT_EQ(found[1].description(), QStringLiteral("deep"));
    EXPECT_TRUE(underlyingErrorsWithCode(top, 99).isEmpty());
}

TEST(ErrorObjects, ParameterFunctionsAcceptNullAndEmpty)
{
    // Callers may pass no error parameter at all: resetting then returns null, and the description
    // is empty. A null QString equals an empty one, so the check does not tell the two apart.
    EXPECT_EQ(resetErrorParameter(nullptr), nullptr);
    EXPECT_EQ(errorParameterDescription(nullptr), QString());

    QVError error(QVErrorDomain, 1, QStringLiteral("Copy failed"), QStringLiteral("Disk full"));
    EXPECT_EQ(errorParameterDescription(&error), QStringLiteral("Copy failed"));
    EXPECT_EQ(errorParameterLocalizedDescriptionAndFailureReason(&error),
              QStringLiteral("Copy failed\n\nDisk full"));
    // Resetting clears the error in place and returns the same pointer, so the call can stand
    // directly as an argument. The texts are empty afterwards.
    EXPECT_EQ(resetErrorParameter(&error), &error);
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(errorParameterLocalizedDescription(&error), QString());
}

} // namespace
