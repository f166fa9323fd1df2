// The step runner every import controller shares: on, back and stop, and what it answers.

#include "interchange/TLMImportSteps.h"

#include <gtest/gtest.h>

namespace {

struct StepsRow
{
    const char *name;
    // Each step's answers, in the order it is asked.
    QList<QList<int>> answers;
    const char *trace; // the steps run, by index
    int result;
};

const StepsRow stepsRows[] = {
    {"AllOn", {{1}, {1}, {1}}, "012", TLMImportStepNext},
    {"StopInTheMiddle", {{1}, {0}, {1}}, "01", TLMImportStepNext},
    {"BackThenOn", {{1, 1}, {2, 1}, {1}}, "01012", TLMImportStepNext},
    {"BackFromTheFirst", {{2}, {1}}, "0", TLMImportStepBack},
    {"BackTwiceLeavesTheList", {{1, 2}, {2}}, "010", TLMImportStepBack},
    {"UnknownAnswerStops", {{7}, {1}}, "0", TLMImportStepNext},
};

TEST(ImportSteps, RunnerFollowsEachStepsAnswer)
{
    for (const StepsRow &row : stepsRows) {
        SCOPED_TRACE(row.name);
        std::string trace;
        QList<qsizetype> asked(row.answers.size(), 0);
        QList<TLMImportStep> steps;
        for (qsizetype i = 0; i < row.answers.size(); ++i) {
            steps.append({QStringLiteral("Step%1").arg(i), [&, i] {
                              trace += char('0' + i);
                              return row.answers[i].value(asked[i]++, TLMImportStepStop);
                          }});
        }
        EXPECT_EQ(TLMRunImportSteps(steps), row.result);
        EXPECT_EQ(trace, row.trace);
    }
}

TEST(ImportSteps, NoStepsFinish)
{
    EXPECT_EQ(TLMRunImportSteps({}), TLMImportStepNext);
}

} // namespace
