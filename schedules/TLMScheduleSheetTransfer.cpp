// The payee or transfer account of the schedule sheets. The label pop-up chooses between a payee
// typed into the payee box and another account of the document; the account view, which takes the
// payee box's place, holds the account pop-up and, between two currencies, the amount in the other
// account's currency. The transfer mark and the other account change on the edited copy at once;
// the rest reaches it only through OK.
#include "schedules/TLMScheduleSheet.h"

#include "entries/TLMEntryFieldServices.h"
#include "entries/TLMEntryTransferServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The pop-up's items carry bare account pointers stored as void pointers, so this cast has to
// match what populateTransfer puts in. They own nothing and are good only while the document keeps
// those accounts. An index outside the list, such as -1, gives null.
TLMAccount *accountOf(const QVPopUpButton *button, int index)
{
    return static_cast<TLMAccount *>(button->itemData(index).value<void *>());
}

} // namespace

// Builds both faces of the payee row; From_SyncInterface later decides which is shown. One set of
// methods, named From, serves both kinds of sheet, and only labels and object names differ between
// debit and deposit.
void TLMScheduleSheet::buildTransferControls(QWidget *view, QGridLayout *grid, int row)
{
    payeeLabelButton = new QVPopUpButton(view);
    payeeLabelButton->setObjectName(name(isDebit() ? "ToLabel_Button" : "FromLabel_Button"));
    payeeLabelButton->setAccessibleName(tr("Payee or Transfer"));
    // The item data, 0 for a payee and 1 for a transfer, is the tag FromLabel_Button receives, so
    // the order of the items can change without harm.
    payeeLabelButton->addItem(isDebit() ? tr("To:") : tr("From:"), 0);
    payeeLabelButton->addItem(tr("Transfer:"), 1);
    grid->addWidget(payeeLabelButton, row, 0, Qt::AlignRight);
    payeeLabelButton->hide();

    accountView = new QWidget(view);
    accountView->setObjectName(name(isDebit() ? "ToAccount_View" : "FromAccount_View"));
    auto *line = new QHBoxLayout(accountView);
    line->setContentsMargins(0, 0, 0, 0);
    accountsButton = new QVPopUpButton(accountView);
    accountsButton->setObjectName(
        name(isDebit() ? "ToAccount_Accounts_Button" : "FromAccount_Accounts_Button"));
    accountsButton->setAccessibleName(tr("Transfer Account"));
    exchangedField = new QLineEdit(accountView);
    exchangedField->setObjectName(
        name(isDebit() ? "ToAccount_Exchanged_Field" : "FromAccount_Exchanged_Field"));
    exchangedField->setAccessibleName(tr("Exchanged Amount"));
    exchangedLabel = new QLabel(accountView);
    exchangedLabel->setObjectName(
        name(isDebit() ? "ToAccount_Exchanged_Label_Field" : "FromAccount_Exchanged_Label_Field"));
    exchangeHelperButton = new QPushButton(tr("Exchange…"), accountView);
    exchangeHelperButton->setObjectName(
        name(isDebit() ? "ToAccount_ExchangeHelper_Button" : "FromAccount_ExchangeHelper_Button"));
    exchangeHelperButton->setAccessibleName(tr("Currency Exchange Helper"));
    line->addWidget(accountsButton, 1);
    line->addWidget(exchangedField);
    line->addWidget(exchangedLabel);
    line->addWidget(exchangeHelperButton);
    grid->addWidget(accountView, row, 1, 1, 2);
    accountView->hide();

    // Qt sends activated only for a choice made by the user. The index changes made in the sync
    // methods therefore do not call back into these handlers.
    connect(payeeLabelButton, &QComboBox::activated, this,
            [this](int index) { FromLabel_Button(payeeLabelButton->itemData(index).toInt()); });
    connect(accountsButton, &QComboBox::activated, this, [this](int) { FromAccount_Accounts_Button(); });
    connect(exchangeHelperButton, &QPushButton::clicked, this,
            [this] { FromAccount_ExchangeHelper_Button(); });
}

