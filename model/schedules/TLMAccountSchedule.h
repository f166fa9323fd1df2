// A scheduled entry: an entry that repeats. It carries every field of an entry, its date being the
// start date, and adds a repeat rule, an end rule, a weekend rule and the occurrences already
// committed into the register or skipped. Its account owns it in the account's schedule list.
// A schedule is one row of `schedules`, its split lines rows of `schedulesplitlineitems`, its
// committed occurrences rows of `schedulecommittedentries`, its removal a row of
// `removedschedules`. The next occurrence and the pending count are cached in the object only:
// never stored, and started afresh by every new object and every copy.
#pragma once

#include "model/entries/TLMAccountEntry.h"
#include "model/schedules/TLMCommittedEntryRecord.h"

#include <QList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class TLMAccountSchedule : public TLMAccountEntry
{
public:
    // Repeat codes (`repeatIntervalType`); N is `repeatInterval`.
    enum RepeatIntervalType : int32_t {
        Once = 0,
        Daily = 1,
        Weekly = 2,
        Biweekly = 3,
        Monthly = 4,
        Yearly = 5,
        LastDayOfMonth = 6,
        Quarterly = 10,
        LastDayOfQuarter = 11,
        EveryNDays = 20,
        EveryNWeeks = 21,
        EveryNMonths = 22,
        EveryNYears = 23,
        EveryNQuarters = 24,
    };
    // Forms of the custom month and year rules (`customIntervalType`).
    enum CustomIntervalType : int32_t {
        OrdinalWeekdays = 0,
        DaysOfMonth = 10,
    };
    // End rules (`repeatUntilType`): `repeatUntil` is the number of occurrences, committed and
    // skipped ones included, or the last allowed date number.
    enum RepeatUntilType : int32_t {
        Forever = 1,
        NumberOfTimes = 2,
        UntilDate = 3,
    };
    // Weekend rules (`alternateDayStyle`) for an occurrence on a Saturday or Sunday.
    enum AlternateDayStyle : int32_t {
        NoAlternateDay = 0,
        PrecedingFriday = 1,
        FollowingMonday = 2,
    };
    using CommittedEntries = QList<TLMCommittedEntryRecord>;
    // The cached pending count and what it was computed for.
    struct PendingCountCache
    {
        int32_t date = 0;
        double modifiedDate = 0;
        int32_t count = 0;
    };

    // A monthly schedule, every 1, forever, without weekend rule; its custom rule is the first
    // of the month's days, on today's day of the month.
    TLMAccountSchedule();
    // A schedule from its dictionary form: the entry's keys, then the rule's; a rule key that is
    // missing is logged and keeps its default. Never reconciled, imported or void.
    explicit TLMAccountSchedule(const QVariantMap &dictionary);

    // A new schedule from the other's dictionary form, in the other's account.
    static std::shared_ptr<TLMAccountSchedule> scheduleWithSchedule(const TLMAccountSchedule &schedule);
    // A schedule, made by scheduleWithSchedule.
    std::shared_ptr<TLMAccountEntry> copy() const override;

    // The entry's dictionary, then the eight rule keys and "committedEntries".
    QVariantMap asDictionary() const override;

    // The account loader's columns of `schedules`, in this order, each with its table's name.
    static constexpr const char *SQLite3ColumnList =
        "schedules.accountCreator,schedules.accountNumber,schedules.creator,schedules.number,schedules.date,"
        "schedules.amount,schedules.checkNumber,schedules.entryFlags,schedules.categoryCreator,"
        "schedules.categoryNumber,schedules.typeCreator,schedules.typeNumber,schedules.description,"
        "schedules.toFrom,schedules.notes,schedules.linkedAccountCreator,schedules.linkedAccountNumber,"
        "schedules.linkedExchangedAmount,schedules.modifiedDate,schedules.userModifiedDate,"
        "schedules.repeatIntervalType,schedules.repeatInterval,schedules.customIntervalType,"
        "schedules.customIntervalQualifier,schedules.customIntervalData,schedules.repeatUntilType,"
        "schedules.repeatUntil,schedules.alternateDayStyle";
    enum class SQLite3Column {
        accountCreator,
        accountNumber,
        creator,
        number,
        date,
        amount,
        checkNumber,
        entryFlags,
        categoryCreator,
        categoryNumber,
        typeCreator,
        typeNumber,
        description,
        toFrom,
        notes,
        linkedAccountCreator,
        linkedAccountNumber,
        linkedExchangedAmount,
        modifiedDate,
        userModifiedDate,
        repeatIntervalType,
        repeatInterval,
        customIntervalType,
        customIntervalQualifier,
        customIntervalData,
        repeatUntilType,
        repeatUntil,
        alternateDayStyle,
    };

    // The dictionary form of the row the statement stands on (SQLite3ColumnList), with the
    // schedule's committed occurrences and split lines read from their tables in the order they
    // were stored. An empty map for a null statement, and when those rows cannot all be read: a
    // schedule without its committed occurrences would offer them again, and its next write would
    // replace the stored ones. The errors are in the calling thread's error scope.
    static QVariantMap SQLite3ToScheduleDictionary(sqlite3_stmt *statement);
    // Inserts or updates the schedule's row, then rewrites its committed occurrences and its split
    // lines whole. All writers are all or nothing, as the entry's.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const override;
    // Sets the modification time to now and stores only that column; a schedule without a row is
    // written whole. A failure keeps the previous time.
    [[nodiscard]] bool updateModifiedDateWithSQLite3(sqlite3 *database) override;
    // Deletes the row and the split lines and adds a tombstone with the time of the removal. The
    // committed occurrences' rows stay.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const override;
    // Replaces the stored committed occurrences with the schedule's list, in list order.
    [[nodiscard]] bool writeCommittedEntriesToSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeCommittedEntriesFromSQLite3(sqlite3 *database) const;

    // The rule. Setters store the value and nothing else: whoever changes the rule, the start
    // date or the committed occurrences marks the next date stale afterwards.
    int32_t repeatIntervalType() const { return m_repeatIntervalType; }
    void setRepeatIntervalType(int32_t value) { m_repeatIntervalType = value; }
    int32_t repeatInterval() const { return m_repeatInterval; }
    void setRepeatInterval(int32_t value) { m_repeatInterval = value; }
    int32_t customIntervalType() const { return m_customIntervalType; }
    void setCustomIntervalType(int32_t value) { m_customIntervalType = value; }
    int32_t customIntervalQualifier() const { return m_customIntervalQualifier; }
    void setCustomIntervalQualifier(int32_t value) { m_customIntervalQualifier = value; }
    int32_t customIntervalData() const { return m_customIntervalData; }
    void setCustomIntervalData(int32_t value) { m_customIntervalData = value; }
    int32_t repeatUntilType() const { return m_repeatUntilType; }
    void setRepeatUntilType(int32_t value) { m_repeatUntilType = value; }
    int32_t repeatUntil() const { return m_repeatUntil; }
    void setRepeatUntil(int32_t value) { m_repeatUntil = value; }
    int32_t alternateDayStyle() const { return m_alternateDayStyle; }
    void setAlternateDayStyle(int32_t value) { m_alternateDayStyle = value; }

    // The schedule's own list, in ascending order of committed date.
    const CommittedEntries &committedEntries() const { return m_committedEntries; }

    // The sentence that spells out a custom rule (codes 21 to 24), such as "Every 2 weeks on Monday
    // and Thursday"; empty for every other code (TLMAccountScheduleDescription.cpp). Weekday and
    // month names come from one formatter in the user's locale, kept for the run.
    QString customScheduleDescription() const;
    // Ascending order by next occurrence, none coming after every date and equal dates ordered by
    // identifier (creator, then number); the reversed form answers exactly the opposite.
    int nextEntryDateIsGreaterThan(TLMAccountSchedule &other);
    int nextEntryDateIsGreaterThan_Reversed(TLMAccountSchedule &other);

    // True when the repeat code allows a weekend rule.
    bool canUseAlternateDays() const;
    // True when the repeat code counts as customizable.
    bool canBeCustomized() const;

    // Occurrences (TLMAccountScheduleDates.cpp). The dates of the range from..to, both included,
    // on which the schedule falls due and that are neither committed nor skipped, ascending and
    // distinct, bounded by the end rule. Nothing while the account has its schedules disabled, for
    // a reversed range, an unknown code or form, or a custom repeat interval below 1.
    std::vector<int32_t> entryDatesFromDate(int32_t from, int32_t to) const;
    // The date moved by the weekend rule: back to the Friday before or on to the Monday after.
    int32_t adjustDateForAlternateDayStyle(int32_t date) const;
    // A new entry for the occurrence of `date`: the schedule's entry fields and split lines, its
    // account and identifier, scheduled, modified now. It is in no account's list.
    std::shared_ptr<TLMAccountEntry> entryForDate(int32_t date) const;
    // One new entry per date of entryDatesFromDate, in the same order.
    QList<std::shared_ptr<TLMAccountEntry>> entriesFromDate(int32_t from, int32_t to) const;
    // Every due occurrence not yet committed from the start date up to the day of `date`.
    QList<std::shared_ptr<TLMAccountEntry>> evaluateForDate(const QDateTime &date) const;

    // Next occurrence and pending count (TLMAccountScheduleNextDate.cpp). The date number of the
    // earliest occurrence not yet committed, or -1 when there is none; cached until
    // recacheNextEntryDate.
    int32_t nextEntryDate();
    // The occurrences from the start date to today not yet committed; cached per day and per
    // modification time of the schedule.
    int32_t numberOfPendingScheduledEntries();
    // Whether an occurrence of that date was committed or skipped (binary search).
    bool dateIsCommitted(int32_t date) const;
    // Records the entry's date as committed with its identifier and its linked entry's, keeping
    // the list in date order; a date already recorded is left as it is. Touches neither the
    // modification time nor the caches nor the database.
    void commitEntry(const TLMAccountEntry *entry);
    // Takes back the record of that date (an occurrence whose commit could not be stored).
    void uncommitDate(int32_t date);

    // The caches: the next occurrence's date number (-1 none, -2 stale) and the pending count.
    int32_t cachedNextEntryDate() const { return m_nextEntryDate; }
    void setCachedNextEntryDate(int32_t date) { m_nextEntryDate = date; }
    // Marks the cached next occurrence stale.
    void recacheNextEntryDate() { m_nextEntryDate = -2; }
    const PendingCountCache &pendingCountCache() const { return m_pendingCountCache; }
    void setPendingCountCache(const PendingCountCache &cache) { m_pendingCountCache = cache; }

protected:
    // After the entry's reader: the rule keys, then the committed occurrences, sorted by date.
    void initWithDictionary(const QVariantMap &dictionary) override;
    const char *SQLite3SplitLineItemsTable() const override { return "schedulesplitlineitems"; }

private:
    // False when the rule can give no date at all, however far the search goes.
    bool canGiveDates() const;
    int32_t findNextEntryDate() const;
    // The schedule's own row, inserted or updated, inside writeToSQLite3's savepoint.
    [[nodiscard]] bool writeRowToSQLite3(sqlite3 *database) const;
    // Deletes the rows of the committed occurrences, in the caller's savepoint and error scope.
    [[nodiscard]] bool deleteCommittedRows(sqlite3 *database) const;

    int32_t m_repeatIntervalType = Monthly;
    int32_t m_repeatInterval = 1;
    int32_t m_customIntervalType = DaysOfMonth;
    int32_t m_customIntervalQualifier = 1;
    int32_t m_customIntervalData = 0;
    int32_t m_repeatUntilType = Forever;
    int32_t m_repeatUntil = 1;
    int32_t m_alternateDayStyle = NoAlternateDay;
    CommittedEntries m_committedEntries;
    int32_t m_nextEntryDate = -2;
    PendingCountCache m_pendingCountCache;
};
