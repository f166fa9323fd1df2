/*
 * Runs a small pop-up that converts an amount, or the total of several, by a typed rate. A caller
 * sets formatters, codes, mode and rate first and the amounts last, because setAmounts writes both
 * amount texts from the state then held; setRateMode belongs before setRate, since it inverts the
 * rate. runAtPoint then waits for the answer, and OK passes the typed text through field into
 * currentRate. Afterwards the texts are cleared, but the converted amounts can still be read.
 */
#include "accounts/TLMCurrencyExchangeHelper.h"

#include "ui_CurrencyExchangeHelper.h"

#include "foundation/numbers/QVNumeric.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/formatters/TLMNumberFormatter.h"
#include "widgets/text/ZARNRefusedFieldText.h"
#include "widgets/windows/QVPopUpRun.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

namespace {

// Takes the place of a code given as a null string; an empty string that is not null is kept as it
// is.
const QString noCurrencyCode = QStringLiteral("XQD");

QString tr(const char *text)
{
    return QCoreApplication::translate("TLMCurrencyExchangeHelper", text);
}

// The patterns go through tr and so can differ by translation. The separators come from the
// default locale when the helper is made; a later change of locale does not reach them.
std::shared_ptr<QVNumberFormatter> makeDefaultAmountFormatter()
{
    auto formatter = std::make_shared<TLMNumberFormatter>();
    formatter->setNumberStyle(QVNumberFormatter::DecimalStyle);
    formatter->setPositiveFormat(tr("$ #,##0.00"));
    formatter->setNegativeFormat(tr("-$ #,##0.00"));
    formatter->setZeroSymbol(tr("$ 0.00"));
    formatter->setDecimalSeparator(QLocale().decimalPoint());
    formatter->setGroupingSeparator(QLocale().groupSeparator());
    formatter->setDefaultObjectValue(0.0);
    return formatter;
}

std::shared_ptr<QVNumberFormatter> makeRateFormatter()
{
    auto formatter = std::make_shared<QVNumberFormatter>();
    formatter->setNumberStyle(QVNumberFormatter::DecimalStyle);
    formatter->setPositiveFormat(QStringLiteral("#,##0.00000"));
    formatter->setNegativeFormat(QStringLiteral("-#,##0.00000"));
    formatter->setZeroSymbol(QStringLiteral("0.00000"));
    formatter->setDecimalSeparator(QLocale().decimalPoint());
    formatter->setGroupingSeparator(QLocale().groupSeparator());
    // In mode 0 the rate is a divisor, so a typed rate must stay above zero; this bound equals the
    // smallest step five decimals can show.
    formatter->setMinimum(0.00001);
    return formatter;
}

TLMCurrencyExchangeHelper *sharedHelper = nullptr;

} // namespace

TLMCurrencyExchangeHelper *TLMCurrencyExchangeHelper::sharedCurrencyExchangeHelper()
{
    // The destructor resets sharedHelper, so a call after deletion makes a fresh helper instead of
    // returning a dangling pointer.
    if (!sharedHelper)
        sharedHelper = new TLMCurrencyExchangeHelper;
    return sharedHelper;
}

void TLMCurrencyExchangeHelper::install()
{
    TLMSetSharedCurrencyExchangeHelper(sharedCurrencyExchangeHelper());
}

TLMCurrencyExchangeHelper::TLMCurrencyExchangeHelper()
    : defaultAmountFormatter(makeDefaultAmountFormatter()), sourceFormatter(defaultAmountFormatter),
      targetFormatter(defaultAmountFormatter), rateFormatter(makeRateFormatter()), sourceCode(noCurrencyCode),
      targetCode(noCurrencyCode)
{
    view = new QWidget;
    Ui::CurrencyExchangeHelper form;
    form.setupUi(view);
    amountLabelField = form.amountLabelField;
    amountField = form.amountField;
    amountSuffixField = form.amountSuffixField;
    rateLabelField = form.rateLabelField;
    rateField = form.rateField;
    rateModePopUpButton = form.rateModePopUp;
    separatorBar = form.separatorBar;
    exchangedAmountLabelField = form.exchangedAmountLabelField;
    exchangedAmountField = form.exchangedAmountField;
    exchangedAmountSuffixField = form.exchangedAmountSuffixField;
    cancelButton = form.cancelButton;
    okButton = form.OKButton;
    for (int tag = 0; tag < 2; ++tag)
        rateModePopUpButton->setItemData(tag, tag);
    rateModePopUpButton->setCurrentIndex(rateModePopUpButton->findData(0));
    popUpRun = new QVPopUpRun(view, okButton);

    for (QPushButton *button : {cancelButton, okButton}) {
        // The rate field keeps the keyboard, so that a click takes the typed rate once, at OK.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, button] { this->button(button); });
    }
    connect(rateField, &QLineEdit::editingFinished, this, [this] { field(rateField); });
    // activated fires for the user's choice, not for setCurrentIndex, so setRateMode can move the
    // selection without coming back here.
    connect(rateModePopUpButton, &QComboBox::activated, this, &TLMCurrencyExchangeHelper::rateModePopUp);
}

