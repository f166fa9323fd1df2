/*
 * Passes each call on to the shared amount formatter. The editing flag changes only
 * stringForObjectValue; reading a number is the same either way.
 */
#include "widgets/text/TLMAmountFieldFormatter.h"

TLMAmountFieldFormatter::TLMAmountFieldFormatter(std::shared_ptr<TLMAmountFormatter> formatter, bool editing)
    : formatter(std::move(formatter)), editing(editing)
{
}

QString TLMAmountFieldFormatter::stringForObjectValue(const QVariant &value) const
{
    return editing ? formatter->editingStringForObjectValue(value) : formatter->stringForObjectValue(value);
}

QString TLMAmountFieldFormatter::editingStringForObjectValue(const QVariant &value) const
{
    return formatter->editingStringForObjectValue(value);
}

std::optional<double> TLMAmountFieldFormatter::numberFromString(const QString &text) const
{
    return numberFromString(text, nullptr);
}

std::optional<double> TLMAmountFieldFormatter::numberFromString(const QString &text, QString *why) const
{
    QVariant value;
    // A successful read may still leave no value, which also counts as no number.
    if (!formatter->getObjectValue(&value, text, why) || !value.isValid())
        return std::nullopt;
    bool ok = false;
    // Without the check, a value that does not convert would pass as 0.
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

void TLMAmountFieldFormatter::beginEditing()
{
    // Wrappers that share this formatter share whatever state the call changes.
    formatter->beginEditing();
}
