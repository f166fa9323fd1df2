/*
 * Edits one currency in an application-modal dialog. The currency, the base currency and the list
 * of currencies have to be in place before editCurrencyWindow_Run, which fills the fields, waits
 * for the dialog and writes the fields back after OK; Cancel leaves the currency untouched. OK
 * closes the dialog once the code and, if shown, both rates pass their checks, so saving relies on
 * checked input. The two rate fields hold reciprocals, and typing in one rewrites the other.
 */
#include "accounts/TLMEditCurrencyController.h"

#include "foundation/diagnostics/QVPrompter.h"
#include "model/currencies/TLMCurrency.h"

#include "ui_EditCurrency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <tuple>

namespace {

// The smallest nonzero rate that five decimals can show. OK checks both rate fields, so it limits
// large rates too: 250000 has the reciprocal 0.000004, which is shown as 0.00000 and refused.
constexpr double minimumRate = 0.00001;

} // namespace

TLMEditCurrencyController &TLMEditCurrencyController::sharedEditCurrencyController()
{
    // The dialog must be gone before the application object is, hence the deletion at aboutToQuit.
    // The QPointer turns null with it, so a later call would make a new controller instead of
    // using a dead one.
    static QPointer<TLMEditCurrencyController> shared;
    if (!shared) {
        shared = new TLMEditCurrencyController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMEditCurrencyController::TLMEditCurrencyController()
{
    window = new QDialog;
    Ui::EditCurrency form;
    form.setupUi(window);
    window->setWindowModality(Qt::ApplicationModal);
    codeField = form.editCurrencyWindow_Code_Field;
    descriptionField = form.editCurrencyWindow_Description_Field;
    symbolBox = form.editCurrencyWindow_Symbol_Box;
    symbolPrecedesAmounts = form.editCurrencyWindow_SymbolPrecedesAmounts_Button;
    thousandsBox = form.editCurrencyWindow_Thousands_Box;
    decimalBox = form.editCurrencyWindow_Decimal_Box;
    basePerCurrencyField = form.editCurrencyWindow_BasePerCurrency_Field;
    currencyPerBaseField = form.editCurrencyWindow_CurrencyPerBase_Field;
    currencyPerBaseLabel = form.editCurrencyWindow_CurrencyPerBase_Label_Field;
    currencyPerBaseSuffix = form.editCurrencyWindow_CurrencyPerBase_LabelSuffix_Field;
    basePerCurrencyLabel = form.editCurrencyWindow_BasePerCurrency_Label_Field;
    basePerCurrencySuffix = form.editCurrencyWindow_BasePerCurrency_LabelSuffix_Field;
    rateView = form.editCurrencyWindow_Rate_View;
    okButton = form.editCurrencyWindow_OK_Button;
    cancelButton = form.editCurrencyWindow_Cancel_Button;
    // The rate field has the tag 0, its reciprocal a nonzero one.
    basePerCurrencyField->setProperty("tag", 0);
    currencyPerBaseField->setProperty("tag", 1);
    // Taken while the rate section is still laid out as in the form; setShowRate returns to this
    // height and subtracts from it.
    defaultWindowHeight = window->height();
    connect(okButton, &QPushButton::clicked, this, &TLMEditCurrencyController::editCurrencyWindow_OK_Button);
    connect(cancelButton, &QPushButton::clicked, this,
            &TLMEditCurrencyController::editCurrencyWindow_Cancel_Button);
    // textEdited comes from the user's typing and not from setText, so filling the form, or one
    // rate field rewriting the other, does not set off these handlers again.
    connect(codeField, &QLineEdit::textEdited, this,
            &TLMEditCurrencyController::editCurrencyWindow_Code_Field);
    for (QLineEdit *field : {basePerCurrencyField, currencyPerBaseField}) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { editCurrencyWindow_Rate_Field(field); });
        field->installEventFilter(this);
    }
}

TLMEditCurrencyController::~TLMEditCurrencyController()
{
    delete window;
}

QString TLMEditCurrencyController::rateText(double rate)
{
    return QLocale().toString(rate, 'f', 5);
}

