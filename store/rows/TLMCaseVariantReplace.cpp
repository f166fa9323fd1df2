/*
 * Gives one account's payee or description values a single spelling wherever they differ from it
 * only as case variants. The matching entries, schedules and split lines and the account's two
 * preferred lists are worked out first, then changed in memory and stored under one write guard.
 * The guard answers for the records and a local lambda for the account's lists and date, so a
 * failure at any step returns both to their old state. Saving and syncing stay off from before the
 * first change until the guard is gone.
 */
#include "store/rows/TLMCaseVariantReplace.h"

#include "foundation/dates/QVClock.h"
#include "foundation/text/QVCaseVariantMatcher.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <array>
#include <optional>

using namespace TLMAccountCaseVariants;

namespace {

// The record's value and its split lines' that are spelt otherwise take the spelling.
void respell(TLMAccountEntry &record, TLMCompletionDetail detail, const QVCaseVariantMatcher &matcher)
{
    if (matcher.isVariant(value(record, detail)))
        setValue(record, detail, matcher.string());
    // Split lines are tested on their own, since a line can hold a variant while its record's
    // value does not.
    for (const auto &line : record.splitLineItems())
        if (matcher.isVariant(value(*line, detail)))
            setValue(*line, detail, matcher.string());
}

void dropCachedLists(TLMAccount &account, TLMCompletionDetail detail)
{
    if (detail == TLMCompletionDetail::toFrom) {
        account.invalidateCachedPreferredTos();
        account.invalidateCachedPreferredFroms();
    } else {
        account.invalidateCachedPreferredDepositDescriptions();
        account.invalidateCachedPreferredDebitDescriptions();
    }
}

} // namespace

bool TLMReplaceCaseVariants(TLMAccountsDocument &document, TLMAccount &account, TLMCompletionDetail detail,
                            const QString &spelling, QObject *errorWindow, const QString &agent)
{
    // Refused before anything is touched: the choices below treat whatever is not toFrom as a
    // description.
    if (detail == TLMCompletionDetail::category)
        return false;
    const QVCaseVariantMatcher matcher(spelling);
    const Records records = recordsWithCaseVariants(account, detail, matcher);
    // An empty optional marks a list that is neither set nor put back.
    const std::array<std::optional<QStringList>, 2> lists{
        listRespelt(preferredList(account, detail, 0), matcher),
        listRespelt(preferredList(account, detail, 1), matcher)};
    const std::array<QStringList, 2> oldLists{preferredList(account, detail, 0),
                                              preferredList(account, detail, 1)};
    const double oldModifiedDate = account.modifiedDate();
    // The guard records only entries and schedules, so the account's own state is restored here.
    const auto putListsBack = [&] {
        for (int which : {0, 1})
            if (lists[which])
                setPreferredList(account, detail, which, oldLists[which]);
        account.setModifiedDate(oldModifiedDate);
    };

    // No return may come between this and the matching call at the end, or saving would stay off.
    document.setCanSaveOrSync(false, agent);
    // A save in flight copies the database as it was before this change.
    document.cancelSaveOrSync();
    bool stored = false;
    {
        TLMEntryWriteGuard guard(document, errorWindow);
        bool ok = guard.isOpen();
        if (ok) {
            // The batch writer stores the values the records hold, so they take the spelling first;
            // the guard gives them their old values back when anything fails.
            for (const auto &entry : records.entries) {
                guard.recordEntry(*entry);
                respell(*entry, detail, matcher);
            }
            for (const auto &schedule : records.schedules) {
                guard.recordEntry(*schedule);
                respell(*schedule, detail, matcher);
            }
            // The null handle makes the batch writer use the document's own database.
            ok = detail == TLMCompletionDetail::toFrom
                     ? document.updateToFrom(spelling, records.entries, records.schedules, nullptr)
                     : document.updateDescription(spelling, records.entries, records.schedules, nullptr);
        }
        if (ok && (lists[0] || lists[1])) {
            for (int which : {0, 1})
                if (lists[which])
                    setPreferredList(account, detail, which, *lists[which]);
            // The batch gives all its records one time, so the first record's date serves for the
            // account too; with no records the clock is read.
            account.setModifiedDate(!records.entries.isEmpty()     ? records.entries.front()->modifiedDate()
                                    : !records.schedules.isEmpty() ? records.schedules.front()->modifiedDate()
                                                                   : QVTimeIntervalSinceReferenceDate());
            ok = account.writeToSQLite3(document.database());
            if (ok)
                document.updateLastModifiedDate();
        }
        // Everything is as it was before the errors show.
        if (!ok)
            putListsBack();
        stored = guard.finish(ok);
        // Finishing can fail after every write succeeded; when ok was already false, the lists
        // went back above.
        if (ok && !stored)
            putListsBack();
    }
    if (stored)
        dropCachedLists(account, detail);
    document.setCanSaveOrSync(true, agent);
    return stored;
}
