// The number formatter of the program's fields: a default value for text that yields none, arithmetic
// typed after "=", and, in currency style, a forgiving reading of amounts that takes whatever digits
// it finds with the formatter's own separators and symbol and never refuses the text.
#pragma once

#include "platform/QVCharacterSet.h"
#include "platform/QVNumberFormatter.h"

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
    double readCurrencyText(QString text) const;
    double clamped(double value) const;

    QVariant m_defaultObjectValue;
};
