/*
 * Fills a category from an account's history and runs the currency exchange helper for one amount
 * or for a list of split lines. Both helper runs follow the same path: labels, rate, amounts and
 * currencies are loaded into the helper, it is opened below the button, and its answers are copied
 * out once it has been accepted. The rate and its mode live in the edit dictionary, so the next
 * run starts from those last accepted. A run that returns 0 leaves the dictionary and the fields
 * as they were.
 */
#include "entries/TLMEntryTransferSupport.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMEntrySheetServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace TLMEntryTransferSupport {

void autofillCategory(TLMAccountsDocument *document, TLMAccountEntry *reference, const QLineEdit *toFromBox,
                      QLineEdit *categoryBox)
{
    // Text already in the category box is kept, so a category the user entered is not replaced.
    if (!document || !reference || !reference->account() ||
        !TLMPreferences::sharedPreferences()->autofillCategories() || toFromBox->text().isEmpty() ||
        !categoryBox->text().isEmpty())
        return;
    // The reference goes along with the text typed, and a null answer means there is no category
    // to offer. An identifier the document no longer knows leaves the box empty too.
    const QVUIID idee = reference->account()->lastCategoryForToFrom(toFromBox->text(), reference);
    if (QVUIIDIsNull(idee))
        return;
    if (const auto category = document->categoryWithIdee(idee))
        categoryBox->setText(category->fullName());
}

void runExchangeHelper(TLMCurrencyExchangeHelperInterface &helper, TLMEntryEditDictionary &dictionary,
                       const TLMAccount &own, const TLMAccount &target, double amount, QWidget *button,
                       QLineEdit *exchangedField, const TLMAmountFieldFormatter *exchangedFormatter)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("TLMEntrySheet", text); };
    const std::shared_ptr<TLMCurrency> source = own.currency();
    const std::shared_ptr<TLMCurrency> destination = target.currency();
    helper.setAmountLabelString(tr("%1:").arg(tr("Amount")));
    helper.setExchangedAmountLabelString(tr("%1:").arg(tr("Exchanged Amount")));
    helper.setRateMode(dictionary.currencyExchangeRateMode.value_or(1));
    // A rate kept in the dictionary wins. Otherwise the source's rate is divided by the
    // destination's: 1.2 over 0.8 gives 1.5. A missing currency or a destination rate of 0 or less
    // gives 1.0, which also avoids the division by zero.
    helper.setRate(dictionary.currencyExchangeRate.value_or(
        source && destination && destination->rate() > 0 ? source->rate() / destination->rate() : 1.0));
    helper.setAmounts({amount});
    helper.setSourceCurrencyCode(source ? source->code() : QString());
    helper.setSourceCurrencyFormatter(source ? source->formatter() : nullptr);
    helper.setTargetCurrencyCode(destination ? destination->code() : QString());
    helper.setTargetCurrencyFormatter(destination ? destination->formatter() : nullptr);
    // The button's lower left corner in screen coordinates, since a point inside the button means
    // nothing to another window.
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    if (helper.runAtPoint(corner) == 0)
        return;
    // Without a formatter the amount is written with two decimals, so 12.5 becomes 12.50.
    exchangedField->setText(exchangedFormatter
                                ? exchangedFormatter->stringForObjectValue(helper.exchangedAmount())
                                : QString::number(helper.exchangedAmount(), 'f', 2));
    dictionary.currencyExchangeRate = helper.rate();
    dictionary.currencyExchangeRateMode = helper.rateMode();
}

bool runSplitExchangeHelper(TLMCurrencyExchangeHelperInterface &helper, TLMEntryEditDictionary &dictionary,
                            const TLMAccount &own, const TLMAccount &target, QWidget *button)
{
    using namespace TLMSplitLineDictionaryKeys;
    const auto tr = [](const char *text) { return QCoreApplication::translate("TLMEntrySheet", text); };
    const std::shared_ptr<TLMCurrency> source = own.currency();
    const std::shared_ptr<TLMCurrency> destination = target.currency();
    helper.setAmountLabelString(tr("%1:").arg(tr("Split Total")));
    helper.setExchangedAmountLabelString(tr("%1:").arg(tr("Exchanged Total")));
    helper.setRateMode(dictionary.currencyExchangeRateMode.value_or(1));
    helper.setRate(dictionary.currencyExchangeRate.value_or(
        source && destination && destination->rate() > 0 ? source->rate() / destination->rate() : 1.0));
    QList<double> amounts;
    // One amount goes in for each line, in line order, so that the answers can be matched by
    // index. A line without an amount counts as 0 and keeps its place.
    for (const QVariantMap &line : std::as_const(dictionary.splitLineItems))
        amounts << line.value(amountKey).toDouble();
    helper.setAmounts(amounts);
    helper.setSourceCurrencyCode(source ? source->code() : QString());
    helper.setSourceCurrencyFormatter(source ? source->formatter() : nullptr);
    helper.setTargetCurrencyCode(destination ? destination->code() : QString());
    helper.setTargetCurrencyFormatter(destination ? destination->formatter() : nullptr);
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    if (helper.runAtPoint(corner) == 0)
        return false;
    const QList<double> exchanged = helper.exchangedAmounts();
    // The loop stops at the shorter list, so a short answer leaves the remaining lines with the
    // exchanged amounts they had.
    for (int index = 0; index < dictionary.splitLineItems.size() && index < exchanged.size(); ++index)
        dictionary.splitLineItems[index].insert(exchangedAmountKey, exchanged[index]);
    dictionary.currencyExchangeRate = helper.rate();
    dictionary.currencyExchangeRateMode = helper.rateMode();
    return true;
}

} // namespace TLMEntryTransferSupport
