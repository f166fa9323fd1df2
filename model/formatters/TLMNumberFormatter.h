// The number formatter of the program's fields: a default value for text that yields none, arithmetic
// typed after "=", and, in currency style, a strict reading of amounts: text that is not wholly an
// amount with the formatter's own symbol, separators and sign, or that falls outside its bounds, is
// refused with the reason in the error text, never taken as a guess.
#pragma once

#include "platform/QVCharacterSet.h"
#include "platform/QVNumberFormatter.h"

#include <optional>

class TLMNumberFormatter : public QVNumberFormatter
{
public:
    static const QVCharacterSet &nonDecimalDigitCharacterSet();

    TLMNumberFormatter() = default;

    [[nodiscard]] bool getObjectValue(QVariant *value, const QString &text,
                                      QString *errorDescription) const override;
    // Zero shows the zero text when one is set.
    QString stringForObjectValue(const QVariant &value) const override;
    // A text value is read back to a number first.
    QString editingStringForObjectValue(const QVariant &value) const override;

    // An invalid value is ignored.
    void setDefaultObjectValue(const QVariant &value);
    // The stored default, else the minimum (invalid when there is none).
    QVariant defaultObjectValue() const;

private:
    std::optional<double> readCurrencyText(const QString &typed, QString *why) const;
    QString outOfBoundsReason(double value) const;
    double clamped(double value) const;

    QVariant m_defaultObjectValue;
};
