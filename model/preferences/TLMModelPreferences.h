// What the ledger model reads of the application's preferences. The application's preferences
// object implements it and installs itself with setSharedPreferences at start-up, so that the
// model builds without the application shell.
#pragma once

#include <QString>

class TLMModelPreferences
{
public:
    virtual ~TLMModelPreferences() = default;

    // Text identifying this installation; the machine's rows of the account preferences use it.
    virtual QString uniqueID() const = 0;
    // Seconds between schedule reminders (default 900).
    virtual int scheduleReminderInterval() const = 0;
    // Amount fields put in the decimal separator themselves (default true).
    virtual bool automaticallyEnterDecimalSeparator() const = 0;
    // Date style of the lists: 0 short, 5 long (default 0).
    virtual int dateFormat() const = 0;
    // New checks get the next check number (default true).
    virtual bool numberChecksAutomatically() const = 0;
    // Which date a new entry starts with (default 0).
    virtual int defaultDateWhenAddingEntries() const = 0;
    // The All Accounts quick filter is read back from the document when it opens (default false).
    virtual bool saveFilterSettings() const = 0;

    // The installed preferences; null until the application (or a test) installs them.
    static TLMModelPreferences *sharedPreferences();
    // Not owned; null uninstalls.
    static void setSharedPreferences(TLMModelPreferences *preferences);
};
