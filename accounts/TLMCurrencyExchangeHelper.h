// The one currency exchange helper of the program: a small pop-up that shows an amount (or the total
// of several) in the source currency, a rate with its direction, and the result in the target
// currency. Its callers hand it amounts, a rate, two codes and two formatters and read numbers back;
// it knows nothing of accounts.
//
// The two rate modes are two quotes of one rate: in mode 0 the rate is source units per target unit
// (the result is the amount divided by it), in mode 1 target units per source unit (multiplied).
#pragma once

#include "entries/TLMCurrencyExchangeHelperServices.h"

#include <QObject>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVNumberFormatter;
class QVPopUpRun;
class QWidget;

class TLMCurrencyExchangeHelper : public QObject, public TLMCurrencyExchangeHelperInterface
{
    Q_OBJECT
public:
    // The shared helper, made on first use and installed for the entry and schedule sheets.
    static TLMCurrencyExchangeHelper *sharedCurrencyExchangeHelper();
    static void install();

    TLMCurrencyExchangeHelper();
    ~TLMCurrencyExchangeHelper() override;

    void setAmountLabelString(const QString &text) override;
    void setRateLabelString(const QString &text);
    void setExchangedAmountLabelString(const QString &text) override;
    void setRateMode(int mode) override;
    int rateMode() const override { return mode; }
    void setRate(double rate) override;
    double rate() const override { return currentRate; }
    void setAmounts(const QList<double> &amounts) override;
    QList<double> amounts() const { return amountList; }
    void setSourceCurrencyCode(const QString &code) override;
    QString sourceCurrencyCode() const { return sourceCode; }
    void setTargetCurrencyCode(const QString &code) override;
    QString targetCurrencyCode() const { return targetCode; }
    void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &formatter) override;
    void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &formatter) override;

    // The sum of the amounts rounded to cents once; 0 for none.
    double amount() const;
    double exchangedAmount() const override;
    // One exchanged amount per amount; they add up to exchangedAmount, the rounding left on the first.
    QList<double> exchangedAmounts() const override;

    // Fits the labels to their texts and moves the rest of the view by the change; titles the codes.
    void initLayout();
    // 1 after OK, 0 after Cancel, a click elsewhere, leaving the program, or a point on no screen.
    int runAtPoint(const QPoint &screenPoint) override;

    // The buttons' action: the tag is the answer. Before OK the typed rate is taken, and a rate that
    // does not read keeps the helper open with the field marked.
    void button(QPushButton *sender);
    // The rate field's action: a rate that reads wholly is taken and the result shown again.
    bool field(QLineEdit *sender);
    void rateModePopUp(int index);

    QWidget *currencyExchangeHelperView() const { return view; }

private:
    QString amountText(double value, const QVNumberFormatter &formatter) const;
    void showAmounts();

    QWidget *view = nullptr;
    QLabel *amountLabelField = nullptr;
    QLabel *amountField = nullptr;
    QLabel *amountSuffixField = nullptr;
    QLabel *rateLabelField = nullptr;
    QLineEdit *rateField = nullptr;
    QComboBox *rateModePopUpButton = nullptr;
    QFrame *separatorBar = nullptr;
    QLabel *exchangedAmountLabelField = nullptr;
    QLabel *exchangedAmountField = nullptr;
    QLabel *exchangedAmountSuffixField = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *okButton = nullptr;
    QVPopUpRun *popUpRun = nullptr;

    std::shared_ptr<QVNumberFormatter> defaultAmountFormatter;
    std::shared_ptr<QVNumberFormatter> sourceFormatter;
    std::shared_ptr<QVNumberFormatter> targetFormatter;
    std::shared_ptr<QVNumberFormatter> rateFormatter;
    QList<double> amountList;
    double currentRate = 1.0;
    int mode = 0;
    QString sourceCode;
    QString targetCode;
};
