// Where the document's records name a category: the in-use tests that decide whether a category
// may be removed, and the substitution that points every record naming one category at another
// (merging duplicates, replacing a category before its removal). Entries, split lines, schedules
// and their split lines name a category by its identifier; every account is looked at, locked,
// hidden and excluded ones too.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "sqlite/QVsqlite3Savepoint.h"

#include <QSet>

#include <algorithm>

#include <vector>

namespace {

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

// Whether the record or one of its split lines names a category that passes `test`.
template <typename Test> bool namesCategory(const TLMAccountEntry &record, Test test)
{
    if (test(record.category()))
        return true;
    for (const auto &line : record.splitLineItems()) {
        if (test(line->category()))
            return true;
    }
    return false;
}

// Whether any entry (own lists and folders) or schedule of the accounts names such a category.
template <typename Test>
bool anyRecordNamesCategory(const QList<std::shared_ptr<TLMAccount>> &accounts, Test test)
{
    const auto anyIn = [&](const auto &records) {
        return std::any_of(records.begin(), records.end(),
                           [&](const auto &record) { return namesCategory(*record, test); });
    };
    for (const auto &account : accounts) {
        if (anyIn(account->entries()))
            return true;
        for (const auto &folder : account->folders()) {
            if (anyIn(folder->entries()))
                return true;
        }
        if (anyIn(account->schedules()))
            return true;
    }
    return false;
}

// What a substitution changed on one record, to be put back when it cannot be stored.
struct Substitution
{
    TLMAccountEntry *record;
    double modifiedDate;
    bool ownCategory;
    std::vector<TLMAccountEntrySplitLineItem *> lines;
};

// Points the record and its split lines from `oldIdee` to `newIdee`; true when anything changed,
// which is then noted in `changes`.
bool substitute(TLMAccountEntry &record, const QVUIID &newIdee, const QVUIID &oldIdee,
                std::vector<Substitution> &changes)
{
    Substitution change{&record, record.modifiedDate(), false, {}};
    for (const auto &line : record.splitLineItems()) {
        if (QVUIIDEqual(line->category(), oldIdee)) {
            line->setCategory(newIdee);
            change.lines.push_back(line.get());
        }
    }
    if (QVUIIDEqual(record.category(), oldIdee)) {
        record.setCategory(newIdee);
        change.ownCategory = true;
    }
    if (!change.ownCategory && change.lines.empty())
        return false;
    changes.push_back(std::move(change));
    return true;
}

} // namespace

bool TLMAccountsDocument::categoryIsInUse(const TLMAccountEntryCategory &category)
{
    const QVUIID idee = category.idee();
    return anyRecordNamesCategory(m_accounts, [&](const QVUIID &named) { return QVUIIDEqual(named, idee); });
}

bool TLMAccountsDocument::categoryChildrenAreInUse(const TLMAccountEntryCategory &category)
{
    // One walk over the records for every descendant at once.
    QSet<quint64> descendants;
    for (const auto &child : category.allChildren())
        descendants.insert(keyOf(child->idee()));
    if (descendants.isEmpty())
        return false;
    return anyRecordNamesCategory(m_accounts,
                                  [&](const QVUIID &named) { return descendants.contains(keyOf(named)); });
}

bool TLMAccountsDocument::substituteCategoryIdee(const QVUIID &newIdee, const QVUIID &oldIdee)
{
    std::vector<Substitution> changes;
    TLMAccountEntryList entries;
    QList<std::shared_ptr<TLMAccountSchedule>> schedules;
    for (const auto &account : std::as_const(m_accounts)) {
        const auto substituteIn = [&](const TLMAccountEntryList &list) {
            for (const auto &entry : list) {
                if (substitute(*entry, newIdee, oldIdee, changes))
                    entries.append(entry);
            }
        };
        substituteIn(account->entries());
        for (const auto &folder : account->folders())
            substituteIn(folder->entries());
        for (const auto &schedule : account->schedules()) {
            if (substitute(*schedule, newIdee, oldIdee, changes))
                schedules.append(schedule);
        }
    }
    if (changes.empty())
        return true;

    // Entries and schedules are stored together: a document whose schedules name the new category
    // while its entries still name the old one would be half merged.
    const double now = QVTimeIntervalSinceReferenceDate();
    for (const auto &schedule : std::as_const(schedules))
        schedule->setModifiedDate(now);
    sqlite3 *handle = database();
    const bool written =
        QVsqlite3RunWriterInSavepoint(handle, "substituteCategoryIdee", QVsqlite3ErrorScope::callers, [&] {
            for (const auto &schedule : std::as_const(schedules)) {
                if (!schedule->writeToSQLite3(handle))
                    return false;
            }
            return entries.isEmpty() || updateEntries(entries, handle);
        });
    if (written)
        return true;
    for (const Substitution &change : changes) {
        if (change.ownCategory)
            change.record->setCategory(oldIdee);
        for (TLMAccountEntrySplitLineItem *line : change.lines)
            line->setCategory(oldIdee);
        change.record->setModifiedDate(change.modifiedDate);
    }
    return false;
}

