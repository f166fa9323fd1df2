// Scaling an account's amounts by one factor, as when its currency changes and the user has the
// existing amounts converted. The entries and schedules change in memory; the caller writes them.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "model/schedules/TLMAccountSchedule.h"

#include <cmath>
#include <tuple>

namespace {

// A split entry's amount is the rounded sum of its scaled lines, not its own amount divided, so
// that the lines still add up to it.
void scaleEntry(TLMAccountEntry &entry, double factor)
{
    if (entry.splitLineItems().isEmpty()) {
        entry.setAmount(entry.amount() / factor);
        return;
    }
    for (const auto &line : entry.splitLineItems())
        line->setAmount(line->amount() / factor);
    entry.setAmount(entry.splitTotal());
}

} // namespace

bool TLMAccount::scaleAmounts(double factor)
{
    // Dividing by zero, a negative or a non-finite factor would turn every amount into nonsense
    // or nothing at all, with no way back.
    if (!std::isfinite(factor) || factor <= 0) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToScaleAmounts"), QVFormat(QStringLiteral("%@:  %@"), m_name, factor));
        return false;
    }
    // The statement balance is the one value stored at once: it goes first, so that a write that
    // fails leaves every amount as it was.
    if (!setStatementBalance(m_statementBalance / factor))
        return false;
    for (const auto &entry : allEntries()) {
        scaleEntry(*entry, factor);
        if (entry->isLinked() && m_accountsController)
            std::ignore = m_accountsController->entry_SyncToLinkedEntry(*entry); // stored by the caller
    }
    for (const auto &schedule : m_schedules)
        scaleEntry(*schedule, factor);
    cacheRunningBalances();
    return true;
}
