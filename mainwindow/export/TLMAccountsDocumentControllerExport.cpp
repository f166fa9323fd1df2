// File > Export: QIF and comma- or tab-separated text of one account, every unlocked account or the
// current search. The choices come from and go back to the preferences; an account chosen is stored
// as its number of this run, so that an address reused by a later account never preselects it. The
// file is written atomically; a failure is shown with the file and the system's reason, and
// characters the encoding could not hold are told with the first line that lost one.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "interchange/export/TLMAccountExport.h"
#include "interchange/export/TLMExportAccountNumbers.h"
#include "interchange/export/TLMExportFile.h"
#include "mainwindow/export/TLMExportSavePanel.h"
#include "mainwindow/export/TLMQIFExportAccessoryView.h"
#include "mainwindow/export/TLMTextExportAccessoryView.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"

namespace {

// A filter the account or the window keeps, handed to the writers without owning it.
std::shared_ptr<TLMFilter> unowned(TLMFilter *filter)
{
    // The aliasing constructor shares ownership with an empty pointer, so the result points at the
    // filter but has no reference count and deletes nothing. The filter must outlive the options
    // that carry it; here they are local to one export while the account or window keeps the
    // filter.
    return std::shared_ptr<TLMFilter>(std::shared_ptr<TLMFilter>(), filter);
}

// Holds the document's saving and syncing off while it lives.
class ExportSavingHold
{
public:
    // A null document is accepted and makes both ends of the hold do nothing. Otherwise the
    // constructor and destructor form a pair, so each early return in an export gives saving back.
    explicit ExportSavingHold(TLMAccountsDocument *document) : document(document)
    {
        if (document)
            document->preventCanSaveOrSyncWithAgent(agent());
    }
    ~ExportSavingHold()
    {
        if (document)
            document->allowCanSaveOrSyncWithAgent(agent());
    }
    // A copy would run the destructor a second time and allow saving twice for one prevention.
    ExportSavingHold(const ExportSavingHold &) = delete;
    ExportSavingHold &operator=(const ExportSavingHold &) = delete;

private:
    static QString agent()
    {
        return TLMLoggingLevel >= 2 ? QStringLiteral("-[TLMAccountsDocumentController Export]") : QString();
    }
    // Not owned: the document must outlive the hold, as its destructor still calls it.
    TLMAccountsDocument *document;
};

// The choice to preselect for a stored one: -10 and -1 as they are, -5 the current account, an
// account's number that account while it is the document's and unlocked, else the current account.
qint64 preselectedChoice(qint64 stored, const QList<std::shared_ptr<TLMAccount>> &accounts,
                         const TLMAccount *current)
{
    // These two choices name no single account, so they need no lookup and pass through unchanged.
    if (stored == TLMExportAccessoryView::allAccountsChoice ||
        stored == TLMExportAccessoryView::currentSearchResultsChoice)
        return stored;
    // With 7 stored, 7 is returned only if the list still has an account numbered 7 and it is
    // unlocked. A removed or locked account falls through to the current one, as does the
    // current-account choice, which skips the lookup.
    if (stored != TLMExportAccessoryView::currentAccountChoice)
        if (const auto account = TLMExportAccountNumbers::accountWithNumber(stored, accounts);
            account && account->authenticated())
            return stored;
    // The current account is given by its own number because the menu has no item for the
    // current-account choice; setExportAccount would find nothing for it. Without a current
    // account the search results are preselected.
    return current ? TLMExportAccountNumbers::numberOfAccount(*current)
                   : TLMExportAccessoryView::currentSearchResultsChoice;
}

// Writes the text and tells what went wrong or was lost.
void writeExport(const QString &text, QVStringEncodingNumber encoding, const QString &path, QWidget *window)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Errors left from earlier work are dropped first, so the test after the write speaks of this
    // export alone.
    errors.removeAllErrors();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore =
        errors.beginErrorScope(QStringLiteral("exporting")); // a missing title only loses the heading
    const TLMExportFileResult result = TLMWriteExportFile(text, encoding, path);
    if (!result.written())
        errors.addErrorNamed(QStringLiteral("unableToExport"), result.failure);
    errors.endErrorScope(scope);
    // A failed write ends here: its failure is shown and the message about lost characters is
    // skipped, since there is no written file for it to describe.
    if (errors.hasActualErrors()) {
        errors.displayErrorsForParentWindow(window);
        return;
    }
    // Lost characters do not count as a failure. The file is already written at this point, so the
    // prompt only informs and its answer changes nothing.
    if (result.lostCharacters > 0) {
        QVPrompt prompt;
        prompt.statement = QObject::tr("Some characters could not be exported.");
        prompt.message = result.lostCharactersMessage(encoding);
        prompt.returnButton = 0;
        prompt.parentWindow = window;
        std::ignore = QVPromptUser(prompt);
    }
}

} // namespace

