// The reminder sheet: the due occurrences of the scheduled entries, marked to be committed or
// skipped, with the look-ahead, the reminder interval and a balance. OK commits the marked ones
// into the registers and records every committed and skipped occurrence on its schedule, all or
// nothing; Cancel keeps nothing but the reminder interval and the time of the reminder.
// The document window holds the sheet through these interfaces.
#pragma once

#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <memory>

class QVAlert;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountPreferences;
class TLMAccountsDocument;
class ZARNWindow;

// What the sheet asks of the window that holds it.
class TLMScheduleReminderWindowServices
{
public:
    virtual ~TLMScheduleReminderWindowServices() = default;

    virtual TLMAccountsDocument *reminderDocument() const = 0;
    // The account shown; null while All Accounts is shown.
    virtual TLMAccount *reminderAccount() const = 0;
    virtual ZARNWindow *reminderWindow() const = 0;
    // Rebuilds the due list up to the look-ahead date and answers it, in date order.
    virtual QList<std::shared_ptr<TLMAccountEntry>> reminderDueEntries() = 0;
    // The view state of the account shown, or of All Accounts.
    virtual std::shared_ptr<TLMAccountPreferences> reminderAccountPreferences() = 0;
    // The height of the window's list rows; 0 leaves the list's own.
    virtual int reminderRowHeight() const = 0;
    // The schedule button's badge is drawn again.
    virtual void reminderBadgeNeedsRedraw() = 0;
    // The sheet has closed and stored the reminder interval and time: the timer is armed again.
    virtual void reminderDidClose() = 0;
    // OK stored new entries in these accounts: the register, the balances and the accounts list
    // are brought up to date.
    virtual void reminderDidCommit(const QList<TLMAccount *> &accounts) = 0;
    // Runs a question on the window and answers the index of the button pressed.
    virtual qint64 runReminderAlert(QVAlert &alert) = 0;
};

// What the window asks of the sheet.
class TLMScheduleReminderServices
{
public:
    static std::unique_ptr<TLMScheduleReminderServices>
    makeScheduleReminderSheet(TLMScheduleReminderWindowServices &window);
    virtual ~TLMScheduleReminderServices() = default;

    // Fills the list and begins the sheet on the window. The opener has held saving back; OK and
    // Cancel give it back.
    virtual void ScheduleReminderSheet_Open() = 0;
    virtual bool isOpen() const = 0;
    virtual ZARNWindow *scheduleReminderSheet() const = 0;
    // Ends the sheet as Cancel does (the window closes).
    virtual void ScheduleReminderSheet_Cancel() = 0;
};
