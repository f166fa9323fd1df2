// The formatter of amount fields. Besides showing and reading amounts, it can place the decimal
// separator by itself while an amount is typed, so that the digits 1, 2, 3 show 0.01, 0.12, 1.23.
// Whether it does is the user's preference "automaticallyEnterDecimalSeparator".
#pragma once

#include "model/formatters/TLMNumberFormatter.h"

#include <memory>
#include <optional>

class TLMAmountFormatter : public TLMNumberFormatter
{
public:
    // The preference, read from the installed model preferences; off when none are installed.
    static bool automaticallyEnterDecimalSeparator();

    TLMAmountFormatter() = default;

    // Sent when a field begins editing: the text already there keeps its separator.
    void beginEditing();
    // What a field shows when it begins editing: "=" arithmetic is left as typed; any other text
    // is read and written again in its editing form ("$ 1,234.50" becomes "1234.50").
    QString editingTextForFieldText(const QString &fieldText);

    QString editingStringForObjectValue(const QVariant &value) const override;
    bool isPartialStringValid(QString *partialString, QVTextRange *proposedSelectedRange,
                              const QString &originalString, QVTextRange originalSelectedRange,
                              QString *errorDescription) override;

    std::shared_ptr<TLMNumberFormatter> editingFormatter() const { return m_editingFormatter; }
    void setEditingFormatter(std::shared_ptr<TLMNumberFormatter> formatter)
    {
        m_editingFormatter = std::move(formatter);
    }
    bool userEnteredDecimalSeparator() const { return m_userEnteredDecimalSeparator; }
    void setUserEnteredDecimalSeparator(bool entered) { m_userEnteredDecimalSeparator = entered; }
    // Characters dropped from typed text while the separator is placed automatically; none when unset.
    std::optional<QVCharacterSet> disallowedCharacterSet() const { return m_disallowedCharacterSet; }
    void setDisallowedCharacterSet(std::optional<QVCharacterSet> set)
    {
        m_disallowedCharacterSet = std::move(set);
    }

private:
    std::shared_ptr<TLMNumberFormatter> m_editingFormatter;
    std::optional<QVCharacterSet> m_disallowedCharacterSet;
    bool m_userEnteredDecimalSeparator = false;
};
