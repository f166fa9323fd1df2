// A new schedule made from the one selected entry of the account view, handed to the schedule
// deposit or debit sheet. Saving waits until that sheet's OK or Cancel; the entry is not changed.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMSelectedEntries.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "store/document/TLMAccountsDocument.h"

void TLMNoScheduleSheets::openScheduleSheet(TLMEntrySheetKind, TLMScheduleEditState &state,
                                            TLMAccountsDocument &document, const QString &agent)
{
    state.editSchedule.reset();
    document.setCanSaveOrSync(true, agent);
}

void TLMAccountsDocumentController::setScheduleSheets(std::shared_ptr<TLMScheduleSheetServices> sheets)
{
    scheduleSheets = sheets ? std::move(sheets) : std::make_shared<TLMNoScheduleSheets>();
}

void TLMAccountsDocumentController::Entry_EntryToSchedule()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || showsAllAccounts())
        return;
    const QString agent = entryAgent("Entry_EntryToSchedule");
    document->setCanSaveOrSync(false, agent);
    TLMAccountEntryOutlineViewController *list = currentListController();
    const TLMAccountEntryList selected = list ? TLMSelectedEntries(*list) : TLMAccountEntryList{};
    if (selected.size() != 1) {
        document->setCanSaveOrSync(true, agent);
        return;
    }
    const TLMAccountEntry &entry = *selected.front();
    auto schedule = std::make_shared<TLMAccountSchedule>(entry.asDictionary());
    schedule->setIdee(document->nextIdee());
    schedule->setReconciled(false);
    schedule->setIsImported(false);
    schedule->setVoid(false);
    schedule->setAccount(currentAccount_);
    scheduleEdit.editSchedule = schedule;
    scheduleEdit.editedSchedule = nullptr;
    scheduleEdit.editSplitLineItemIndex = -1;
    scheduleEdit.editIdentifier.clear();
    scheduleEdit.editIsChange = false;
    const TLMEntrySheetKind kind = entry.isDeposit() ? TLMEntrySheetKind::deposit : TLMEntrySheetKind::debit;
    // Held here: the sheets may put another in their place while this one opens.
    const std::shared_ptr<TLMScheduleSheetServices> sheets = scheduleSheets;
    sheets->openScheduleSheet(kind, scheduleEdit, *document, agent);
}
