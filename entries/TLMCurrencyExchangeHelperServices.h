// The currency exchange helper as the entry sheets ask for it: a small window that converts amounts
// between two currencies at a rate the user may change. The helper itself belongs to the account
// settings; it installs itself here while it lives. Without one the sheets' helper buttons are
// disabled and the exchanged amount is typed by hand.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class TLMAmountFormatter;

class TLMCurrencyExchangeHelperInterface
{
public:
    virtual ~TLMCurrencyExchangeHelperInterface() = default;
    virtual void setAmountLabelString(const QString &text) = 0;
    virtual void setExchangedAmountLabelString(const QString &text) = 0;
    // 1 multiplies amounts by the rate, 0 divides them; a change of mode replaces the rate by its
    // reciprocal, so the mode is set before the rate.
    virtual void setRateMode(int mode) = 0;
    // A rate not above 0 is taken as 1.
    virtual void setRate(double rate) = 0;
    virtual void setAmounts(const QList<double> &amounts) = 0;
    virtual void setSourceCurrencyCode(const QString &code) = 0;
    virtual void setTargetCurrencyCode(const QString &code) = 0;
    virtual void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &formatter) = 0;
    virtual void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &formatter) = 0;
    // Shows the helper with its top-left corner at the screen point until the user closes it:
    // 1 when the user accepted, 0 otherwise.
    virtual int runAtPoint(const QPoint &screenPoint) = 0;
    // The total converted at the rate, rounded to cents; the rate and mode in force at the close.
    virtual double exchangedAmount() const = 0;
    virtual QList<double> exchangedAmounts() const = 0;
    virtual double rate() const = 0;
    virtual int rateMode() const = 0;
};

// The installed helper (not owned); null while none is.
TLMCurrencyExchangeHelperInterface *TLMSharedCurrencyExchangeHelper();
void TLMSetSharedCurrencyExchangeHelper(TLMCurrencyExchangeHelperInterface *helper);
