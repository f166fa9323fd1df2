/*
 * Turns typed text into amounts and category names into identifiers; an empty optional means the
 * text was refused. readAmount parses and gives the reason, and readAmountOrRefuse wraps it to
 * mark the field or clear its mark. categoryForFullName looks a name up and adds it to the
 * document when it isn't found.
 */
#include "entries/TLMEntryFieldReading.h"

#include "foundation/numbers/QVArithmeticStringEvaluator.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/text/ZARNRefusedFieldText.h"

#include <QCoreApplication>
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

std::optional<double> readAmount(const QLineEdit *field, const TLMAmountFieldFormatter *formatter,
                                 QString *why)
{
    QString reason;
    const QString text = field->text().trimmed();
    const std::optional<double> value = [&]() -> std::optional<double> {
        // The text is trimmed, so blanks alone also read as zero, and the formatter isn't asked.
        if (text.isEmpty())
            return 0.0;
        // The formatter works sums out too, and keeps them within its bounds: "=5-10" is no deposit.
        if (formatter)
            return formatter->numberFromString(text, &reason);
        if (text.startsWith(QLatin1Char('='))) {
            const std::optional<double> sum = evaluateArithmetic(text.mid(1));
            if (!sum)
                reason = QCoreApplication::translate("Tallomir", "\u201c%1\u201d can't be worked out.")
                             .arg(text.mid(1));
            return sum;
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            reason = QCoreApplication::translate("Tallomir", "\u201c%1\u201d is not an amount.").arg(text);
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }();
    // Written on success too, so a reason left from an earlier read doesn't stay.
    if (why)
        *why = reason;
    return value;
}

std::optional<double> readAmountOrRefuse(QLineEdit *field, const TLMAmountFieldFormatter *formatter)
{
    QString why;
    const std::optional<double> value = readAmount(field, formatter, &why);
    if (value)
        ZARNClearFieldRefusal(field);
    else
        ZARNRefuseFieldText(field, why);
    return value;
}

std::optional<QVUIID> categoryForFullName(TLMAccountsDocument *document, const QString &fullName)
{
    // The null identifier is a valid answer meaning no category, unlike the empty optional at the
    // end, which means that adding failed.
    if (fullName.isEmpty() || TLMAccountsDocument::categoryNamesInString(fullName).isEmpty() || !document)
        return QVUIIDNull();
    if (const auto found = document->categoryWithFullName(fullName))
        return found->idee();
    if (const auto added = document->addCategoryWithFullName(fullName))
        return added->idee();
    return std::nullopt;
}

} // namespace TLMEntryFieldReading
