// File ▸ Print: the summary shown prints itself; otherwise the register shown is handed to the
// printing with its rows (each entry, then the split line items its smart folder and quick filter
// let through), its columns as shown, the footer's texts and the register's font. Saving waits from
// the first step to the last, a cancelled print included.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "reports/TLMRegisterPrintServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/tables/ZARNTableColumns.h"

#include <QHeaderView>

namespace {

// Holds the document's saving and syncing off while it lives.
class PrintSavingHold
{
public:
    // The document is kept as a bare pointer and not owned, so it must outlive the hold. A null
    // document makes both ends of the hold do nothing.
    explicit PrintSavingHold(TLMAccountsDocument *document) : document(document)
    {
        if (document)
            document->preventCanSaveOrSyncWithAgent(agent());
    }
    ~PrintSavingHold()
    {
        if (document)
            document->allowCanSaveOrSyncWithAgent(agent());
    }
    // A copy would give the hold back twice for a single prevent call, so copying is ruled out.
    PrintSavingHold(const PrintSavingHold &) = delete;
    PrintSavingHold &operator=(const PrintSavingHold &) = delete;

private:
    static QString agent()
    {
        // The text is built only at logging level 2 or above; below that both calls pass a null
        // string.
        return TLMLoggingLevel >= 2 ? QStringLiteral("-[TLMAccountsDocumentController Print]") : QString();
    }
    TLMAccountsDocument *document;
};

QString formatted(const std::shared_ptr<TLMCurrency> &currency, double amount)
{
    // A missing currency or a currency without a formatter falls back to two plain decimals:
    // 1234.5 becomes "1234.50", with no symbol or grouping.
    const std::shared_ptr<TLMAmountFormatter> formatter = currency ? currency->formatter() : nullptr;
    return formatter ? formatter->stringForObjectValue(amount) : QString::number(amount, 'f', 2);
}

} // namespace

// Returns whether a summary page is showing and writes through the pointer on every path, so the
// pointer must not be null. For a register the answer is false with printable set to true, which
// lets validateFileMenuItem go on to the menu rules.
bool TLMAccountsDocumentController::printShowsSummary(bool *printable) const
{
    // The mode controls' summary segments show these pages.
    const QString shown = mainTabViewSelectedIdentifier();
    if (shown == u"allaccountssummary") {
        *printable = allAccountsSummaryView != nullptr;
        return true;
    }
    if (shown == u"summary") {
        *printable = accountSummaryView != nullptr && currentAccount_ != nullptr;
        return true;
    }
    *printable = true;
    return false;
}

void TLMAccountsDocumentController::Print()
{
    TLMAccountsDocument *document = accountsDocument();
    // This has to be a named local: its destructor ends the hold on every return below, while an
    // unnamed temporary would end it on this very line.
    const PrintSavingHold hold(document);
    stopSpeakingEntries();
    bool printable = false;
    if (printShowsSummary(&printable)) {
        // The identifier is read again to tell the two summaries apart. A summary that cannot be
        // printed still returns below, and does not fall through to the register.
        if (printable && mainTabViewSelectedIdentifier() == u"summary")
            AccountSummary_Print();
        else if (printable && allAccountsSummaryView)
            allAccountsSummaryView->print();
        return;
    }
    TLMAccountEntryOutlineViewController *list = currentListController();
    if (!document || !list)
        return;

    TLMRegisterPrint print;
    print.document = document;
    print.printInfo = document->printInfo();
    print.registerFont = regularTableFont();

    // The line items' filters of the list shown.
    std::shared_ptr<TLMFilter> filter;
    const TLMFilter *smartFolder = nullptr;
    if (list == allAccountsRegister) {
        filter = document->allAccountsFilter();
        // get_if gives null when the variant holds something other than a filter, such as an
        // account folder; smartFolder then stays null and filters nothing.
        if (const auto *shown = std::get_if<TLMFilter *>(&currentSubAccount_))
            smartFolder = *shown;
    } else if (currentAccount_) {
        filter =
            list == reconcileRegister ? currentAccount_->reconcileFilter() : currentAccount_->entryFilter();
        smartFolder = currentAccount_->smartFolder();
    }
    for (const std::shared_ptr<TLMAccountEntry> &entry : list->entries()) {
        // Rows hold bare pointers, so the entries and their line items must stay alive until the
        // printing call at the end returns. The entry's own row is added before any filtering and
        // stays even if no line item passes.
        print.rows.append({entry.get(), nullptr});
        TLMAccountEntry::SplitLineItems items = entry->splitLineItems();
        if (smartFolder)
            items = smartFolder->filterSplitLineItems(items);
        // The quick filter sees only what the smart folder left. Of three line items, if the smart
        // folder passes two and this filter one of those, the entry prints as two rows: itself and
        // that item.
        if (filter)
            items = filter->filterSplitLineItems(items);
        for (const auto &item : std::as_const(items))
            print.rows.append({entry.get(), item.get()});
    }

    if (const ZARNOutlineView *outline = list->outlineView()) {
        const QHeaderView *header = outline->header();
        const bool anyRow = list->rowCount() > 0;
        for (const ZARNTableColumn *column : outline->columns().tableColumns()) {
            TLMRegisterPrintColumn printed;
            printed.identifier = column->identifier;
            printed.title =
                list->headerData(column->logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
            printed.titleFont = header ? header->font() : outline->font();
            // The mask drops the vertical part: AlignRight with AlignVCenter, 0x82, becomes 0x02,
            // AlignRight alone.
            printed.titleAlignment =
                header ? header->defaultAlignment() & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
            // The cells' alignment is taken from the first row to stand for the whole column; an
            // empty register has no such row, so the field keeps its initial value.
            if (anyRow)
                printed.alignment = Qt::Alignment(
                    list->data(list->index(0, column->logicalIndex), Qt::TextAlignmentRole).toInt() &
                    Qt::AlignHorizontal_Mask);
            print.columns.append(printed);
        }
    }

    // The footer.
    const double total = FilteredBalance();
    const QString smartFolderName =
        smartFolder && list != allAccountsRegister ? smartFolder->name() : QString();
    // An account's register uses that account's currency and balance; the all-accounts register,
    // or having no current account, uses the document's.
    if (currentAccount_ && list != allAccountsRegister) {
        print.totalString = formatted(currentAccount_->currency(), total);
        print.balanceString = formatted(currentAccount_->currency(), currentAccount_->cachedBalance());
        // Both names go into one arg call, so a "%2" inside an account's name stays as text.
        // "Savings" with smart folder "Travel" gives "Savings:  Travel".
        print.accountName = smartFolderName.isEmpty()
                                ? currentAccount_->name()
                                : QStringLiteral("%1:  %2").arg(currentAccount_->name(), smartFolderName);
    } else {
        print.totalString = formatted(document->currency(), total);
        print.balanceString = formatted(document->currency(), document->allAccountsBalance());
        const QString allAccounts = tr("All Accounts");
        print.accountName =
            smartFolder ? QStringLiteral("%1:  %2").arg(allAccounts, smartFolder->name()) : allAccounts;
    }
    TLMPrintRegister(print, mainWindow);
}