bool TLMAccountsDocument::mergeCategories(const std::shared_ptr<TLMAccountEntryCategory> &survivor,
                                          const TLMAccountEntryCategoryList &members, const QString &name,
                                          double now)
{
    if (!survivor)
        return false;
    // Where each member stood, to put it back when the merge cannot be stored.
    struct Place
    {
        std::shared_ptr<TLMAccountEntryCategory> member;
        TLMAccountEntryCategory *parent;
        qsizetype index;
        TLMAccountEntryCategoryList children;
    };
    std::vector<Place> places;
    for (const auto &member : members) {
        if (!member || member == survivor)
            continue;
        TLMAccountEntryCategory *parent = member->parent();
        const qsizetype index = parent ? parent->children().indexOf(member) : m_categories.indexOf(member);
        places.push_back({member, parent, index, member->children()});
    }
    const QString formerName = survivor->name();
    const double formerDate = survivor->modifiedDate();

    std::vector<Substitution> changes;
    TLMAccountEntryList entries;
    QList<std::shared_ptr<TLMAccountSchedule>> schedules;
    // The category each change took away, by the change's index.
    std::vector<QVUIID> formerIdees;
    QSet<const TLMAccountEntry *> noted;
    const auto note = [&](const auto &record, auto &list) {
        if (!noted.contains(record.get())) {
            noted.insert(record.get());
            list.append(record);
        }
    };
    for (const Place &place : places) {
        const QVUIID oldIdee = place.member->idee();
        for (const auto &account : std::as_const(m_accounts)) {
            const auto substituteIn = [&](const TLMAccountEntryList &list) {
                for (const auto &entry : list) {
                    if (substitute(*entry, survivor->idee(), oldIdee, changes))
                        note(entry, entries);
                }
            };
            substituteIn(account->entries());
            for (const auto &folder : account->folders())
                substituteIn(folder->entries());
            for (const auto &schedule : account->schedules()) {
                if (substitute(*schedule, survivor->idee(), oldIdee, changes))
                    note(schedule, schedules);
            }
        }
        formerIdees.resize(changes.size(), oldIdee);
    }
    for (const auto &schedule : std::as_const(schedules))
        schedule->setModifiedDate(now);
    survivor->setName(name);
    survivor->setModifiedDate(now);
    for (const Place &place : places) {
        for (const auto &child : place.children)
            survivor->addChild(child);
        if (place.parent)
            place.parent->removeChild(place.member.get());
        else
            m_categories.removeAll(place.member);
    }

    sqlite3 *handle = database();
    const bool written =
        QVsqlite3RunWriterInSavepoint(handle, "mergeCategories", QVsqlite3ErrorScope::callers, [&] {
            for (const auto &schedule : std::as_const(schedules)) {
                if (!schedule->writeToSQLite3(handle))
                    return false;
            }
            return (entries.isEmpty() || updateEntries(entries, handle)) && categories_Save(handle);
        });
    // The flat list and the lookups follow the tree, merged or put back.
    if (written) {
        std::ignore = recacheAllCategories();
        return true;
    }

    // The database rolled back: memory goes back too, last change first.
    for (size_t i = changes.size(); i-- > 0;) {
        const Substitution &change = changes[i];
        if (change.ownCategory)
            change.record->setCategory(formerIdees[i]);
        for (TLMAccountEntrySplitLineItem *line : change.lines)
            line->setCategory(formerIdees[i]);
        change.record->setModifiedDate(change.modifiedDate);
    }
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        for (const auto &child : place->children)
            place->member->addChild(child);
        if (place->parent)
            place->parent->insertChild(place->member,
                                       std::min(place->index, place->parent->children().size()));
        else
            m_categories.insert(std::clamp<qsizetype>(place->index, 0, m_categories.size()), place->member);
    }
    survivor->setName(formerName);
    survivor->setModifiedDate(formerDate);
    std::ignore = recacheAllCategories();
    return false;
}
