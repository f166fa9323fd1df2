// The to/from of the multiple-change sheet: as on the entry sheets, the label pop-up chooses
// between a payee typed into the box and another account of the document, whose view takes the
// box's place and, between two currencies, shows the exchanged amount with its helper. Here the
// label's layout follows a moment after the choice, the whole group is enabled only while its
// Change box is on, and the payee fills the category only while the category is being changed.
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMEntryTransferSupport.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/windows/TLMResizeKeepingSubviews.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/speech/ZARNSpeakingTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TLMAccount *TLMMultipleChangeSheet::ownAccount() const
{
    // All Accounts shows no account of its own; the entries' account stands in.
    if (account)
        return account;
    return state.editEntries.isEmpty() ? nullptr : state.editEntries.first()->account();
}

bool TLMMultipleChangeSheet::exchangedRowShown() const
{
    return toFromLabelButton->selectedTag() != 0 && !accountView->isHidden() && !exchangedField->isHidden();
}

TLMAccount *TLMMultipleChangeSheet::selectedTransferAccount() const
{
    return accountsButton->currentIndex() >= 1
               ? static_cast<TLMAccount *>(accountsButton->currentData().value<void *>())
               : nullptr;
}

void TLMMultipleChangeSheet::ToFromLabel_Button(int tag)
{
    if (!state.editEntryDictionary)
        return;
    TLMEntryEditDictionary &dictionary = *state.editEntryDictionary;
    toFromLabelButton->selectItemWithTag(tag ? 1 : 0);
    dictionary.linked = tag != 0;
    if (tag != 0 && !dictionary.linkedAccount) {
        // The first other account by name; the account's last transfer account is not asked.
        TLMAccount *chosen = nullptr;
        if (TLMAccountsDocument *document = services.multipleChangeSheetDocument())
            for (const auto &each : document->accounts_All())
                if (each.get() != ownAccount() &&
                    (!chosen ||
                     QVLocalizedStandardCompare::localizedStandardCompare(each->name(), chosen->name()) < 0))
                    chosen = each.get();
        dictionary.linkedAccount = chosen;
    }
    QTimer::singleShot(labelSyncDelayMilliseconds, this, [this] { ToFrom_SyncInterface(); });
}

void TLMMultipleChangeSheet::ToFromAccount_Accounts_Button()
{
    if (!state.editEntryDictionary)
        return;
    if (TLMAccount *chosen = selectedTransferAccount())
        state.editEntryDictionary->linkedAccount = chosen;
    ToFrom_SyncInterface();
}

void TLMMultipleChangeSheet::ToFrom_Box()
{
    // The category is filled only while it is to be changed.
    if (categoryChange->state() != QVEnableControlsButton::onState)
        return;
    TLMEntryTransferSupport::autofillCategory(
        services.multipleChangeSheetDocument(),
        state.editEntries.isEmpty() ? nullptr : state.editEntries.first(), toFromBox, categoryBox);
}

void TLMMultipleChangeSheet::ToFromAccount_ExchangeHelper_Button()
{
    TLMCurrencyExchangeHelperInterface *helper = TLMSharedCurrencyExchangeHelper();
    TLMAccount *target = state.editEntryDictionary ? state.editEntryDictionary->linkedAccount : nullptr;
    TLMAccountEntry *reference = state.editEntries.isEmpty() ? nullptr : state.editEntries.first();
    TLMAccount *own = reference ? reference->account() : nullptr;
    if (!helper || !target || !own)
        return;
    TLMEntryTransferSupport::runExchangeHelper(*helper, *state.editEntryDictionary, *own, *target,
                                               readAmount(amountField, amountFormatter.get()).value_or(0),
                                               exchangeHelperButton, exchangedField,
                                               exchangedFormatter.get());
}

void TLMMultipleChangeSheet::ToFrom_SyncInterface()
{
    TLMAccountsDocument *document = services.multipleChangeSheetDocument();
    const bool changing = toFromChange->state() == QVEnableControlsButton::onState;
    // The plain label while there is no other account to choose.
    const bool chooses = document && document->accounts_All().size() >= 2;
    toFromLabelButton->setVisible(chooses);
    toFromLabelField->setVisible(!chooses);
    // Off with its change box, and drawn off.
    toFromLabelButton->setEnabled(changing);
    toFromLabelButton->setButtonEnabled(changing);
    toFromLabelField->setEnabled(changing);

    const bool linked = state.editEntryDictionary && state.editEntryDictionary->linked;
    TLMAccount *target = linked ? state.editEntryDictionary->linkedAccount : nullptr;
    if (linked && target) {
        toFromLabelButton->selectItemWithTag(1);
        TLMAccount *own = ownAccount();
        const bool differ = !own || target->currency() != own->currency();
        const int height = differ ? twoCurrencyHeight : oneCurrencyHeight;
        exchangedField->setVisible(differ);
        exchangedLabel->setVisible(differ);
        exchangeHelperButton->setVisible(differ);
        if (differ) {
            const std::shared_ptr<TLMCurrency> currency = target->currency();
            exchangedFormatter =
                currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
            amountEditor->setFormatterForField(exchangedField, exchangedFormatter.get());
            exchangedLabel->setText(currency ? currency->code() : QString());
        }
        if (!accountView->isHidden()) {
            TLMResizeViewKeepingSubviews(accountView, multipleView, QSizeF(accountView->width(), height));
        } else {
            accountView->resize(accountView->width(), height);
            TLMResizeWindowKeepingSubviews(toFromBox, accountView, multipleView, accountsButton,
                                           exchangedField, toFromLabelButton, descriptionChange);
            accountView->move(accountView->x() - 3, accountView->y());
        }
        for (int index = 1; index < accountsButton->count(); ++index) {
            if (accountsButton->itemData(index).value<void *>() == target) {
                accountsButton->setCurrentIndex(index);
                break;
            }
        }
    } else {
        toFromLabelButton->selectItemWithTag(0);
        if (!accountView->isHidden()) {
            TLMResizeWindowKeepingSubviews(accountView, toFromBox, multipleView, toFromBox, toFromBox,
                                           toFromLabelButton, descriptionChange);
            toFromBox->move(toFromBox->x() + 3, toFromBox->y());
        }
    }
    // The group follows its Change box wherever its controls now are.
    Change_Button(toFromChange);
    update();
}
