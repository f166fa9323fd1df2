/*
 * Walks an index over the steps as their results direct; an empty list, or a step without a
 * function, ends with TLMImportStepNext.
 */
#include "interchange/TLMImportSteps.h"

int TLMRunImportSteps(const QList<TLMImportStep> &steps)
{
    qsizetype index = 0;
    while (index >= 0 && index < steps.size()) {
        const int result = steps[index].run ? steps[index].run() : TLMImportStepStop;
        if (result == TLMImportStepBack)
            --index;
        else if (result == TLMImportStepNext)
            ++index;
        else
            break;
    }
    return index < 0 ? TLMImportStepBack : TLMImportStepNext;
}
