// The preferences' defaults, setter rules and the shared object.

#include "model/preferences/TLMPreferences.h"

#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/numbers/QVGeometry.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVPrintInfo.h"

#include <QLocale>

#include <algorithm>

TLMPreferences::TLMPreferences()
{
    setDefaults();
}

// Starts from the field initializers in Values, then fills the fields that need work. Passing
// null, nullopt or empty values to the setters makes each of them apply its own default, so that
// the rule stands in one place.
void TLMPreferences::setDefaults()
{
    {
        // Replacing all of Values also replaces the fields that other threads may read, hence the
        // lock. The block ends before the setters run, because a std::mutex must not be locked
        // again by the thread that holds it.
        std::lock_guard guard(m_lock);
        m = Values{};
    }
    setUniqueID(QString());
    // Values leaves both separators null; they follow the default locale, for example "." and ","
    // for US English but "," and "." for German.
    const QLocale locale;
    m.QIFImportDecimalSeparator = locale.decimalPoint();
    m.QIFImportThousandsSeparator = locale.groupSeparator();
    setAccountsFileLocation(QString());
    setEntryListsGridColor(std::nullopt);
    setNonEntryListsGridColor(std::nullopt);
    setAlternatingRowColors({});
    setPrintInfo({});
}

TLMPreferences *TLMPreferences::sharedPreferences()
{
    // The initializer of a local static runs once, even when threads race for it. Installing
    // inside it means that whoever gets this pointer also finds the model's preferences installed.
    // As the object is never deleted, the installed pointer cannot dangle.
    static TLMPreferences *const shared = [] {
        auto *preferences = new TLMPreferences; // lives as long as the process
        TLMModelPreferences::setSharedPreferences(preferences);
        return preferences;
    }();
    return shared;
}

// Static, because the field initializers of Values call it while the object is still being built.
QVRGBAColor TLMPreferences::defaultDepositsColor()
{
    return {0.13333, 0.56471, 0.0, 1.0};
}

QVRGBAColor TLMPreferences::defaultDebitsColor()
{
    return {0.67059, 0.1098, 0.0, 1.0};
}

QVRGBAColor TLMPreferences::defaultEntryListsGridColor()
{
    return QVRGBAColor::colorWithCalibratedWhite(0.87, 1.0);
}

QVRGBAColor TLMPreferences::defaultNonEntryListsGridColor()
{
    return QVRGBAColor::colorWithCalibratedWhite(0.76, 1.0);
}

QList<QVRGBAColor> TLMPreferences::defaultAlternatingRowColors()
{
    return {QVRGBAColor::colorWithCalibratedWhite(1.0, 1.0), {0.95686, 0.96078, 0.96078, 1.0}};
}

void TLMPreferences::setUniqueID(const QString &value)
{
    // Only null makes a new identifier; an empty text that is not null is stored as it is.
    m.uniqueID = value.isNull() ? QVCreateUUIDString() : value;
}

void TLMPreferences::setBackupInterval(int value)
{
    if (value > 0)
        m.backupInterval = value;
}

void TLMPreferences::setUseColorsForAccountBalancesAndTotals(bool value)
{
    // Storing the same value again posts nothing, so observers hear of real changes only.
    if (m.useColorsForAccountBalancesAndTotals == value)
        return;
    // Stored before the notification, so that an observer that calls the getter reads the new
    // value.
    m.useColorsForAccountBalancesAndTotals = value;
    QVNotificationCenter::defaultCenter().postNotification(
        TLMPreferencesValueDidChangeNotification, this,
        {{TLMPreferencesValueDidChangeKey, QStringLiteral("useColorsForAccountBalancesAndTotals")}});
}

void TLMPreferences::setDebitsColor(const std::optional<QVRGBAColor> &value)
{
    m.debitsColor = value.value_or(defaultDebitsColor());
}

void TLMPreferences::setDepositsColor(const std::optional<QVRGBAColor> &value)
{
    m.depositsColor = value.value_or(defaultDepositsColor());
}

void TLMPreferences::setEntryFont(const QString &value)
{
    if (!value.isNull())
        m.entryFont = value;
}

// Sizes out of range are ignored, not clamped: 80 leaves a size of 12 at 12, while 6 and 72
// themselves are accepted.
void TLMPreferences::setFontSize(int &field, int value)
{
    if (value >= minimumFontSize && value <= maximumFontSize)
        field = value;
}

void TLMPreferences::setEntryFontSize(int value)
{
    setFontSize(m.entryFontSize, value);
}

QString TLMPreferences::accountsFont() const
{
    return lockedValue(m.accountsFont);
}

// Unlike setEntryFont, this stores a null text too.
void TLMPreferences::setAccountsFont(const QString &value)
{
    setLockedValue(m.accountsFont, value);
}

void TLMPreferences::setAccountsFontSize(int value)
{
    setFontSize(m.accountsFontSize, value);
}

QString TLMPreferences::otherListsFont() const
{
    return lockedValue(m.otherListsFont);
}

void TLMPreferences::setOtherListsFont(const QString &value)
{
    setLockedValue(m.otherListsFont, value);
}

void TLMPreferences::setOtherListsFontSize(int value)
{
    setFontSize(m.otherListsFontSize, value);
}

void TLMPreferences::setAccountListSortKey(const QString &value)
{
    if (!value.isNull())
        m.accountListSortKey = value;
}

void TLMPreferences::setScheduleReminderInterval(int value)
{
    if (value >= 1)
        m.scheduleReminderInterval = value;
}

void TLMPreferences::setQIFImportDecimalSeparator(const QString &value)
{
    m.QIFImportDecimalSeparator = value.isNull() ? QStringLiteral("") : value;
}