TLMCurrencyExchangeHelper::~TLMCurrencyExchangeHelper()
{
    // Another helper may be registered by now, so the registration is dropped just when it still
    // points here; left in place, it would point to a dead object.
    if (TLMSharedCurrencyExchangeHelper() == this)
        TLMSetSharedCurrencyExchangeHelper(nullptr);
    if (sharedHelper == this)
        sharedHelper = nullptr;
    delete view;
}

void TLMCurrencyExchangeHelper::setAmountLabelString(const QString &text)
{
    amountLabelField->setText(text);
}

void TLMCurrencyExchangeHelper::setRateLabelString(const QString &text)
{
    rateLabelField->setText(text);
}

void TLMCurrencyExchangeHelper::setExchangedAmountLabelString(const QString &text)
{
    exchangedAmountLabelField->setText(text);
}

void TLMCurrencyExchangeHelper::setRateMode(int newMode)
{
    // An unchanged mode must not reach the inversion below, or the rate would flip while its
    // meaning stayed. This exit leaves rateField alone too, so after a run, which empties it, a
    // caller needs setRate as well.
    if (newMode == mode)
        return;
    mode = newMode;
    rateModePopUpButton->setCurrentIndex(rateModePopUpButton->findData(newMode));
    // The other quote of the same rate, so that the result stays as it was.
    setRate(1.0 / currentRate);
}

// Leaves the result text alone: field and rateModePopUp refresh it after their call, and
// setAmounts does so for a caller.
void TLMCurrencyExchangeHelper::setRate(double rate)
{
    // currentRate is a divisor in mode 0 and on a mode change, so it is kept positive: zero, a
    // negative value and NaN fail the comparison and give 1.0.
    currentRate = rate > 0 ? rate : 1.0;
    ZARNClearFieldRefusal(rateField);
    rateField->setText(rateFormatter->stringForObjectValue(rate));
}

void TLMCurrencyExchangeHelper::setAmounts(const QList<double> &amounts)
{
    amountList = amounts;
    showAmounts();
}

void TLMCurrencyExchangeHelper::setSourceCurrencyCode(const QString &code)
{
    sourceCode = code.isNull() ? noCurrencyCode : code;
}

void TLMCurrencyExchangeHelper::setTargetCurrencyCode(const QString &code)
{
    targetCode = code.isNull() ? noCurrencyCode : code;
}

void TLMCurrencyExchangeHelper::setSourceCurrencyFormatter(
    const std::shared_ptr<TLMAmountFormatter> &formatter)
{
    sourceFormatter = formatter ? std::shared_ptr<QVNumberFormatter>(formatter) : defaultAmountFormatter;
}

void TLMCurrencyExchangeHelper::setTargetCurrencyFormatter(
    const std::shared_ptr<TLMAmountFormatter> &formatter)
{
    targetFormatter = formatter ? std::shared_ptr<QVNumberFormatter>(formatter) : defaultAmountFormatter;
}

double TLMCurrencyExchangeHelper::amount() const
{
    double sum = 0;
    for (const double value : amountList)
        sum += value;
    return QVRoundToCents(sum);
}

double TLMCurrencyExchangeHelper::exchangedAmount() const
{
    // With an amount of 100.00, a rate of 1.25 in mode 0 gives 100 / 1.25 = 80.00, and the
    // matching 0.8 in mode 1 gives 100 * 0.8 = 80.00.
    return QVRoundToCents(mode == 1 ? amount() * currentRate : amount() / currentRate);
}

