// The one runner of the import options controllers, the new-document controllers and the preview:
// named steps run in order, and each step's result says whether to go on, go back or stop.
#pragma once

#include <QList>
#include <QString>

#include <functional>

enum TLMImportStepResult : int {
    TLMImportStepStop = 0,
    TLMImportStepNext = 1,
    TLMImportStepBack = 2,
};

struct TLMImportStep
{
    QString name;
    std::function<int()> run;
};

// Runs from the first step: 2 goes back one step, 1 on to the next, anything else stops. The run
// ends when a step stops it or the position leaves the list at either end. Answers 2 when it
// ended before the first step (the user went back from it) and 1 otherwise.
int TLMRunImportSteps(const QList<TLMImportStep> &steps);
