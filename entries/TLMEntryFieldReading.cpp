#include "entries/TLMEntryFieldReading.h"

#include "foundation/numbers/QVArithmeticStringEvaluator.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/TLMAmountFieldFormatter.h"

#include <QLineEdit>

#include <cmath>

namespace TLMEntryFieldReading {

std::optional<double> evaluateArithmetic(const QString &text)
{
    bool ok = false;
    const double value =
        QVArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(text).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> readAmount(const QLineEdit *field, const TLMAmountFieldFormatter *formatter)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return 0.0;
    if (text.startsWith(QLatin1Char('=')))
        return evaluateArithmetic(text.mid(1));
    if (formatter)
        return formatter->numberFromString(text);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QVUIID> categoryForFullName(TLMAccountsDocument *document, const QString &fullName)
{
    if (fullName.isEmpty() || TLMAccountsDocument::categoryNamesInString(fullName).isEmpty() || !document)
        return QVUIIDNull();
    if (const auto found = document->categoryWithFullName(fullName))
        return found->idee();
    if (const auto added = document->addCategoryWithFullName(fullName))
        return added->idee();
    return std::nullopt;
}

} // namespace TLMEntryFieldReading
