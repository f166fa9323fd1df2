// Arithmetic typed after "=" into number and amount fields. Any text must give an answer (a number
// or "undefined"), never a crash or a hang, in every form the evaluator offers.
#include "FuzzSupport.h"

#include "foundation/numbers/QVArithmeticStringEvaluator.h"

#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(fuzzBytes(data, size));
    const QVArithmeticStringEvaluator &evaluator = QVArithmeticStringEvaluator::sharedEvaluator();
    const QString answer = evaluator.evaluateArithmeticStringAsString(text);
    fuzzCheck(text.isEmpty() || !answer.isEmpty(), "a text that is not empty gets an answer");
    std::ignore = evaluator.evaluateArithmeticStringAsInteger(text);
    std::ignore = evaluator.evaluateArithmeticStringAsDouble(text);
    std::ignore = QVArithmeticStringEvaluator::qualifyMathFunctionNames(text);
    return 0;
}