// Finds the linked account by its identifier and does not look at the transfer mark, so it can
// return an account while the schedule has a payee. Callers that care test isLinked too. The
// pointer is not owned by the caller.
TLMAccount *TLMScheduleSheet::transferAccount() const
{
    TLMAccountSchedule *edited = schedule();
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    if (!edited || !document || QVUIIDIsNull(edited->linkedAccount()))
        return nullptr;
    return document->accountWithIdee(edited->linkedAccount()).get();
}

// Fills the pop-up and the exchanged amount from the schedule. The pop-up has to be filled before
// the last step, because both branches pick an account from its items.
void TLMScheduleSheet::populateTransfer(TLMAccountSchedule &edited)
{
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    TLMAccount *own = edited.account();
    // The other accounts, by name.
    QList<TLMAccount *> others;
    if (document)
        for (const auto &account : document->accounts_All())
            if (account.get() != own)
                others.append(account.get());
    std::sort(others.begin(), others.end(), [](const TLMAccount *a, const TLMAccount *b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    accountsButton->clear();
    for (TLMAccount *account : std::as_const(others))
        accountsButton->addItem(account->name(), QVariant::fromValue<void *>(account));

    TLMAccount *other = transferAccount();
    const std::shared_ptr<TLMCurrency> currency = other ? other->currency() : nullptr;
    exchangedFormatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
    // The editor gets a bare pointer, so it must be told again each time exchangedFormatter is
    // replaced, here and in From_SyncInterface.
    amountEditor->setFormatterForField(exchangedField, exchangedFormatter.get());
    // A debit stores its amounts negative and shows them positive: -40 appears as 40, and
    // saveTransfer turns the sign back.
    const double shown = (isDebit() ? -1.0 : 1.0) * edited.linkedExchangedAmount();
    exchangedField->setText(exchangedFormatter ? exchangedFormatter->stringForObjectValue(shown)
                                               : QString::number(shown, 'f', 2));
    // A new transfer takes its account as the switch would.
    if (edited.isLinked() && !other)
        FromLabel_Button(1);
    else
        From_SyncInterface();
}

// Switches the schedule between payee and transfer, where any tag but 0 means transfer. The mark
// and the account are set on the schedule first, because the two sync calls at the end read them
// from there.
void TLMScheduleSheet::FromLabel_Button(int tag)
{
    TLMAccountSchedule *edited = schedule();
    if (!edited)
        return;
    payeeLabelButton->setCurrentIndex(std::max(0, payeeLabelButton->findData(tag ? 1 : 0)));
    // Back to a payee the other account stays, so that a transfer again offers it.
    edited->setEntryFlag(TLMAccountEntry::LinkedFlag, tag != 0);
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    TLMAccount *own = edited->account();
    // An account is chosen only if none is linked yet, so switching back and forth keeps the
    // user's choice. The account's last used partner comes first, then the first item of the
    // pop-up; with neither, the transfer stays without an account.
    if (tag != 0 && QVUIIDIsNull(edited->linkedAccount()) && document && own) {
        const QVUIID last = isDebit() ? own->lastFromAccount() : own->lastToAccount();
        const std::shared_ptr<TLMAccount> lastAccount =
            QVUIIDIsNull(last) ? nullptr : document->accountWithIdee(last);
        // The schedule's own account is refused as a partner, since a transfer needs two different
        // ones.
        TLMAccount *chosen = lastAccount.get() != own ? lastAccount.get() : nullptr;
        if (!chosen && accountsButton->count() > 0)
            chosen = accountOf(accountsButton, 0);
        if (chosen)
            edited->setLinkedAccount(chosen->idee());
    }
    Split_SyncUI();
    From_SyncInterface();
}

// Stores the chosen account before the sync calls, which look it up again through transferAccount.
// With no current item nothing is stored, and the controls just return to what the schedule says.
void TLMScheduleSheet::FromAccount_Accounts_Button()
{
    TLMAccountSchedule *edited = schedule();
    if (TLMAccount *account = accountOf(accountsButton, accountsButton->currentIndex()); edited && account)
        edited->setLinkedAccount(account->idee());
    From_SyncInterface();
    Split_SyncUI();
}

// Makes the payee row follow the schedule, never the other way round: it reads the mark and the
// linked account and sets which controls show, the pop-ups' choices and the exchanged column of
// the split table.
void TLMScheduleSheet::From_SyncInterface()
{
    TLMAccountSchedule *edited = schedule();
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    if (!edited)
        return;
    // A transfer needs a second account. With fewer than two the pop-up gives way to a plain
    // label, and the row shows the payee even if the schedule is marked as a transfer.
    const bool chooses = document && document->accounts_All().size() >= 2;
    payeeLabelButton->setVisible(chooses);
    payeeLabelButton->setEnabled(chooses);
    payeeLabel->setVisible(!chooses);

    TLMAccount *own = edited->account();
    TLMAccount *other = transferAccount();
    const bool transfer = chooses && edited->isLinked();
    payeeLabelButton->setCurrentIndex(std::max(0, payeeLabelButton->findData(transfer ? 1 : 0)));
    payeeBox->setVisible(!transfer);
    accountView->setVisible(transfer);
    const bool differ = transfer && other && own && other->currency() != own->currency();
    exchangedField->setVisible(differ);
    exchangedLabel->setVisible(differ);
    exchangeHelperButton->setVisible(differ);
    if (differ) {
        const std::shared_ptr<TLMCurrency> currency = other->currency();
        // The linked account may have changed to one in a third currency, so the formatter is made
        // anew at each call.
        exchangedFormatter =
            currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
        amountEditor->setFormatterForField(exchangedField, exchangedFormatter.get());
        exchangedLabel->setText(currency ? currency->code() : QString());
    }
    for (int index = 0; index < accountsButton->count(); ++index)
        if (accountOf(accountsButton, index) == other)
            accountsButton->setCurrentIndex(index);
    // With no linked account the pop-up shows no choice, and saveTransfer takes the index of -1 to
    // mean that there is no transfer.
    if (!other)
        accountsButton->setCurrentIndex(-1);
    // The split lines take amounts in the other currency only between two currencies.
    if (differ)
        TLMEntryTransferSupport::restoreSplitExchangedColumn(splitTable, splitView);
    else
        TLMEntryTransferSupport::removeSplitExchangedColumn(splitTable, splitView);
}

// Writes the payee row's state to the schedule. The amount passed in is used as it is, sign
// included, while the typed exchanged amount is positive and gets its sign here.
void TLMScheduleSheet::saveTransfer(TLMAccountSchedule &edited, double amount)
{
    TLMAccount *other = accountsButton->currentIndex() >= 0
                            ? accountOf(accountsButton, accountsButton->currentIndex())
                            : nullptr;
    // isHidden tells only whether the pop-up itself was hidden. A visibility test would also fail
    // when a parent, such as the page around it, is not on screen, and the transfer would be
    // dropped.
    const bool transfer =
        !payeeLabelButton->isHidden() && payeeLabelButton->currentData().toInt() != 0 && other;
    edited.setEntryFlag(TLMAccountEntry::LinkedFlag, transfer);
    if (!transfer) {
        // Without a transfer the exchanged amount simply repeats the amount. The linked account is
        // left as it was.
        edited.setLinkedExchangedAmount(amount);
        return;
    }
    TLMAccount *own = edited.account();
    // If the schedule has no account there is nothing to convert from, so the amount is carried
    // over unchanged.
    const bool sameCurrency = !own || own->currency() == other->currency();
    double exchanged = amount;
    if (!sameCurrency) {
        const std::optional<double> typed =
            TLMEntryFieldReading::readAmount(exchangedField, exchangedFormatter.get());
        // In a debit a typed 40 is stored as -40; text that cannot be read is stored as 0.
        exchanged = (isDebit() ? -1.0 : 1.0) * typed.value_or(0);
    }
    edited.setLinkedExchangedAmount(exchanged);
    edited.setLinkedAccount(other->idee());
    // The other account's name takes the payee's place, so a transfer can be shown by name like
    // any other schedule.
    edited.setToFrom(other->name());
}