void TLMAccountsDocumentController::export_MenuItem(int tag)
{
    if (tag == 1)
        ExportQIF();
    else if (tag == 2)
        ExportText();
}

// A current account is required even when all accounts are to be exported, because the search
// results branch uses it without a further check. The order is fixed: fill the shared view, run
// the panel, store the choices, build the text, write it.
void TLMAccountsDocumentController::ExportQIF()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!currentAccount_ || !document)
        return;
    // Lives to the end of the method, so saving and syncing stay off while the panel is open,
    // while the text is built and while the file is written.
    const ExportSavingHold hold(document);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const QList<std::shared_ptr<TLMAccount>> accounts = document->accounts();
    TLMQIFExportAccessoryView &accessory = TLMQIFExportAccessoryView::sharedQIFExportAccessoryView();
    // The menu must be filled before an account is set, since setExportAccount searches the items
    // present. The view is shared between exports, so its account, date format and encoding are
    // set anew each time.
    accessory.populateExportAccountsButton(accounts);
    accessory.setExportAccount(preselectedChoice(preferences.QIFExportAccount(), accounts, currentAccount_));
    accessory.setExportDateFormat(preferences.QIFExportDateFormat());
    accessory.setEncoding(preferences.QIFExportEncoding());
    const QString path =
        TLMCurrentExportSavePanel()(mainWindow, tr("Export QIF"), QStringLiteral("qif"), accessory);
    // An empty path means there is no file to write. Returning before the setters below keeps the
    // stored preferences as they were.
    if (path.isEmpty())
        return;

    preferences.setQIFExportDateFormat(accessory.exportDateFormat());
    preferences.setQIFExportEncoding(int(accessory.encoding()));
    // The choice is read once and used both for the preference and for the branches below. It is
    // stored before the write, so it is kept even if the write fails.
    const qint64 choice = accessory.exportAccount();
    preferences.setQIFExportAccount(choice);

    TLMAccountExportOptions options;
    options.dateFormat = accessory.exportDateFormat();
    QString text;
    if (choice == TLMExportAccessoryView::allAccountsChoice) {
        options.exportCurrency = document->currency();
        text = TLMAccountExport::allAccountsAsQIF(accounts, options);
    } else if (choice == TLMExportAccessoryView::currentSearchResultsChoice) {
        const TLMAccountEntryOutlineViewController *list = currentListController();
        if (list && list == allAccountsRegister) {
            // Two checks are needed: get_if gives null when the variant holds something other than
            // a filter, and the filter pointer it holds may itself be null.
            if (auto *const *smartFolder = std::get_if<TLMFilter *>(&currentSubAccount_);
                smartFolder && *smartFolder)
                options.exportFilters.append(unowned(*smartFolder));
            options.exportFilters.append(document->allAccountsFilter());
            options.exportCurrency = document->currency();
        } else {
            if (TLMFilter *smartFolder = currentAccount_->smartFolder())
                options.exportFilters.append(unowned(smartFolder));
            // The reconcile filter is used only when the reconcile register is the current list;
            // the entry register, or no list at all, gets the entry filter.
            options.exportFilters.append(list && list == reconcileRegister
                                             ? currentAccount_->reconcileFilter()
                                             : currentAccount_->entryFilter());
        }
        text = TLMAccountExport::asQIFStringWithOptions(*currentAccount_, options);
    } else if (const auto account = accessory.exportedAccount()) {
        text = TLMAccountExport::asQIFStringWithOptions(*account, options);
    }
    writeExport(text, accessory.encoding(), path, mainWindow);
}

