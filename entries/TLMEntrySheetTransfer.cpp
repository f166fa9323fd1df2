// The payee or transfer account of the entry sheets: the label pop-up chooses between a payee typed
// into the payee box and another account of the document; the transfer-account view, which takes
// the payee box's place, holds the account pop-up and, between two currencies, the exchanged
// amount with its helper. The controls follow the working dictionary whenever the sync runs.
#include "entries/TLMEntrySheet.h"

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
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/windows/TLMResizeKeepingSubviews.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The pointer is not owned here: nothing in these functions deletes it, and it stays null until a
// helper is registered, so the callers test it before use.
TLMCurrencyExchangeHelperInterface *sharedHelper = nullptr;

} // namespace

TLMCurrencyExchangeHelperInterface *TLMSharedCurrencyExchangeHelper()
{
    return sharedHelper;
}

// Replaces the pointer and leaves the earlier helper alone. Whoever registers a helper keeps it
// alive while it is set and passes null before destroying it.
void TLMSetSharedCurrencyExchangeHelper(TLMCurrencyExchangeHelperInterface *helper)
{
    sharedHelper = helper;
}

void TLMEntrySheet::connectTransferControls()
{
    connect(accountsButton, &QComboBox::activated, this, [this](int) { Account_Accounts_Button_Action(); });
    connect(exchangeHelperButton, &QPushButton::clicked, this,
            [this] { Account_ExchangeHelper_Button_Action(); });
    // Leaving the payee box runs Payee_Box_Action by how it was left (TLMEntrySheetCompletion.cpp).
}

// Gives the chosen account even while the dictionary's linked flag is off, because
// FromLabel_Button clears the flag and not the account. Code that needs to know whether the entry
// is a transfer has to test linked as well.
TLMAccount *TLMEntrySheet::transferAccount() const
{
    return state.editEntryDictionary ? state.editEntryDictionary->linkedAccount : nullptr;
}

// False also without a dictionary or a linked entry, so a transfer that has no other half yet is
// not locked.
bool TLMEntrySheet::linkedEntryReconciled() const
{
    return state.editEntryDictionary && state.editEntryDictionary->linkedEntry &&
           state.editEntryDictionary->linkedEntry->reconciled();
}

// A nonzero tag means a transfer. Going back to the payee keeps linkedAccount, so a second switch
// to the transfer finds the earlier choice and skips the search for a default. The dictionary is
// changed first because From_SyncInterface lays the controls out from it.
void TLMEntrySheet::FromLabel_Button(int tag)
{
    if (!state.editEntryDictionary)
        return;
    TLMEntryEditDictionary &dictionary = *state.editEntryDictionary;
    payeeLabelButton->selectItemWithTag(tag ? 1 : 0);
    dictionary.linked = tag != 0;
    if (tag != 0 && !dictionary.linkedAccount) {
        TLMAccountsDocument *document = services.entrySheetDocument();
        TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
        if (document && own) {
            // The account's last transfer source (target), unless it is gone or the entry's own;
            // else the first other account by name.
            const QVUIID last = isDebit() ? own->lastToAccount() : own->lastFromAccount();
            const std::shared_ptr<TLMAccount> lastAccount =
                QVUIIDIsNull(last) ? nullptr : document->accountWithIdee(last);
            // A last account that is gone and one that is the entry's own both end as null here,
            // which starts the search by name below.
            TLMAccount *chosen = lastAccount.get() != own ? lastAccount.get() : nullptr;
            if (!chosen) {
                for (const auto &account : document->accounts_All()) {
                    if (account.get() == own)
                        continue;
                    // One pass keeps the first name in the locale's order: with Visa, Cash and
                    // Savings listed so, Visa is taken, Cash replaces it and Savings does not. On
                    // equal names the earlier account stays.
                    if (!chosen || QVLocalizedStandardCompare::localizedStandardCompare(account->name(),
                                                                                        chosen->name()) < 0)
                        chosen = account.get();
                }
            }
            // This is a raw pointer without ownership, so it is good only while the document keeps
            // the account. It stays null when the entry's own account is the only one.
            dictionary.linkedAccount = chosen;
        }
    }
    Split_SyncUI();
    From_SyncInterface();
}

void TLMEntrySheet::Account_Accounts_Button_Action()
{
    if (!state.editEntryDictionary)
        return;
    // An item without an account pointer reads as null and leaves the choice alone; in a transfer
    // the sync below then selects the stored account's item again.
    if (auto *account = static_cast<TLMAccount *>(accountsButton->currentData().value<void *>()))
        state.editEntryDictionary->linkedAccount = account;
    From_SyncInterface();
    Split_SyncUI();
}

// The edited entry is the reference, so the category comes from its account's history.
void TLMEntrySheet::Payee_Box_Action()
{
    TLMEntryTransferSupport::autofillCategory(services.entrySheetDocument(), state.editEntry, payeeBox,
                                              categoryBox);
}

