// File ▸ Print Checks: the debits that can become checks, from the selection when it holds any,
// else the account's of the last thirteen months, handed to the print run; saving waits until the
// run is over, and the registers show what it stored.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "checks/TLMCheckPrintingServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/checks/TLMCheckPrintingEligibility.h"
#include "model/entries/TLMAccountEntry.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMSelectedEntries.h"
#include "store/document/TLMAccountsDocument.h"

#include <algorithm>

void TLMAccountsDocumentController::printChecks(bool selectedEntriesOnly)
{
    TLMAccountsDocument *document = accountsDocument();
    TLMAccount *account = currentAccount_;
    if (!document || !account)
        return;
    document->preventCanSaveOrSyncWithAgent(QStringLiteral("printChecks"));
    const auto byDate = [](const std::shared_ptr<TLMAccountEntry> &a,
                           const std::shared_ptr<TLMAccountEntry> &b) {
        return a->dateIsGreaterThan(*b) < 0;
    };
    TLMAccountEntryList checks;
    if (selectedEntriesOnly)
        if (TLMAccountEntryOutlineViewController *list = currentListController())
            for (const auto &entry : TLMSelectedEntries(*list))
                if (TLMCheckPrintingEligibility::isPrintableCheck(*entry))
                    checks.append(entry);
    const bool explicitly = !checks.isEmpty();
    if (!explicitly) {
        const int32_t cutoff = QVNSDateAdditions::dateNumber(
            QVNSDateAdditions::dateByAddingYears(QVCurrentDate(), {.months = -13}));
        for (const auto &entry : account->allEntries())
            if (entry->date() >= cutoff && TLMCheckPrintingEligibility::isPrintableCheck(*entry))
                checks.append(entry);
    }
    std::stable_sort(checks.begin(), checks.end(), byDate);
    TLMPrintChecks(checks, explicitly, mainWindow,
                   [this, account] { reloadRegisterAfterEntryChange(account); });
    reloadRegisterAfterEntryChange(account);
    document->allowCanSaveOrSyncWithAgent(QStringLiteral("printChecks"));
}
