// The figure under each register: its pop-up chooses which figure (a TLMBalanceMode), the field
// shows it in the currency of the account (the document's for All Accounts), and the scoop behind
// the field takes the debits colour below zero and the deposits colour otherwise. The two sums of
// entries that other parts of the window use, the total of the shown entries and of the selected
// ones, are worked out here too.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/numbers/QVNumeric.h"
#include "mainwindow/accountactions/TLMBalanceMode.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/filters/TLMFilter.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/text/ZARNFigureFit.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMenu>

#include <algorithm>

namespace {

// Turns the mode picked in a pop-up into a sum and shows it under the register. A choice stores
// its mode, one for the account view and another for All Accounts, and then updates the field,
// which asks the matching figure method, rounds the result and hands it to showBalanceFigure. Most
// modes are answered by the account or the document, but the search and selection totals add up
// entries through totalOfEntries, which takes filter, smart folder and currency from the register
// that is current at that moment.
struct BalanceItem
{
    // Becomes the action's tag, from which the choice is read back.
    TLMBalanceMode mode;
    // Marked for translation here and translated in populate; the context named in the marks must
    // stay the class whose tr() is called there.
    const char *title;
};

// The pop-up's items in the order they are listed; All Accounts has no running balance.
constexpr BalanceItem balanceItems[] = {
    {TLMBalanceModeBalance, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Balance")},
    {TLMBalanceModeTodaysBalance, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Today's Balance")},
    {TLMBalanceModeSearchTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Search Total")},
    {TLMBalanceModeSelectionTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Selection Total")},
    {TLMBalanceModeRunningBalance, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Running Balance")},
    {TLMBalanceModeResolvedTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Resolved Total")},
    {TLMBalanceModeUnresolvedTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Unresolved Total")},
    {TLMBalanceModeDepositsTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Deposits Total")},
    {TLMBalanceModeDebitsTotal, QT_TRANSLATE_NOOP("TLMAccountsDocumentController", "Debits Total")},
};

// Empties the pop-up and adds the items, each a checkable action carrying its mode as tag (and
// data) that calls `chosen` with itself.
template <typename Chosen>
void populate(ZARNChiseledTextPopUpButton *popUp, bool runningBalance, QObject *receiver, Chosen chosen)
{
    if (!popUp)
        return;
    popUp->removeAllItems();
    for (const BalanceItem &row : balanceItems) {
        // Leaving this item out moves the later ones up: Resolved Total is at index 5 for an
        // account and at 4 for All Accounts. That is why the choice handlers look the index up in
        // the menu and do not take it from this table.
        if (!runningBalance && row.mode == TLMBalanceModeRunningBalance)
            continue;
        // The menu is the action's parent and deletes it if nothing else has done so before.
        auto *item = new QAction(TLMAccountsDocumentController::tr(row.title), popUp->menu());
        item->setCheckable(true);
        ZARNNSMenuAdditions::setTag(item, row.mode);
        item->setData(int(row.mode));
        // The captured pointer cannot outlive its action, because Qt drops the connection when the
        // action is deleted.
        QObject::connect(item, &QAction::triggered, receiver, [item, chosen] { chosen(item); });
        popUp->addItem(item);
    }
}

// The amounts a split entry's lines add: those the smart folder and then the filter let through.
// A missing smart folder or filter lets every line through.
double splitLinesTotal(const TLMAccountEntry &entry, const TLMFilter *smartFolder, const TLMFilter *filter,
                       const TLMCurrency *from, const TLMCurrency *to)
{
    // The list is narrowed in turn, so the filter sees only what the smart folder left. For an
    // entry of 50 with lines of 30 and 20, of which only the first passes, the result is 30.
    TLMAccountEntry::SplitLineItems lines = entry.splitLineItems();
    if (smartFolder)
        lines = smartFolder->filterSplitLineItems(lines);
    if (filter)
        lines = filter->filterSplitLineItems(lines);
    double total = 0;
    // Amounts are converted only if both currencies are given; otherwise they are added as they
    // stand. The sum is not rounded here, as totalOfEntries rounds once at the end.
    for (const auto &line : std::as_const(lines))
        total += from && to ? from->convertAmount(line->amount(), *to) : line->amount();
    return total;
}

} // namespace

void TLMAccountsDocumentController::AccountBalance_PopUp_Populate()
{
    populate(accountBalance_PopUp, true, this, [this](QAction *item) { AccountBalance_PopUp(item); });
}

void TLMAccountsDocumentController::AccountBalance_PopUp(QAction *item)
{
    if (!item)
        return;
    // The mode is taken from the tag unchecked; one that accountBalanceFigure does not know gives
    // 0.
    accountBalanceMode_ = int32_t(ZARNNSMenuAdditions::tag(item));
    if (accountBalance_PopUp)
        accountBalance_PopUp->selectItemAtIndex(accountBalance_PopUp->menu()->actions().indexOf(item));
    // Must follow the new mode, which it reads.
    AccountBalance_Field_Update();
}

void TLMAccountsDocumentController::allAccounts_AccountBalance_PopUp_Populate()
{
    populate(allAccounts_AccountBalance_PopUp, false, this,
             [this](QAction *item) { allAccounts_AccountBalance_PopUpItem(item); });
}

// Works as AccountBalance_PopUp does but keeps its mode in a member of its own, so a choice made
// here leaves the account view's figure as it was.
void TLMAccountsDocumentController::allAccounts_AccountBalance_PopUpItem(QAction *item)
{
    if (!item)
        return;
    allAccounts_AccountBalanceMode = int32_t(ZARNNSMenuAdditions::tag(item));
    if (allAccounts_AccountBalance_PopUp)
        allAccounts_AccountBalance_PopUp->selectItemAtIndex(
            allAccounts_AccountBalance_PopUp->menu()->actions().indexOf(item));
    allAccounts_AccountBalance_Field_Update();
}

// With no account chosen, the field shows zero in the document's currency. The figure is rounded
// before it is passed on, so its colour and its text come from the same value.
void TLMAccountsDocumentController::AccountBalance_Field_Update()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !accountBalance_Field)
        return;
    if (currentAccount_)
        showBalanceFigure(QVRoundToCents(accountBalanceFigure(accountBalanceMode_)),
                          currentAccount_->currency(), accountBalance_Field, accountBalance_Scoop);
    else
        showBalanceFigure(0, document->currency(), accountBalance_Field, accountBalance_Scoop);
}

void TLMAccountsDocumentController::allAccounts_AccountBalance_Field_Update()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !allAccounts_AccountBalance_Field)
        return;
    showBalanceFigure(QVRoundToCents(allAccountsBalanceFigure(allAccounts_AccountBalanceMode)),
                      document->currency(), allAccounts_AccountBalance_Field,
                      allAccounts_AccountBalance_Scoop);
}

// Gives the unrounded figure of the current account for a mode. Without an account, or for a mode
// not listed, it is 0.
double TLMAccountsDocumentController::accountBalanceFigure(int32_t mode)
{
    TLMAccount *account = currentAccount_;
    if (!account)
        return 0;
    switch (mode) {
    case TLMBalanceModeBalance:
        return account->balance();
    case TLMBalanceModeTodaysBalance:
        return account->todaysBalance();
    case TLMBalanceModeSearchTotal:
        return FilteredBalance();
    case TLMBalanceModeUnresolvedTotal:
        return account->unresolvedBalance();
    case TLMBalanceModeResolvedTotal:
        return account->resolvedBalance();
    case TLMBalanceModeDebitsTotal:
        return account->debitsTotal();
    case TLMBalanceModeDepositsTotal:
        return account->depositsTotal();
    // Takes the figure cached in the selected entry, or 0 if the list gives none. The braces are
    // needed because C++ does not allow a jump to a later case past the initialisation of these
    // variables.
    case TLMBalanceModeRunningBalance: {
        const TLMAccountEntryOutlineViewController *list = currentListController();
        const TLMAccountEntry *selected = list ? list->selectedEntry() : nullptr;
        return selected ? selected->cachedRunningBalance() : 0;
    }
    case TLMBalanceModeSelectionTotal:
        return selectionTotal();
    default:
        return 0;
    }
}

double TLMAccountsDocumentController::allAccountsBalanceFigure(int32_t mode)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return 0;
    // Four of the modes differ only in which method of the account they ask, so the switch picks
    // the method and one loop does the sum. The default returns, so the pointer is set whenever
    // the loop is reached; Running Balance has no case here and gives 0.
    double (TLMAccount::*figure)() = nullptr;
    switch (mode) {
    case TLMBalanceModeBalance:
        return document->allAccountsBalance();
    case TLMBalanceModeTodaysBalance:
        return document->allAccountsTodaysBalance();
    case TLMBalanceModeSearchTotal:
        return FilteredBalance();
    case TLMBalanceModeSelectionTotal:
        return selectionTotal();
    case TLMBalanceModeUnresolvedTotal:
        figure = &TLMAccount::unresolvedBalance;
        break;
    case TLMBalanceModeResolvedTotal:
        figure = &TLMAccount::resolvedBalance;
        break;
    case TLMBalanceModeDebitsTotal:
        figure = &TLMAccount::debitsTotal;
        break;
    case TLMBalanceModeDepositsTotal:
        figure = &TLMAccount::depositsTotal;
        break;
    default:
        return 0;
    }
    // Every member of All Accounts, shown in the list or hidden, in the document's currency.
    const std::shared_ptr<TLMCurrency> base = document->currency();
    double total = 0;
    for (const std::shared_ptr<TLMAccount> &account : document->accounts()) {
        // Accounts that are not authenticated, or are excluded from All Accounts, add nothing.
        if (!account->authenticated() || account->excludedFromAllAccounts())
            continue;
        const double value = (*account.*figure)();
        const std::shared_ptr<TLMCurrency> currency = account->currency();
        // The currencies are compared as objects. A value already in the base currency, or one
        // lacking either currency, is added unconverted. With 200 in the base currency and a
        // foreign 100 that converts to 110, the total is 310.
        total += currency && base && currency != base ? currency->convertAmount(value, *base) : value;
    }
    return total;
}

// Adds up the rows of the current list. Those are the entries the register was filled with, so no
// entry is filtered here; only the lines of split entries are narrowed, in totalOfEntries.
double TLMAccountsDocumentController::FilteredBalance()
{
    const TLMAccountEntryOutlineViewController *list = currentListController();
    if (!list)
        return 0;
    // Plain pointers are enough, as the list keeps the entries alive while they are summed.
    QList<TLMAccountEntry *> entries;
    entries.reserve(list->entries().size());
    for (const auto &entry : list->entries())
        entries.append(entry.get());
    return totalOfEntries(entries);
}

double TLMAccountsDocumentController::selectionTotal()
{
    const TLMAccountEntryOutlineViewController *list = currentListController();
    return list ? totalOfEntries(list->selectedEntries()) : 0;
}

// Filter, smart folder and currency come from the current list and not from the entries, so the
// entries passed in must be that list's own.
double TLMAccountsDocumentController::totalOfEntries(const QList<TLMAccountEntry *> &entries)
{
    TLMAccountEntryOutlineViewController *list = currentListController();
    TLMAccountsDocument *document = accountsDocument();
    if (!list || !document)
        return 0;
    std::shared_ptr<TLMFilter> filter;
    const TLMFilter *smartFolder = nullptr;
    // Stays empty for a single account, which turns conversion off in the loop below.
    std::shared_ptr<TLMCurrency> base;
    if (list == allAccountsRegister) {
        filter = document->allAccountsFilter();
        // Gives null when no smart folder is chosen, and then splitLinesTotal lets the lines
        // through to the filter.
        if (const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_))
            smartFolder = *shown;
        base = document->currency();
    } else {
        if (!currentAccount_)
            return 0;
        // Reconciling has a filter of its own, so the same account can give another total there.
        filter =
            list == reconcileRegister ? currentAccount_->reconcileFilter() : currentAccount_->entryFilter();
        smartFolder = currentAccount_->smartFolder();
    }
    double total = 0;
    for (const TLMAccountEntry *entry : entries) {
        // Void entries stay in the list but count for nothing.
        if (!entry || entry->isVoid())
            continue;
        // In All Accounts each amount is taken into the document's currency on its own.
        const TLMCurrency *from = nullptr;
        // The source currency stays null if there is no base, no account or no currency, or if
        // both currencies are the same object; the amount is then added as it is.
        if (base && entry->account())
            if (const std::shared_ptr<TLMCurrency> currency = entry->account()->currency(); currency != base)
                from = currency.get();
        // An entry without lines counts in full, since being in the list is enough. A split entry
        // counts only with the lines that pass, which may be less than its own amount.
        if (entry->splitLineItems().isEmpty())
            total += from ? from->convertAmount(entry->amount(), *base) : entry->amount();
        else
            total += splitLinesTotal(*entry, smartFolder, filter.get(), from, base.get());
    }
    // Rounded once, on the sum, so that roundings of single entries do not add up.
    return QVRoundToCents(total);
}

// Both callers check the field before calling, and it is used here without a test; the scoop may
// be null.
void TLMAccountsDocumentController::showBalanceFigure(double figure,
                                                      const std::shared_ptr<TLMCurrency> &currency,
                                                      QLabel *field, QLabel *scoop)
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    // With the colours turned off, or without a scoop, the picture is left alone and only the text
    // changes.
    if (preferences->useColorsForAccountBalancesAndTotals() && scoop) {
        QColor color = ZARNNSColorAdditions::colorWithRGBAColor(figure < 0 ? preferences->debitsColor()
                                                                           : preferences->depositsColor());
        color.setAlphaF(0.95f);
        // The two pictures are the program's own and never change: read once, not at every
        // choice of an account.
        static const QList<QImage> overlay =
            ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay"));
        static const QList<QImage> tintMask =
            ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask"));
        // Tinted again at each update, because the colour depends on the sign of the figure and on
        // the preferences.
        const QList<QImage> tinted = ZARNImageTintedThroughMask(overlay, tintMask, color);
        // The label shows one picture: the one made for the screens' scale.
        const QImage shown = ZARNNSImageAdditions::bestRepresentationForPixelSize(
            tinted, (ZARNNSImageAdditions::size(tinted) * QVNSBitmapImageRepAdditions::maximumBackingScale())
                        .toSize());
        // If no picture could be made, the label keeps the one it has.
        if (!shown.isNull())
            scoop->setPixmap(QPixmap::fromImage(shown));
    }
    // Without a currency or its formatter the number is written plainly with two decimals, so 12.5
    // reads 12.50.
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    field->setText(formatter ? formatter->stringForObjectValue(figure) : QString::number(figure, 'f', 2));
    // Comes after the text is set, as the fit depends on the text now in the field.
    ZARNFitFigureToField(field);
}
