// The view state of one account that is no ledger data: the columns, sort and selection of each list
// that shows it, whether its row in the accounts list is expanded, the date and check number of the
// last entry typed in, the first check number offered for printing, and the schedule reminder
// period. The preferences of the all-zero identifier hold the same for the All Accounts view.
//
// Every value lives in one dictionary (keys in model/TLMAccountPreferencesKeys.h), so that the whole
// state is stored as one keyed archive of property-list values. The document keeps one object per
// account, made from one of the two class templates, and stores each under this installation's
// identifier and as the shared copy that other installations fall back on.
//
// Tables are named by an identifier ("entry", "reconcile", …); every table operation looks the table
// up and makes it when it is missing, so reading a table never seen makes it. A null QString stands
// for no identifier: reads then answer the value given below, writes do nothing.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

class TLMAccountPreferences
{
public:
    // The values of "scheduleReminderIntervalStyle".
    enum ScheduleReminderIntervalStyle : qint64 {
        FiveMinutes = 0,
        FifteenMinutes = 1,
        ThirtyMinutes = 2,
        OneHour = 3,
        OnceADayAtMidnight = 10,
        Never = 100,
    };

    // The templates that preferences of a new account (and of All Accounts) are copied from; the main
    // window sets them up with the columns of its tables. Null until set; null clears. Main thread.
    static void setDefaultAccountPreferences(std::shared_ptr<TLMAccountPreferences> preferences);
    static std::shared_ptr<TLMAccountPreferences> defaultAccountPreferences();
    static void setDefaultAllAccountsPreferences(std::shared_ptr<TLMAccountPreferences> preferences);
    static std::shared_ptr<TLMAccountPreferences> defaultAllAccountsPreferences();

    // The defaults: no tables, the null account, not expanded, today's date number as the last entry
    // date, check number 0, printing from check 100, reminders every fifteen minutes.
    TLMAccountPreferences();
    // The defaults, then the values of a stored dictionary: each table that has an identifier is
    // rebuilt through the setters below (values of a table of the wrong kind are left out, tables
    // without an identifier skipped), the other keys are copied. When the stored form has no
    // reminder style, it follows the application's reminder interval.
    explicit TLMAccountPreferences(const QVariantMap &dictionary);

    // A new object with a copy of the dictionary: changing one never changes the other.
    [[nodiscard]] std::shared_ptr<TLMAccountPreferences> copy() const;
    QVariantMap asDictionary() const { return m_dictionary; }
    // Keeps the dictionary as given; nullopt restores the defaults.
    void setDictionary(const std::optional<QVariantMap> &dictionary);
    // An invalid value removes the key.
    void setObject(const QVariant &value, const QString &key);
    QVariant objectForKey(const QString &key) const { return m_dictionary.value(key); }

    // The stored form: a keyed archive (binary property list) of asDictionary(); empty, with the
    // reason in `error`, when a value set through setObject has no property-list form.
    [[nodiscard]] QByteArray archivedData(QString *error = nullptr) const;
    // Preferences read from their stored form; null, with a log line, when the data is empty, no
    // keyed archive of a dictionary, or names any class but the property-list value classes.
    [[nodiscard]] static std::shared_ptr<TLMAccountPreferences>
    accountPreferencesWithArchivedData(const QByteArray &data);
    // The dictionary of a stored form, as it was archived; nullopt, with the same log line, where
    // accountPreferencesWithArchivedData gives null.
    [[nodiscard]] static std::optional<QVariantMap> dictionaryWithArchivedData(const QByteArray &data);

    void setAccount(const QVUIID &account);
    // The null identifier when none is stored.
    QVUIID account() const;

    // A copy of the table of that identifier, made when missing; an empty map for no identifier.
    // Tables change only through the setters below.
    QVariantMap tableWithIdentifier(const QString &tableIdentifier);
    // Appends a new table (not sorted descending, no selected column, row -1, no columns).
    QVariantMap newTableWithIdentifier(const QString &tableIdentifier);

    // "" for no identifier.
    QString selectedColumnIdentifierForTableIdentifier(const QString &tableIdentifier);
    // -1 for no identifier.
    qint64 selectedRowForTableIdentifier(const QString &tableIdentifier);
    // 0 when the table holds none; -1 for no identifier.
    qint64 selectedEntryIndexForTableIdentifier(const QString &tableIdentifier);
    // The 8-byte identifier data of the selected records; nullopt when none are stored.
    std::optional<QVariantList> selectedIdeesForTableIdentifier(const QString &tableIdentifier);
    // The first column of the table with that identifier; nullopt when either identifier is null or
    // no column matches.
    std::optional<QVariantMap> columnWithIdentifier(const QString &columnIdentifier,
                                                    const QString &tableIdentifier);
    QVariantList columnsForTableIdentifier(const QString &tableIdentifier);
    bool sortDescendingForTableIdentifier(const QString &tableIdentifier);

    void setSortDescending(bool sortDescending, const QString &tableIdentifier);
    // Does nothing when either identifier is null.
    void setSelectedColumnIdentifier(const QString &columnIdentifier, const QString &tableIdentifier);
    // A negative row or index is ignored.
    void setSelectedRow(qint64 row, const QString &tableIdentifier);
    void setSelectedEntryIndex(qint64 entryIndex, const QString &tableIdentifier);
    // nullopt removes the selection.
    void setSelectedIdees(const std::optional<QVariantList> &idees, const QString &tableIdentifier);
    void setColumns(const QVariantList &columns, const QString &tableIdentifier);

    // Store the three values as given (a negative row or index too); a null column identifier leaves
    // the stored one, since a property list holds no null.
    void setSelectedColumnIdentifier(const QString &columnIdentifier, bool sortDescending, qint64 selectedRow,
                                     const QString &tableIdentifier);
    void setSelectedColumnIdentifierWithEntryIndex(const QString &columnIdentifier, bool sortDescending,
                                                   qint64 selectedEntryIndex, const QString &tableIdentifier);
    // Through the single setters above, so their guards apply.
    void setSelectedColumnIdentifier(const QString &columnIdentifier, bool sortDescending, qint64 selectedRow,
                                     const QVariantList &columns, const QString &tableIdentifier);
    void setSelectedColumnIdentifierWithEntryIndex(const QString &columnIdentifier, bool sortDescending,
                                                   qint64 selectedEntryIndex, const QVariantList &columns,
                                                   const QString &tableIdentifier);

    void setDisplayExpanded(bool displayExpanded);
    // false when absent.
    bool displayExpanded() const;
    void setCheckPrintingStartingCheckNumber(qint64 checkNumber);
    // 100 when absent.
    qint64 checkPrintingStartingCheckNumber() const;
    void setScheduleReminderIntervalStyle(qint64 style);
    // 0 when absent.
    qint64 scheduleReminderIntervalStyle() const;
    // A null date stores 0 (the reference date).
    void setScheduleReminderLastReminderDate(const QDateTime &date);
    // The reference date (1 January 2001) when absent or not a date.
    QDateTime scheduleReminderLastReminderDate() const;
    // The number and date of the last entry typed in; a stored value that no 32-bit integer holds
    // gives the default (0, today's date number).
    int32_t lastCheckNumber() const;
    int32_t lastEntryDate() const;

private:
    QVariantMap m_dictionary;

    // Changes the table of that identifier (made when missing) in place.
    template <typename Change> void changeTable(const QString &tableIdentifier, Change change);
};
