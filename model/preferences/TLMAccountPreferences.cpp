// The preferences dictionary with its defaults, the class templates, copies and the values kept at
// the top of the dictionary.
#include "model/preferences/TLMAccountPreferences.h"

#include "foundation/collections/QVNSArrayAdditions.h"
#include "foundation/collections/QVNSDictionaryAdditions.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVCheckedNumbers.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"

namespace Keys = TLMAccountPreferencesKeys;

namespace {

// Returned by reference so that the setter and the getter share one slot, which is made, as null,
// on the first call.
std::shared_ptr<TLMAccountPreferences> &defaultAccountTemplate()
{
    static std::shared_ptr<TLMAccountPreferences> preferences;
    return preferences;
}

std::shared_ptr<TLMAccountPreferences> &defaultAllAccountsTemplate()
{
    static std::shared_ptr<TLMAccountPreferences> preferences;
    return preferences;
}

// Built afresh on each call, so the last entry date is the day of the call and not of program
// start. The last reminder date has no entry here and reads as the reference date until it is set.
QVariantMap defaultDictionary()
{
    return QVariantMap{
        {Keys::tables, QVariantList()},
        {Keys::account, QVUIIDAdditions::dataWithUIID(QVUIIDNull())},
        {Keys::displayExpanded, false},
        {Keys::lastEntryDate, QVNSDateAdditions::dateNumber(QVCurrentDate())},
        {Keys::lastCheckNumber, qint64(0)},
        {Keys::checkPrintingStartingCheckNumber, qint64(100)},
        {Keys::scheduleReminderIntervalStyle, qint64(TLMAccountPreferences::FifteenMinutes)},
    };
}

} // namespace

void TLMAccountPreferences::setDefaultAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences)
{
    defaultAccountTemplate() = std::move(preferences);
}

// Hands out the template itself: a change made through this pointer shows in every later copy of
// it, so take copy() before changing anything for one account.
std::shared_ptr<TLMAccountPreferences> TLMAccountPreferences::defaultAccountPreferences()
{
    return defaultAccountTemplate();
}

void TLMAccountPreferences::setDefaultAllAccountsPreferences(
    std::shared_ptr<TLMAccountPreferences> preferences)
{
    defaultAllAccountsTemplate() = std::move(preferences);
}

std::shared_ptr<TLMAccountPreferences> TLMAccountPreferences::defaultAllAccountsPreferences()
{
    return defaultAllAccountsTemplate();
}

TLMAccountPreferences::TLMAccountPreferences() : m_dictionary(defaultDictionary()) {}

std::shared_ptr<TLMAccountPreferences> TLMAccountPreferences::copy() const
{
    auto preferences = std::make_shared<TLMAccountPreferences>();
    // Replaces the constructor's defaults whole, so a key missing from the source is missing from
    // the copy too. The copy is deep because tables and their columns are nested inside the
    // dictionary.
    preferences->m_dictionary = QVNSDictionaryAdditions::deepCopy(m_dictionary);
    return preferences;
}

void TLMAccountPreferences::setDictionary(const std::optional<QVariantMap> &dictionary)
{
    // Defaults are not merged into a given dictionary. After an empty one, the getters answer with
    // their own fallbacks, which can differ from the defaults: the reminder style reads 0
    // (FiveMinutes), where a new object holds 1 (FifteenMinutes).
    m_dictionary = dictionary ? *dictionary : defaultDictionary();
}

void TLMAccountPreferences::setObject(const QVariant &value, const QString &key)
{
    if (value.isValid())
        m_dictionary.insert(key, value);
    else
        m_dictionary.remove(key);
}

void TLMAccountPreferences::setAccount(const QVUIID &account)
{
    m_dictionary.insert(Keys::account, QVUIIDAdditions::dataWithUIID(account));
}

QVUIID TLMAccountPreferences::account() const
{
    return QVUIIDAdditions::asUIID(m_dictionary.value(Keys::account).toByteArray());
}

void TLMAccountPreferences::setDisplayExpanded(bool displayExpanded)
{
    m_dictionary.insert(Keys::displayExpanded, displayExpanded);
}

bool TLMAccountPreferences::displayExpanded() const
{
    return m_dictionary.value(Keys::displayExpanded).toBool();
}

void TLMAccountPreferences::setCheckPrintingStartingCheckNumber(qint64 checkNumber)
{
    m_dictionary.insert(Keys::checkPrintingStartingCheckNumber, checkNumber);
}

qint64 TLMAccountPreferences::checkPrintingStartingCheckNumber() const
{
    // Looked up with constFind so that an absent key gives 100 without passing an invalid value to
    // the conversion. A stored 0 is present and stays 0.
    const auto found = m_dictionary.constFind(Keys::checkPrintingStartingCheckNumber);
    return found == m_dictionary.constEnd()
               ? 100
               : QVIntegerFromNumber<qint64>(*found, 100, "starting check number");
}

void TLMAccountPreferences::setScheduleReminderIntervalStyle(qint64 style)
{
    m_dictionary.insert(Keys::scheduleReminderIntervalStyle, style);
}

qint64 TLMAccountPreferences::scheduleReminderIntervalStyle() const
{
    return QVIntegerFromNumber<qint64>(m_dictionary.value(Keys::scheduleReminderIntervalStyle), 0,
                                       "reminder interval style");
}

void TLMAccountPreferences::setScheduleReminderLastReminderDate(const QDateTime &date)
{
    // An invalid date is stored as a number, not removed, so it reads back as a valid date, the
    // reference date.
    m_dictionary.insert(Keys::scheduleReminderLastReminderDate,
                        date.isValid() ? QVTimeIntervalSinceReferenceDate(date) : 0.0);
}

QDateTime TLMAccountPreferences::scheduleReminderLastReminderDate() const
{
    const QVariant stored = m_dictionary.value(Keys::scheduleReminderLastReminderDate);
    // An absent key converts to 0.0 and so returns the reference date from here, with nothing
    // logged. The lines below are reached only when the stored number is one that gives no date.
    if (const std::optional<QDateTime> date =
            QVCheckedDateWithTimeIntervalSinceReferenceDate(stored.toDouble()))
        return *date;
    QVLogUncheckedNumber("last reminder date", stored);
    // Dereferenced unchecked, which relies on 0 converting to a date.
    return *QVCheckedDateWithTimeIntervalSinceReferenceDate(0);
}

int32_t TLMAccountPreferences::lastCheckNumber() const
{
    // The dictionary can hold 64-bit numbers but the answer has 32 bits: a stored 3000000000 is
    // above 2147483647 and gives 0, not a wrapped negative number.
    return QVIntegerFromNumber<int32_t>(m_dictionary.value(Keys::lastCheckNumber), 0, "last check number");
}

// The fallback is worked out at each call, so with no usable stored value the answer moves on with
// the current day.
int32_t TLMAccountPreferences::lastEntryDate() const
{
    return QVIntegerFromNumber<int32_t>(m_dictionary.value(Keys::lastEntryDate),
                                        QVNSDateAdditions::dateNumber(QVCurrentDate()), "last entry date");
}