// The checks come first because the helper, the dictionary and both accounts are passed on by
// reference. An amount that can't be read goes in as 0.
void TLMEntrySheet::Account_ExchangeHelper_Button_Action()
{
    TLMCurrencyExchangeHelperInterface *helper = TLMSharedCurrencyExchangeHelper();
    TLMAccount *target = transferAccount();
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    if (!helper || !target || !own || !state.editEntryDictionary)
        return;
    TLMEntryTransferSupport::runExchangeHelper(*helper, *state.editEntryDictionary, *own, *target,
                                               readAmount(amountField, amountFormatter.get()).value_or(0),
                                               exchangeHelperButton, exchangedField,
                                               exchangedFormatter.get());
}

// Reads its choices from the dictionary and the accounts, so it can run again after each change.
// The steps depend on their order: the window is freed, the views are swapped or resized, and only
// then is the size fixed again.
void TLMEntrySheet::From_SyncInterface()
{
    TLMAccountsDocument *document = services.entrySheetDocument();
    TLMAccount *own = state.editEntry ? state.editEntry->account() : nullptr;
    // 1: the plain label while there is no other account to choose.
    const bool chooses = document && document->accounts_All().size() >= 2;
    payeeLabelButton->setVisible(chooses);
    payeeLabelButton->setButtonEnabled(chooses);
    payeeLabelField->setVisible(!chooses);

    // The sheet's size is fixed on the main tab; it is freed while the controls move.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const bool linked = state.editEntryDictionary && state.editEntryDictionary->linked;
    TLMAccount *target = transferAccount();
    // Currencies are compared as objects, not by code. A missing target or own account counts as
    // no difference, which leaves the exchanged amount hidden.
    const bool differ = linked && target && own && target->currency() != own->currency();
    if (linked) {
        const bool locked = linkedEntryReconciled();
        const QString lockedTip = locked ? (isDebit() ? tr("This Transfer Entry's linked Entry is reconciled "
                                                           "so the To Account can't be changed.")
                                                      : tr("This Transfer Entry's linked Entry is reconciled "
                                                           "so its From Account can't be changed."))
                                         : QString();
        payeeLabelButton->selectItemWithTag(1);
        // A reconciled other half locks both the switch to a payee and the account pop-up, since
        // either would change the entry it is linked to.
        payeeLabelButton->setButtonEnabled(chooses && !locked);
        payeeLabelButton->setToolTip(lockedTip);
        const int height = differ ? twoCurrencyHeight : oneCurrencyHeight;
        // isHidden tells the view's own hidden flag, so it shows which of the two views is in
        // place even while the window is not on screen. A view already in place gets only its new
        // height; swapping it in again would shift it 3 more to the left.
        const bool placed = !accountView->isHidden();
        if (differ) {
            const bool storedSplit = state.editEntry && !state.editEntry->splitLineItems().isEmpty();
            exchangedField->show();
            exchangedLabel->show();
            exchangeHelperButton->show();
            exchangedField->setEnabled(!storedSplit && !locked);
            // Without a helper the exchanged amount is typed by hand.
            exchangeHelperButton->setEnabled(!storedSplit && !locked && TLMSharedCurrencyExchangeHelper());
            const std::shared_ptr<TLMCurrency> currency = target->currency();
            // The assignment destroys the former formatter, so the editor has to be given the new
            // pointer straight after it. A target without a currency leaves the formatter null and
            // the label empty.
            exchangedFormatter =
                currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
            amountEditor->setFormatterForField(exchangedField, exchangedFormatter.get());
            exchangedLabel->setText(currency ? currency->code() : QString());
        } else {
            exchangedField->hide();
            exchangedLabel->hide();
            exchangeHelperButton->hide();
        }
        if (placed) {
            TLMResizeViewKeepingSubviews(accountView, mainView, QSizeF(accountView->width(), height));
        } else {
            accountView->resize(accountView->width(), height);
            TLMResizeWindowKeepingSubviews(payeeBox, accountView, mainView, accountsButton,
                                           exchangeHelperButton, payeeLabelButton, descriptionBox);
            accountView->move(accountView->x() - 3, accountView->y());
        }
        // Starts at 1 because item 0 is not an account. If no item holds the target, the selection
        // stays as it was.
        for (int index = 1; index < accountsButton->count(); ++index) {
            if (accountsButton->itemData(index).value<void *>() == target) {
                accountsButton->setCurrentIndex(index);
                break;
            }
        }
        accountsButton->setEnabled(!locked);
        accountsButton->setToolTip(lockedTip);
    } else {
        payeeLabelButton->selectItemWithTag(0);
        payeeLabelButton->setToolTip(QString());
        if (!accountView->isHidden()) {
            TLMResizeWindowKeepingSubviews(accountView, payeeBox, mainView, payeeBox, payeeBox,
                                           payeeLabelButton, descriptionBox);
            // Balances the move by 3 to the left made when the account view came in, so switching
            // back and forth doesn't make the controls drift.
            payeeBox->move(payeeBox->x() + 3, payeeBox->y());
        }
    }
    // 4: the main tab's size is fixed again.
    if (selectedTab() == mainTab)
        setFixedSize(size());
    // 5: the split table's exchanged column shows only between two currencies.
    if (differ)
        entrySheetRestoreSplitExchangedColumn(splitTable, splitView);
    else
        entrySheetRemoveSplitExchangedColumn(splitTable, splitView);
}
