// The currency editor: one application-modal window that edits a currency in place, only when the
// user confirms. The code must be three characters and differ, ignoring letter case, from every
// other currency's; the rate is given both ways, base units per unit of the currency and its
// reciprocal, each field filling the other. Editing the base currency itself hides the rate rows
// and shrinks the window, top edge fixed.
#pragma once

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TLMCurrency;

class TLMEditCurrencyController : public QObject
{
    Q_OBJECT
public:
    static TLMEditCurrencyController &sharedEditCurrencyController();
    TLMEditCurrencyController();
    ~TLMEditCurrencyController() override;

    void setBaseCurrency(std::shared_ptr<TLMCurrency> currency) { baseCurrency_ = std::move(currency); }
    std::shared_ptr<TLMCurrency> baseCurrency() const { return baseCurrency_; }
    void setEditCurrency(std::shared_ptr<TLMCurrency> currency) { editCurrency_ = std::move(currency); }
    std::shared_ptr<TLMCurrency> editCurrency() const { return editCurrency_; }
    void setCurrencies(QList<std::shared_ptr<TLMCurrency>> currencies)
    {
        currencies_ = std::move(currencies);
    }
    const QList<std::shared_ptr<TLMCurrency>> &currencies() const { return currencies_; }
    void setShowRate(bool show);
    bool showRate() const { return showRate_; }

    // 1 when the user confirmed (the currency is then changed), 0 otherwise; 0 at once without a
    // currency to edit.
    int editCurrencyWindow_Run();
    void editCurrencyWindow_Populate();
    void editCurrencyWindow_Save();
    // Whether the code may stand; tells the user why not.
    bool editCurrencyWindow_Code_Field_Validate();
    void editCurrencyWindow_OK_Button();
    void editCurrencyWindow_Cancel_Button();
    void editCurrencyWindow_Code_Field();
    // The other rate field becomes 1 divided by the sender's value.
    void editCurrencyWindow_Rate_Field(QLineEdit *sender);

    // "#,##0.00000" in the user's locale, and its reading; nothing for text that does not read
    // wholly as a number of at least 0.00001.
    static QString rateText(double rate);
    static std::optional<double> rateValue(const QString &text);

    QDialog *editCurrencyWindow() const { return window; }
    QLineEdit *editCurrencyWindow_Code_Field_() const { return codeField; }
    QLineEdit *editCurrencyWindow_Description_Field() const { return descriptionField; }
    QComboBox *editCurrencyWindow_Symbol_Box() const { return symbolBox; }
    QLineEdit *editCurrencyWindow_BasePerCurrency_Field() const { return basePerCurrencyField; }
    QLineEdit *editCurrencyWindow_CurrencyPerBase_Field() const { return currencyPerBaseField; }
    QLabel *editCurrencyWindow_CurrencyPerBase_Label_Field() const { return currencyPerBaseLabel; }
    QLabel *editCurrencyWindow_CurrencyPerBase_LabelSuffix_Field() const { return currencyPerBaseSuffix; }
    QLabel *editCurrencyWindow_BasePerCurrency_Label_Field() const { return basePerCurrencyLabel; }
    QLabel *editCurrencyWindow_BasePerCurrency_LabelSuffix_Field() const { return basePerCurrencySuffix; }
    QWidget *editCurrencyWindow_Rate_View() const { return rateView; }
    QPushButton *editCurrencyWindow_OK_Button_() const { return okButton; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refuseCode(const QString &statement, const QString &message);

    std::shared_ptr<TLMCurrency> baseCurrency_;
    std::shared_ptr<TLMCurrency> editCurrency_;
    QList<std::shared_ptr<TLMCurrency>> currencies_;
    bool showRate_ = true;
    int defaultWindowHeight = 0;
    QDialog *window = nullptr;
    QLineEdit *codeField = nullptr;
    QLineEdit *descriptionField = nullptr;
    QComboBox *symbolBox = nullptr;
    QCheckBox *symbolPrecedesAmounts = nullptr;
    QComboBox *thousandsBox = nullptr;
    QComboBox *decimalBox = nullptr;
    QLineEdit *basePerCurrencyField = nullptr;
    QLineEdit *currencyPerBaseField = nullptr;
    QLabel *currencyPerBaseLabel = nullptr;
    QLabel *currencyPerBaseSuffix = nullptr;
    QLabel *basePerCurrencyLabel = nullptr;
    QLabel *basePerCurrencySuffix = nullptr;
    QWidget *rateView = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
