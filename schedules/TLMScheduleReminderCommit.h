// The reminder sheet's OK: every marked occurrence becomes an entry of its account (with the
// mirror entry of a transfer), every committed and skipped occurrence is recorded on its schedule,
// and the new entries, the schedules and the accounts' balances are written in one savepoint
// before the sheet closes. When any write fails nothing stays: the database rolls back, the new
// entries leave their accounts, the schedules lose the records just added and get their
// modification times back, and the errors are shown; the list keeps its marks and skips.
#pragma once

#include <QList>

class QObject;
class TLMAccount;
class TLMAccountsDocument;
class TLMScheduleReminderDataSource;

// The accounts that took new entries, or none when nothing was stored. `stored` says whether
// everything reached the database.
struct TLMScheduleReminderCommitResult
{
    bool stored = false;
    QList<TLMAccount *> changedAccounts;
};

TLMScheduleReminderCommitResult TLMScheduleReminderCommit(TLMAccountsDocument &document,
                                                          const TLMScheduleReminderDataSource &list,
                                                          QObject *window);
