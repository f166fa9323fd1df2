// The platform's number formatter, built on ICU's DecimalFormat: a style, Unicode number patterns
// for positive and negative values, an optional zero text, the symbols and separators, and an
// optional minimum and maximum. Values are numbers held in QVariant, as a text field holds them.
// Subclasses add their own reading and writing on top of what this class does by itself.
#pragma once

#include "platform/QVTextRange.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QVNumberFormatter
{
public:
    enum NumberStyle { NoStyle, DecimalStyle, CurrencyStyle };

    // The locale with fixed symbols, the same on every machine (decimal ".", grouping ",", minus "-").
    static QString systemLocaleName();

    QVNumberFormatter();
    QVNumberFormatter(const QVNumberFormatter &other) = default;
    QVNumberFormatter &operator=(const QVNumberFormatter &other) = default;
    virtual ~QVNumberFormatter();

    // The text of a number; a null string for anything that is not a number.
    virtual QString stringForObjectValue(const QVariant &value) const;
    virtual QString editingStringForObjectValue(const QVariant &value) const;
    // Reads the whole text as a number within the minimum and maximum; false when it does not.
    [[nodiscard]] virtual bool getObjectValue(QVariant *value, const QString &text,
                                              QString *errorDescription) const;
    // The change is accepted as proposed; subclasses may rewrite it.
    [[nodiscard]] virtual bool isPartialStringValid(QString *partialString,
                                                    QVTextRange *proposedSelectedRange,
                                                    const QString &originalString,
                                                    QVTextRange originalSelectedRange,
                                                    QString *errorDescription);
    [[nodiscard]] std::optional<double> numberFromString(const QString &text) const;

    void setLocaleName(const QString &name);
    QString localeName() const { return m_localeName; }
    void setNumberStyle(NumberStyle style);
    NumberStyle numberStyle() const { return m_numberStyle; }
    void setPositiveFormat(const QString &pattern);
    QString positiveFormat() const { return m_positiveFormat; }
    void setNegativeFormat(const QString &pattern);
    QString negativeFormat() const { return m_negativeFormat; }
    // A null text means none: zero is then formatted like any other number.
    void setZeroSymbol(const QString &text) { m_zeroSymbol = text; }
    QString zeroSymbol() const { return m_zeroSymbol; }

    void setCurrencySymbol(const QString &symbol);
    QString currencySymbol() const { return m_currencySymbol; }
    void setCurrencyDecimalSeparator(const QString &separator);
    QString currencyDecimalSeparator() const { return m_currencyDecimalSeparator; }
    void setCurrencyGroupingSeparator(const QString &separator);
    QString currencyGroupingSeparator() const { return m_currencyGroupingSeparator; }
    void setDecimalSeparator(const QString &separator);
    QString decimalSeparator() const { return m_decimalSeparator; }
    void setGroupingSeparator(const QString &separator);
    QString groupingSeparator() const { return m_groupingSeparator; }
    QString minusSign() const { return m_minusSign; }

    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> minimum() const { return m_minimum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }
    std::optional<double> maximum() const { return m_maximum; }

private:
    struct Engine;
    // Copies of a formatter share no engine: each builds its own from its settings.
    struct EngineCache
    {
        std::shared_ptr<Engine> engine;
        EngineCache() = default;
        EngineCache(const EngineCache &) {}
        EngineCache &operator=(const EngineCache &)
        {
            engine.reset();
            return *this;
        }
    };
    Engine &engine() const;
    void invalidate();

    QString m_localeName;
    NumberStyle m_numberStyle = NoStyle;
    QString m_positiveFormat;
    QString m_negativeFormat;
    QString m_zeroSymbol;
    QString m_currencySymbol;
    QString m_currencyDecimalSeparator;
    QString m_currencyGroupingSeparator;
    QString m_decimalSeparator;
    QString m_groupingSeparator;
    QString m_minusSign;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    // Built from the settings on first use after any of them changes.
    mutable EngineCache m_engine;
};
