// Preferences for tests of the model: the defaults, changeable field by field, installed as the
// shared preferences for the lifetime of the object.
#pragma once

#include "model/preferences/TLMModelPreferences.h"

// Each getter answers from a public field, so a test assigns the field and code that asks again
// through the shared preferences gets the new value. The object registers its own address, which
// is why it cannot be copied and must outlive its use as the shared preferences.
class TestPreferences : public TLMModelPreferences
{
public:
    TestPreferences() { setSharedPreferences(this); }
    // Leaves no shared preferences rather than the previous ones, so of two objects alive
    // together, the end of either uninstalls the other.
    ~TestPreferences() override { setSharedPreferences(nullptr); }
    TestPreferences(const TestPreferences &) = delete;
    TestPreferences &operator=(const TestPreferences &) = delete;

    QString uniqueIDValue = QStringLiteral("TEST-INSTALLATION");
    int scheduleReminderIntervalValue = 900;
    bool automaticallyEnterDecimalSeparatorValue = true;
    int dateFormatValue = 0;
    bool numberChecksAutomaticallyValue = true;
    int defaultDateWhenAddingEntriesValue = 0;
    bool saveFilterSettingsValue = false;

    QString uniqueID() const override { return uniqueIDValue; }
    int scheduleReminderInterval() const override { return scheduleReminderIntervalValue; }
    bool automaticallyEnterDecimalSeparator() const override
    {
        return automaticallyEnterDecimalSeparatorValue;
    }
    int dateFormat() const override { return dateFormatValue; }
    bool numberChecksAutomatically() const override { return numberChecksAutomaticallyValue; }
    int defaultDateWhenAddingEntries() const override { return defaultDateWhenAddingEntriesValue; }
    bool saveFilterSettings() const override { return saveFilterSettingsValue; }
};
