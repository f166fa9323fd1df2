// A filter: the ordered condition groups that select entries, and split line items of entries,
// from a list, and the totals of what they select. A smart folder is a filter stored with its
// account, or with the document when it belongs to All Accounts; the quick filter of a list and
// an account summary's filter are built afresh and never stored. A filter keeps nothing between
// calls: each call applies its conditions to the list it is given, so one filter may be applied on
// a worker thread as long as nobody changes it meanwhile.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/records/TLMSyncing.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class TLMAccount;
class TLMCurrency;
struct sqlite3;
struct sqlite3_stmt;

using TLMFilterConditionGroupList = QList<std::shared_ptr<TLMFilterConditionGroup>>;

class TLMFilter : public TLMSyncing
{
public:
    // The columns of `filters` that every statement handed to the readers selects, in this order.
    static constexpr const char *SQLite3ColumnList =
        "name,creator,number,accountCreator,accountNumber,modifiedDate";
    enum class SQLite3Column {
        name,
        creator,
        number,
        accountCreator,
        accountNumber,
        modifiedDate,
    };
    // The dictionary form of the filter whose `filters` row the statement stands on, with its
    // groups and their conditions in stored order. Empty for a null statement, and when the groups
    // or conditions cannot all be read: a filter with some of them missing would be stored so by
    // its next write.
    static QVariantMap SQLite3ToFilterDictionary(sqlite3_stmt *statement);
    // The filter of that dictionary; null when it could not be read whole.
    [[nodiscard]] static std::shared_ptr<TLMFilter> filterWithSQLite3(sqlite3_stmt *statement);
    // Deletes the filter's row, its groups and their conditions, and when bit 0x1 of `style` is set
    // adds a `removedfilters` row with the time of the removal. All or nothing; false with the
    // errors in the caller's error scope.
    [[nodiscard]] static bool removeFilterIdee(const QVUIID &idee, sqlite3 *database,
                                               int32_t trackRemovesStyle);
    // A new filter from the other's dictionary form, sharing nothing with it and belonging to no
    // account; null for null.
    static std::shared_ptr<TLMFilter> filterWithFilter(const TLMFilter *filter);

    // Name "", a null identifier, no account, no groups, modified now.
    TLMFilter();
    // The keys that are present, over the values of a new filter; "account" is not read: the owner
    // sets the account.
    explicit TLMFilter(const QVariantMap &dictionary);
    // A filter owns its groups; copies go through filterWithFilter.
    TLMFilter(const TLMFilter &) = delete;
    TLMFilter &operator=(const TLMFilter &) = delete;

    // "name", "idee", "account" (a null identifier without account), "modifiedDate", "conditionGroups".
    QVariantMap asDictionary() const;

    // Rows: the `filters` row inserted or updated, and the group and condition rows replaced,
    // those of groups the filter no longer has included. All or nothing; a null database answers
    // false at once.
    [[nodiscard]] bool writeToSQLite3(sqlite3 *database) const;
    // Sets the modification time to now and stores only that column; a filter without a row is
    // written whole. A failure keeps the previous time.
    [[nodiscard]] bool updateModifiedDateWithSQLite3(sqlite3 *database);
    // removeFilterIdee with the filter's identifier and the style 0x1.
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database) const;
    [[nodiscard]] bool removeFromSQLite3(sqlite3 *database, int32_t trackRemovesStyle) const;

    QString name() const { return m_name; }
    // A null text stores "".
    void setName(const QString &name);
    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    // The account whose smart folder this is; null for the document's and for unstored filters. Not owned.
    TLMAccount *account() const { return m_account; }
    void setAccount(TLMAccount *account) { m_account = account; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }

    // Appends the group unless it is null or this very group is in the filter already.
    void addConditionGroup(const std::shared_ptr<TLMFilterConditionGroup> &group);
    // The list itself, in the order the groups apply.
    TLMFilterConditionGroupList &conditionGroups() { return m_conditionGroups; }
    const TLMFilterConditionGroupList &conditionGroups() const { return m_conditionGroups; }

    // What passes: the groups of logic 0 narrow one running selection, each group of logic 1 adds
    // what it selects from the whole input; the narrowed entries come first, in input order, then
    // the added ones in the order they were added. Groups of another logic are skipped.
    TLMFilterEntryList filterEntries(const TLMFilterEntryList &entries) const;
    // The items that the groups select the same way, in input order.
    TLMFilterSplitLineItemList filterSplitLineItems(const TLMFilterSplitLineItemList &items) const;

    // The sum of what passes, rounded to cents: void entries add nothing, a split entry adds the
    // amounts of its items that pass.
    double filterAndTotalEntries(const TLMFilterEntryList &entries) const;
    // The same, each account's run of entries converted from the account's currency into `base`;
    // null `base` gives the plain total.
    double filterAndTotalEntries(const TLMFilterEntryList &entries, const TLMCurrency *base) const;
    // The same two for entries dated up to today.
    double filterAndTodaysTotalEntries(const TLMFilterEntryList &entries) const;
    double filterAndTodaysTotalEntries(const TLMFilterEntryList &entries, const TLMCurrency *base) const;

private:
    // The narrowed and the added split line items, as the groups select them in turn.
    template <typename List>
    void runGroups(const List &input, List &andSet, List &orSet,
                   List (TLMFilterConditionGroup::*apply)(const List &) const) const;
    double total(const TLMFilterEntryList &entries, const TLMCurrency *base, bool onlyUpToToday) const;

    QString m_name = QStringLiteral("");
    QVUIID m_idee;
    TLMAccount *m_account = nullptr;
    TLMFilterConditionGroupList m_conditionGroups;
    double m_modifiedDate = 0;
};
