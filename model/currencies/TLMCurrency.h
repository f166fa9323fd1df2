// A currency of the document: its code, description, symbol and where the symbol stands, its
// separators, its rate against the document's base currency and the date of that rate. It converts
// amounts into other currencies and makes, once, the amount formatters its amounts are shown with.
#pragma once

#include "model/formatters/TLMAmountFormatter.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class TLMCurrency
{
public:
    // The columns the reader takes by position, the first eight of the table in table order, so
    // that "SELECT *" reads as this list does.
    static constexpr const char *SQLite3ColumnList =
        "code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,decimalSeparator,rate,lastUpdate";
    enum class SQLite3Column {
        code,
        description,
        symbol,
        symbolPrecedesAmounts,
        thousandsSeparator,
        decimalSeparator,
        rate,
        lastUpdate,
    };
    // The dictionary form of the `currencies` row the statement stands on; empty for no statement.
    static QVariantMap SQLite3ToCurrencyDictionary(sqlite3_stmt *statement);
    [[nodiscard]] static std::shared_ptr<TLMCurrency> currencyWithSQLite3(sqlite3_stmt *statement);
    // The zero-width space that stands in as grouping separator when it would equal the decimal one.
    static const QString &reservedThousandsSeparator();

    // The defaults: "XQD", "$" before amounts, "," and ".", rate 1.0, today's date number.
    TLMCurrency();
    // A "rate" the currency refuses (see setRate) is left at the default and adds the error
    // "unableToSetExchangeRate" to the calling thread's error scope.
    explicit TLMCurrency(const QVariantMap &dictionary);
    // Copies the fields, never the cached formatters.
    TLMCurrency(const TLMCurrency &other);
    TLMCurrency &operator=(const TLMCurrency &other);
    // Null, with the error "unableToSetExchangeRate", when the rate is refused.
    [[nodiscard]] static std::shared_ptr<TLMCurrency>
    initWithCode(const QString &code, const QString &description, const QString &symbol,
                 bool symbolPrecedesAmounts, const QString &thousandsSeparator,
                 const QString &decimalSeparator, double rate, int32_t lastUpdate);
    std::shared_ptr<TLMCurrency> copy() const;

    QVariantMap asDictionary() const;
    // Updates the row of the same code (letter case ignored) or inserts one. Uses the caller's
    // savepoint and error scope; false after a failure, with the error added.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;

    // Shared by every field that shows this currency's amounts; made again after a display setting changes.
    std::shared_ptr<TLMAmountFormatter> formatter() const;
    // Accepts only amounts up to 0.
    std::shared_ptr<TLMAmountFormatter> negativeFormatter() const;
    // Accepts only amounts from 0 up.
    std::shared_ptr<TLMAmountFormatter> positiveFormatter() const;
    QString positiveFormatString() const;
    QString negativeFormatString() const;
    QString zeroString() const;

    // The amount in the other currency, rounded to cents.
    double convertAmount(double amount, const TLMCurrency &toCurrency) const;

    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool symbolPrecedesAmounts() const { return m_symbolPrecedesAmounts; }
    void setSymbolPrecedesAmounts(bool precedes);
    // A null text means the currency has no such separator.
    QString thousandsSeparator() const { return m_thousandsSeparator; }
    void setThousandsSeparator(const QString &separator);
    QString decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(const QString &separator);
    void ensureSeparatorsAreUnique();
    double rate() const { return m_rate; }
    // Only a finite rate above zero is taken; any other is refused (false) and the rate stays.
    [[nodiscard]] bool setRate(double rate);
    int32_t lastUpdate() const { return m_lastUpdate; }
    void setLastUpdate(int32_t dateNumber) { m_lastUpdate = dateNumber; }

    // -1, 0 or 1 by the codes, in the order of names shown to people (letter case ignored).
    int codeIsGreaterThan(const TLMCurrency &other) const;

private:
    enum FormatterKind { Any, NegativeOnly, PositiveOnly };
    std::shared_ptr<TLMAmountFormatter> makeFormatter(FormatterKind kind) const;
    void dropFormatters();

    QString m_code;
    QString m_description;
    QString m_symbol;
    bool m_symbolPrecedesAmounts = true;
    QString m_thousandsSeparator;
    QString m_decimalSeparator;
    double m_rate = 1.0;
    int32_t m_lastUpdate = 0;
    mutable std::shared_ptr<TLMAmountFormatter> m_formatter;
    mutable std::shared_ptr<TLMAmountFormatter> m_negativeFormatter;
    mutable std::shared_ptr<TLMAmountFormatter> m_positiveFormatter;
};
