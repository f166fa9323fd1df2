// Account preferences from and to their stored form: the dictionary kept in a document's
// accountPreferences rows as a keyed archive. Blobs come from documents that other installations and
// older versions wrote, so they are read as property-list values only and never half made.
#include "model/preferences/TLMAccountPreferences.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVCheckedNumbers.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMModelPreferences.h"
#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyListValue.h"

namespace Keys = TLMAccountPreferencesKeys;

namespace {

// Booleans count as numbers too, so a sortDescending stored as 1 or as true is accepted alike; a
// text such as "1" is not.
bool isNumber(const QVariant &value)
{
    switch (QVPropertyListKindOf(value)) {
    case QVPropertyListKind::Boolean:
    case QVPropertyListKind::Integer:
    case QVPropertyListKind::Unsigned:
    case QVPropertyListKind::Real:
        return true;
    default:
        return false;
    }
}

// Checked before toList(), which would turn a value of another kind into an empty list and so hide
// that nothing usable was stored.
bool isArray(const QVariant &value)
{
    return QVPropertyListKindOf(value) == QVPropertyListKind::Array;
}

// Rebuilds one stored table through the setters, so that its values pass their guards; a table
// without a text identifier is skipped.
void readTable(TLMAccountPreferences &preferences, const QVariantMap &table)
{
    // The type is compared rather than converted: toString() would turn a stored number 5 into "5"
    // and make a table that no list asks for.
    const QVariant identifier = table.value(Keys::identifier);
    if (identifier.typeId() != QMetaType::QString)
        return;
    const QString tableIdentifier = identifier.toString();

    const QVariant columns = table.value(Keys::columns);
    if (isArray(columns))
        preferences.setColumns(columns.toList(), tableIdentifier);
    else
        QVLog(QStringLiteral("No columns defined for account preferences"));
    // The new table already holds row -1, and setSelectedRow ignores negative rows, so a number
    // that comes out as -1 leaves that value in place.
    if (const QVariant row = table.value(Keys::selectedRow); isNumber(row))
        preferences.setSelectedRow(QVIntegerFromNumber<qint64>(row, -1, "selected row"), tableIdentifier);
    // A new table has no entry index at all; setSelectedEntryIndex ignores negatives, so after a
    // -1 the key stays absent.
    if (const QVariant index = table.value(Keys::selectedEntryIndex); isNumber(index))
        preferences.setSelectedEntryIndex(QVIntegerFromNumber<qint64>(index, -1, "selected entry index"),
                                          tableIdentifier);
    // An absent or mistyped list is not passed on, which keeps "nothing stored" apart from "stored
    // but empty" for selectedIdeesForTableIdentifier.
    if (const QVariant idees = table.value(Keys::selectedIdees); isArray(idees))
        preferences.setSelectedIdees(idees.toList(), tableIdentifier);
    const QVariant column = table.value(Keys::selectedColumn);
    if (column.typeId() == QMetaType::QString)
        preferences.setSelectedColumnIdentifier(column.toString(), tableIdentifier);
    else
        QVLog(QStringLiteral("No selectedColumn defined for account preferences"));
    const QVariant sortDescending = table.value(Keys::sortDescending);
    if (isNumber(sortDescending))
        preferences.setSortDescending(sortDescending.toBool(), tableIdentifier);
    else
        QVLog(QStringLiteral("No sortDescending defined for account preferences"));
}

// The reminder style that matches the application's reminder interval, for preferences stored
// before each account had its own.
qint64 styleForReminderInterval()
{
    // Without installed preferences the switch gets 900 and ends in the default case. So does an
    // interval with no style of its own: 600 gives FifteenMinutes, while 1800 gives ThirtyMinutes.
    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    switch (preferences ? preferences->scheduleReminderInterval() : 900) {
    case 300:
        return TLMAccountPreferences::FiveMinutes;
    case 1800:
        return TLMAccountPreferences::ThirtyMinutes;
    case 3600:
        return TLMAccountPreferences::OneHour;
    default:
        return TLMAccountPreferences::FifteenMinutes;
    }
}

} // namespace

// The default constructor runs first, so a key that is missing from the dictionary keeps whatever
// that constructor gave it.
TLMAccountPreferences::TLMAccountPreferences(const QVariantMap &dictionary) : TLMAccountPreferences()
{
    if (dictionary.contains(Keys::account))
        m_dictionary.insert(Keys::account, dictionary.value(Keys::account));
    else
        QVLog(QStringLiteral("No Account defined for account preferences"));
    if (dictionary.contains(Keys::accountNumber))
        m_dictionary.insert(Keys::accountNumber, dictionary.value(Keys::accountNumber));

    // toList() and toMap() give empty containers for missing or mistyped values: without tables
    // the loop does nothing, and an entry that is no dictionary has no identifier, so readTable
    // skips it.
    for (const QVariant &table : dictionary.value(Keys::tables).toList())
        readTable(*this, table.toMap());

    // These values are copied unchecked, in whatever kind they were stored.
    for (const QString &key : {Keys::displayExpanded, Keys::lastEntryDate, Keys::lastCheckNumber,
                               Keys::checkPrintingStartingCheckNumber, Keys::scheduleReminderLastReminderDate,
                               Keys::scheduleReminderIntervalStyle})
        if (dictionary.contains(key))
            m_dictionary.insert(key, dictionary.value(key));
    // Only an absent style is derived from the application's interval; a stored one has been
    // copied above and is not replaced.
    if (!dictionary.contains(Keys::scheduleReminderIntervalStyle))
        m_dictionary.insert(Keys::scheduleReminderIntervalStyle, styleForReminderInterval());
}

QByteArray TLMAccountPreferences::archivedData(QString *error) const
{
    return QVKeyedArchiveDataWithRootObject(m_dictionary, error);
}

// The error text alone decides the outcome. Empty data never reaches the unarchiver, and an error
// from the unarchiver takes precedence over the check of the root's kind. An archive of an empty
// dictionary is a success and returns an empty map, not nullopt.
std::optional<QVariantMap> TLMAccountPreferences::dictionaryWithArchivedData(const QByteArray &data)
{
    QString error;
    const QVariant root = data.isEmpty() ? QVariant() : QVKeyedArchiveObjectWithData(data, &error);
    if (data.isEmpty())
        error = QStringLiteral("the data is empty");
    else if (error.isEmpty() && root.typeId() != QMetaType::QVariantMap)
        error = QStringLiteral("the archive holds no dictionary");
    if (!error.isEmpty()) {
        QVLog(QStringLiteral("Account preferences could not be read: %@"), error);
        return std::nullopt;
    }
    return root.toMap();
}

// Null means that the data could not be read, for which dictionaryWithArchivedData has logged the
// reason; a readable dictionary that lacks keys still gives an object.
std::shared_ptr<TLMAccountPreferences>
TLMAccountPreferences::accountPreferencesWithArchivedData(const QByteArray &data)
{
    const std::optional<QVariantMap> dictionary = dictionaryWithArchivedData(data);
    return dictionary ? std::make_shared<TLMAccountPreferences>(*dictionary) : nullptr;
}