std::optional<double> TLMEditCurrencyController::rateValue(const QString &text)
{
    bool read = false;
    const double value = QLocale().toDouble(text.trimmed(), &read);
    // The negated comparison also catches NaN, which a plain test for smaller values would let
    // through.
    if (!read || !(value >= minimumRate) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void TLMEditCurrencyController::setShowRate(bool show)
{
    // The buttons move by a relative distance, so hiding twice in a row would push them up twice.
    if (show == showRate_)
        return;
    // The window's top edge stays where it is: only its height changes.
    const int shrink = rateView->geometry().bottom() - decimalBox->geometry().bottom();
    if (show) {
        window->setFixedHeight(defaultWindowHeight);
        okButton->move(okButton->x(), okButton->y() + shrink);
        cancelButton->move(cancelButton->x(), cancelButton->y() + shrink);
        basePerCurrencyField->setEnabled(true);
        currencyPerBaseField->setEnabled(true);
        rateView->show();
    } else {
        rateView->hide();
        basePerCurrencyField->setEnabled(false);
        currencyPerBaseField->setEnabled(false);
        okButton->move(okButton->x(), okButton->y() - shrink);
        cancelButton->move(cancelButton->x(), cancelButton->y() - shrink);
        window->setFixedHeight(defaultWindowHeight - shrink);
    }
    showRate_ = show;
}

int TLMEditCurrencyController::editCurrencyWindow_Run()
{
    if (!editCurrency_)
        return 0;
    // Filling the form anew for a run also discards what a cancelled edit left in the fields.
    editCurrencyWindow_Populate();
    const int result = window->exec() == QDialog::Accepted ? 1 : 0;
    if (result == 1)
        editCurrencyWindow_Save();
    window->hide();
    return result;
}

void TLMEditCurrencyController::editCurrencyWindow_Populate()
{
    if (!editCurrency_)
        return;
    const TLMCurrency &currency = *editCurrency_;
    codeField->setText(currency.code());
    descriptionField->setText(currency.description());
    symbolBox->setCurrentText(currency.symbol());
    symbolPrecedesAmounts->setChecked(currency.symbolPrecedesAmounts());
    thousandsBox->setCurrentText(currency.thousandsSeparator());
    decimalBox->setCurrentText(currency.decimalSeparator());
    // At a rate of 4, with base AAA and currency BBB, the texts read 1 AAA = 4.00000 BBB and, from
    // the reciprocal, 1 BBB = 0.25000 AAA, with the locale's decimal sign.
    basePerCurrencyField->setText(rateText(currency.rate()));
    currencyPerBaseField->setText(rateText(1.0 / currency.rate()));
    const QString baseCode = baseCurrency_ ? baseCurrency_->code() : QString();
    currencyPerBaseLabel->setText(tr("1 %1 =").arg(currency.code()));
    currencyPerBaseSuffix->setText(baseCode);
    basePerCurrencyLabel->setText(tr("1 %1 =").arg(baseCode));
    basePerCurrencySuffix->setText(currency.code());
    // The base currency has no rate against itself, so its rate section is hidden. The stored code
    // decides this once; typing another code later does not bring the section back.
    setShowRate(currency.code() != baseCode);
    codeField->setFocus();
    codeField->selectAll();
}

void TLMEditCurrencyController::editCurrencyWindow_Save()
{
    TLMCurrency &currency = *editCurrency_;
    currency.setCode(codeField->text());
    currency.setDescription(descriptionField->text());
    currency.setSymbol(symbolBox->currentText());
    currency.setSymbolPrecedesAmounts(symbolPrecedesAmounts->isChecked());
    currency.setThousandsSeparator(thousandsBox->currentText());
    currency.setDecimalSeparator(decimalBox->currentText());
    // OK refused a rate that does not read; the base keeps its 1.0.
    if (const auto rate = rateValue(basePerCurrencyField->text()))
        std::ignore = currency.setRate(*rate);
    // Comes after both separators are set, since it has to judge the final pair.
    currency.ensureSeparatorsAreUnique();
}

void TLMEditCurrencyController::refuseCode(const QString &statement, const QString &message)
{
    QVPrompt alert;
    alert.statement = statement;
    alert.message = message;
    alert.iconName = QStringLiteral("alert_icon");
    alert.buttonTitles = {tr("OK")};
    alert.returnButton = 0;
    alert.parentWindow = window;
    std::ignore = QVPromptUser(alert);
    codeField->setFocus();
}

bool TLMEditCurrencyController::editCurrencyWindow_Code_Field_Validate()
{
    const QString code = codeField->text();
    // The text is not trimmed, so a space counts as one of the three characters.
    if (code.size() != 3) {
        refuseCode(tr("The entered Currency code is not the correct length."),
                   tr("Please enter a 3-character code for this Currency."));
        return false;
    }
    for (const auto &other : currencies_) {
        // The edited currency is skipped by identity, so it may keep its own code. Case is
        // ignored: eur is refused when another currency has EUR.
        if (other != editCurrency_ && other->code().compare(code, Qt::CaseInsensitive) == 0) {
            refuseCode(tr("The entered Currency code is already in use."),
                       tr("Please enter another code for this Currency."));
            return false;
        }
    }
    return true;
}

void TLMEditCurrencyController::editCurrencyWindow_OK_Button()
{
    if (!editCurrencyWindow_Code_Field_Validate())
        return;
    // A rate that does not read is refused, never stored as a guess.
    if (showRate_ && (!rateValue(basePerCurrencyField->text()) || !rateValue(currencyPerBaseField->text()))) {
        QVShowOKAlert(tr("The entered rate is not valid."),
                      tr("Please enter a rate of at least %1.").arg(rateText(minimumRate)));
        basePerCurrencyField->setFocus();
        return;
    }
    window->accept();
}

void TLMEditCurrencyController::editCurrencyWindow_Cancel_Button()
{
    window->reject();
}

void TLMEditCurrencyController::editCurrencyWindow_Code_Field()
{
    currencyPerBaseLabel->setText(tr("1 %1 =").arg(codeField->text()));
    basePerCurrencySuffix->setText(codeField->text());
}

void TLMEditCurrencyController::editCurrencyWindow_Rate_Field(QLineEdit *sender)
{
    const auto value = rateValue(sender->text());
    // Half-typed or emptied text leaves the other field as it is. Once 4 is typed, the other shows
    // 1 / 4 as 0.25000.
    if (!value)
        return;
    QLineEdit *other = sender->property("tag").toInt() != 0 ? basePerCurrencyField : currencyPerBaseField;
    other->setText(rateText(1.0 / *value));
}

bool TLMEditCurrencyController::eventFilter(QObject *watched, QEvent *event)
{
    // A rate field shows its value in the formatter's form once the user leaves it.
    if (event->type() == QEvent::FocusOut) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        // Leaving a field that holds 4 turns it into 4.00000. Text that does not read stays as
        // typed, so the user can correct it and OK can refuse it.
        if (const auto value = field ? rateValue(field->text()) : std::nullopt)
            field->setText(rateText(*value));
    }
    return QObject::eventFilter(watched, event);
}