QList<double> TLMCurrencyExchangeHelper::exchangedAmounts() const
{
    QList<double> parts;
    double sum = 0;
    for (const double value : amountList) {
        const double part = QVRoundToCents(mode == 1 ? value * currentRate : value / currentRate);
        parts.append(part);
        sum += part;
    }
    // Parts rounded one by one can miss the rounded total, so the first takes the difference.
    // Three amounts of 10.00 at rate 3 in mode 0 give 3.33 each, together 9.99, against 30 / 3 =
    // 10.00; the first becomes 3.34. An empty list stays empty.
    if (!parts.isEmpty())
        parts.first() = QVRoundToCents(parts.first() + (exchangedAmount() - sum));
    return parts;
}

QString TLMCurrencyExchangeHelper::amountText(double value, const QVNumberFormatter &formatter) const
{
    return formatter.stringForObjectValue(value);
}

void TLMCurrencyExchangeHelper::showAmounts()
{
    amountField->setText(amountText(amount(), *sourceFormatter));
    exchangedAmountField->setText(amountText(exchangedAmount(), *targetFormatter));
}

void TLMCurrencyExchangeHelper::initLayout()
{
    QLabel *const labels[] = {amountLabelField, rateLabelField, exchangedAmountLabelField};
    int formerWidth = 0;
    int fittedWidth = 0;
    for (const QLabel *label : labels) {
        formerWidth = std::max(formerWidth, label->width());
        fittedWidth = std::max(fittedWidth, label->sizeHint().width());
    }
    const int left = amountLabelField->x();
    for (QLabel *label : labels)
        label->setGeometry(left, label->y(), fittedWidth, label->height());
    // If the widest label was 80 and the texts now need 100, change is 20: view and bar grow by
    // 20, and fields and buttons move right by 20. The labels then hold the fitted width, so a
    // further run with the same texts gives 0 and nothing drifts.
    const int change = fittedWidth - formerWidth;
    separatorBar->resize(separatorBar->width() + change, separatorBar->height());
    view->resize(view->width() + change, view->height());
    for (QWidget *moved : std::initializer_list<QWidget *>{
             amountField, amountSuffixField, rateField, rateModePopUpButton, exchangedAmountField,
             exchangedAmountSuffixField, cancelButton, okButton})
        moved->move(moved->x() + change, moved->y());

    amountSuffixField->setText(sourceCode);
    amountSuffixField->resize(amountSuffixField->sizeHint().width(), amountSuffixField->height());
    const QString per = tr("per");
    rateModePopUpButton->setItemText(rateModePopUpButton->findData(0),
                                     QStringLiteral("%1 %2 %3").arg(sourceCode, per, targetCode));
    rateModePopUpButton->setItemText(rateModePopUpButton->findData(1),
                                     QStringLiteral("%1 %2 %3").arg(targetCode, per, sourceCode));
    exchangedAmountSuffixField->setText(targetCode);
    exchangedAmountSuffixField->resize(exchangedAmountSuffixField->sizeHint().width(),
                                       exchangedAmountSuffixField->height());
}

int TLMCurrencyExchangeHelper::runAtPoint(const QPoint &screenPoint)
{
    initLayout();
    rateField->setFocus();
    const int result = popUpRun->runAtPoint(screenPoint);
    // The values are the next caller's to set.
    amountField->clear();
    rateField->clear();
    exchangedAmountField->clear();
    ZARNClearFieldRefusal(rateField);
    return result;
}

void TLMCurrencyExchangeHelper::button(QPushButton *sender)
{
    const int tag = sender->property("tag").toInt();
    // Leaving here keeps the pop-up running after a refused rate. The buttons take no focus, so a
    // click does not end the edit, and this call is what reads a rate still being typed.
    if (tag == 1 && !field(rateField))
        return;
    if (tag == 0 || tag == 1)
        popUpRun->stop(tag);
}

bool TLMCurrencyExchangeHelper::field(QLineEdit *sender)
{
    // editingFinished also comes when the field loses focus, so outside a run the text is ignored
    // rather than read or marked as refused.
    if (sender->property("tag").toInt() != 0 || !popUpRun->isRunning())
        return true;
    QVariant value;
    QString why;
    if (!rateFormatter->getObjectValue(&value, sender->text(), &why)) {
        ZARNRefuseFieldText(sender, why.isEmpty() ? tr("The rate is not a number.") : why);
        return false;
    }
    setRate(value.toDouble());
    exchangedAmountField->setText(amountText(exchangedAmount(), *targetFormatter));
    return true;
}

void TLMCurrencyExchangeHelper::rateModePopUp(int index)
{
    setRateMode(rateModePopUpButton->itemData(index).toInt());
    exchangedAmountField->setText(amountText(exchangedAmount(), *targetFormatter));
}