// Unlike the QIF export this one runs without a current account: the preselection then falls back
// to the search results, and the branch that needs the account tests for it.
void TLMAccountsDocumentController::ExportText()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const ExportSavingHold hold(document);
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const QList<std::shared_ptr<TLMAccount>> accounts = document->accounts();
    TLMTextExportAccessoryView &accessory = TLMTextExportAccessoryView::sharedTextExportAccessoryView();
    accessory.populateExportAccountsButton(accounts);
    accessory.setExportAccount(preselectedChoice(preferences.textExportAccount(), accounts, currentAccount_));
    accessory.setIncludeSplitLineItems(preferences.textExportIncludeSplitLineItems());
    accessory.setIncludeParentEntryAmounts(preferences.textExportIncludeParentEntryAmounts());
    accessory.setExportDateFormat(preferences.textExportDateFormat());
    accessory.setDataFormat(preferences.textExportDataFormat());
    accessory.setEncoding(preferences.textExportEncoding());
    // The suggested extension comes from the stored data format because the panel opens before the
    // user has chosen one in it.
    const QString path = TLMCurrentExportSavePanel()(
        mainWindow, tr("Export Text"),
        TLMTextExportAccessoryView::extensionOfDataFormat(preferences.textExportDataFormat()), accessory);
    if (path.isEmpty())
        return;

    preferences.setTextExportIncludeSplitLineItems(accessory.includeSplitLineItems());
    preferences.setTextExportIncludeParentEntryAmounts(accessory.includeParentEntryAmounts());
    preferences.setTextExportDataFormat(accessory.dataFormat());
    preferences.setTextExportDateFormat(accessory.exportDateFormat());
    preferences.setTextExportEncoding(int(accessory.encoding()));
    const qint64 choice = accessory.exportAccount();
    preferences.setTextExportAccount(choice);

    TLMAccountExportOptions options;
    options.dataFormat = accessory.dataFormat();
    // The delimiter is worked out from the options themselves, so the data format has to be set
    // before this call.
    options.fieldDelimiter = TLMAccountExport::fieldDelimiterOf(options);
    options.dateFormat = accessory.exportDateFormat();
    options.includeSplitLineItems = accessory.includeSplitLineItems();
    options.includeParentEntryAmounts = accessory.includeParentEntryAmounts();
    QString text;
    if (choice == TLMExportAccessoryView::allAccountsChoice) {
        options.exportCurrency = document->currency();
        text = TLMAccountExport::allAccountsAsText(accounts, options);
    } else if (choice == TLMExportAccessoryView::currentSearchResultsChoice) {
        const TLMAccountEntryOutlineViewController *list = currentListController();
        if (list && list == allAccountsRegister) {
            if (auto *const *smartFolder = std::get_if<TLMFilter *>(&currentSubAccount_);
                smartFolder && *smartFolder)
                options.exportFilters.append(unowned(*smartFolder));
            options.exportFilters.append(document->allAccountsFilter());
            options.exportCurrency = document->currency();
            // Running balances are brought up to date before the text is built from the shown
            // entries. The all accounts register can mix entries of several accounts, so each
            // unlocked account is refreshed and not just the current one.
            for (const auto &account : accounts)
                if (account && account->authenticated())
                    account->cacheRunningBalancesIfChanged();
        } else if (currentAccount_) {
            if (TLMFilter *smartFolder = currentAccount_->smartFolder())
                options.exportFilters.append(unowned(smartFolder));
            options.exportFilters.append(list && list == reconcileRegister
                                             ? currentAccount_->reconcileFilter()
                                             : currentAccount_->entryFilter());
            currentAccount_->cacheRunningBalancesIfChanged();
        }
        // The rows are taken from the list controller as it holds them, while the QIF export
        // starts from an account and filters. Without a list an empty entry list is passed.
        text = TLMAccountExport::shownEntriesAsText(list ? list->entries() : TLMAccountEntryList(), options);
    } else if (const auto account = accessory.exportedAccount()) {
        options.includeHeader = true;
        text = TLMAccountExport::asTextStringWithOptions(*account, options);
    }
    writeExport(text, accessory.encoding(), path, mainWindow);
}