void TLMPreferences::setQIFImportThousandsSeparator(const QString &value)
{
    m.QIFImportThousandsSeparator = value.isNull() ? QStringLiteral("") : value;
}

// The limit depends on the current type, so set the type first when both change. From years, 30 is
// cut to 10 and stays 10 after a switch to days; with days set first, 30 is kept.
void TLMPreferences::setScheduleLookAhead(int value)
{
    m.scheduleLookAhead = std::clamp(value, 0, scheduleLookAheadMax());
}

void TLMPreferences::setScheduleLookAheadType(int value)
{
    // The type must be stored before scheduleLookAheadMax reads it. The count is only ever
    // lowered: 60 days become 52 on a switch to weeks, and going back to days leaves 52.
    m.scheduleLookAheadType = value;
    m.scheduleLookAhead = std::min(m.scheduleLookAhead, scheduleLookAheadMax());
}

int TLMPreferences::scheduleLookAheadMax() const
{
    // Type 3 falls to the default. No case is below 0, which std::clamp in setScheduleLookAhead
    // relies on for its bounds to be in order.
    switch (m.scheduleLookAheadType) {
    case 0:
        return 90; // days
    case 1:
        return 52; // weeks
    case 2:
        return 24; // months
    case 4:
        return 10; // years
    default:
        return 0; // today only
    }
}

void TLMPreferences::setEntrySplitSectionSize(const QSizeF &value)
{
    // Width and height are raised separately: {400, 300} becomes {492, 300}.
    m.entrySplitSectionSize = QVMaxSize(value, QSizeF(492, 250));
}

void TLMPreferences::setEntryNotesSectionSize(const QSizeF &value)
{
    m.entryNotesSectionSize = QVMaxSize(value, QSizeF(492, 220));
}

void TLMPreferences::setAllAccountsCategoriesSectionSize(const QSizeF &value)
{
    m.allAccountsCategoriesSectionSize = QVMaxSize(value, QSizeF(452, 252));
}

void TLMPreferences::setPreferencesCategoriesSectionSize(const QSizeF &value)
{
    // The minimum is a field here rather than a constant, so a size set before the minimum changes
    // has to be checked again; the setter of the minimum does that.
    m.preferencesCategoriesSectionSize = QVMaxSize(value, m.minPreferencesCategoriesSectionSize);
}

void TLMPreferences::setPreferencesCurrenciesSectionSize(const QSizeF &value)
{
    m.preferencesCurrenciesSectionSize = QVMaxSize(value, m.minPreferencesCurrenciesSectionSize);
}

void TLMPreferences::setMinPreferencesCategoriesSectionSize(const QSizeF &value)
{
    // The new minimum goes in first, then the current size passes through its setter again. A size
    // of {467, 252} under a minimum of {500, 200} becomes {500, 252}; lowering the minimum later
    // does not shrink it.
    m.minPreferencesCategoriesSectionSize = value;
    setPreferencesCategoriesSectionSize(m.preferencesCategoriesSectionSize);
}

void TLMPreferences::setMinPreferencesCurrenciesSectionSize(const QSizeF &value)
{
    m.minPreferencesCurrenciesSectionSize = value;
    setPreferencesCurrenciesSectionSize(m.preferencesCurrenciesSectionSize);
}

QVariantMap TLMPreferences::preferencesCategoriesColumnWidths() const
{
    // The copy is made while the lock is held, so the caller's map stays as it is when another one
    // is set.
    return lockedValue(m.preferencesCategoriesColumnWidths);
}

void TLMPreferences::setPreferencesCategoriesColumnWidths(const QVariantMap &value)
{
    // Replaces the whole map; widths of columns that the new map lacks are not carried over.
    setLockedValue(m.preferencesCategoriesColumnWidths, value);
}

QVariantMap TLMPreferences::preferencesCurrenciesColumnWidths() const
{
    return lockedValue(m.preferencesCurrenciesColumnWidths);
}

void TLMPreferences::setPreferencesCurrenciesColumnWidths(const QVariantMap &value)
{
    setLockedValue(m.preferencesCurrenciesColumnWidths, value);
}

void TLMPreferences::setEntryPrintFontSize(int value)
{
    setFontSize(m.entryPrintFontSize, value);
}

void TLMPreferences::setAccountsFileLocation(const QString &value)
{
    // An empty text that is not null is stored and does not select the default folder.
    m.accountsFileLocation = value.isNull() ? TLMApplicationSupportFolder() : value;
}

QByteArray TLMPreferences::lastAccountsFileBookmark() const
{
    return lockedValue(m.lastAccountsFileBookmark);
}

void TLMPreferences::setLastAccountsFileBookmark(const QByteArray &value)
{
    setLockedValue(m.lastAccountsFileBookmark, value);
}

void TLMPreferences::setEntryListsGridColor(const std::optional<QVRGBAColor> &value)
{
    m.entryListsGridColor = value.value_or(defaultEntryListsGridColor());
}

void TLMPreferences::setNonEntryListsGridColor(const std::optional<QVRGBAColor> &value)
{
    m.nonEntryListsGridColor = value.value_or(defaultNonEntryListsGridColor());
}

void TLMPreferences::setAlternatingRowColors(const QList<QVRGBAColor> &value)
{
    // An empty list is never stored, so readers have at least one row colour to pick from.
    m.alternatingRowColors = value.isEmpty() ? defaultAlternatingRowColors() : value;
}

void TLMPreferences::setPrintInfo(const QVariantMap &value)
{
    // The shared settings are fetched at the time of this call, and only when the given dictionary
    // is empty.
    m.printInfo = value.isEmpty() ? QVPrintInfo::sharedPrintInfo() : value;
}
