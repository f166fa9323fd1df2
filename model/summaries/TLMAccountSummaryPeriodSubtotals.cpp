// One subtotal period of a summary: its entries put in groups for listing, each group's total,
// and the period's seven totals, its subtotals by type, description, to/from and category, and
// its balances.
#include "model/summaries/TLMAccountSummaryDerivedValues.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummaryData.h"
#include "model/summaries/TLMAccountSummarySubtotalLookups.h"

#include <QHash>

#include <algorithm>

using namespace QVNSDateAdditions;

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
using Group = TLMAccountSummarySubtotalPeriodEntryGroup;
using GroupPointer = std::shared_ptr<Group>;
using Items = TLMAccountEntry::SplitLineItems;

// Swaps a null text for an empty one, so entries with a null name and entries with an empty name
// are looked up under the same text.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The group is already in the period's list when it is returned, so callers go on filling it
// through the shared pointer without adding it again.
GroupPointer appendGroup(TLMAccountSummarySubtotalPeriod &period, const QString &name)
{
    auto group = std::make_shared<Group>();
    group->setName(name);
    period.entryGroups().append(group);
    return group;
}

// Adds an amount to a description, to/from or category subtotal: to the debits when it is below
// 0, otherwise to the deposits.
void addBySign(TLMAccountSummarySubtotalItem &item, double amount)
{
    // An amount of 0 counts as a deposit. Adding 10 and then -4 leaves amount 6, deposits 10 and
    // debits -4, so the two parts add up to the amount.
    item.setAmount(item.amount() + amount);
    if (amount < 0)
        item.setDebitsTotal(item.debitsTotal() + amount);
    else
        item.setDepositsTotal(item.depositsTotal() + amount);
}

// The memo carries lookup state from one call to the next, so a memo must stay with the one list
// it was first used with. When the lookup gives no item, the amount is left out of that list.
void addToNamed(TLMSummarySubtotalItemList &list, const QString &name, double amount,
                TLMSummarySubtotalItemMemo &memo)
{
    if (const auto item = TLMSummarySubtotalItemNamed(&list, nonNull(name), &memo))
        addBySign(*item, amount);
}

// The keys of the groupings that keep a table of groups by name.
struct NamedGrouping
{
    TLMAccountEntry::Comparator order;
    QString (*entryKey)(const TLMAccountEntry &);
    QString (*itemKey)(const TLMAccountEntrySplitLineItem &);
};

// Pairs the sort order with the matching key of an entry and of a split line, so the three
// groupings share one loop. The default serves the category grouping, the one remaining style the
// caller passes.
NamedGrouping namedGrouping(int32_t style)
{
    switch (style) {
    case TLMAccountSummary::GroupByDescription:
        return {&TLMAccountEntry::descriptionIsGreaterThan,
                [](const TLMAccountEntry &entry) { return entry.description(); },
                [](const TLMAccountEntrySplitLineItem &item) { return item.description(); }};
    case TLMAccountSummary::GroupByToFrom:
        return {&TLMAccountEntry::toFromIsGreaterThan,
                [](const TLMAccountEntry &entry) { return entry.toFrom(); },
                [](const TLMAccountEntrySplitLineItem &item) { return item.toFrom(); }};
    default:
        return {&TLMAccountEntry::categoryPrimaryDateSecondaryIsGreaterThan,
                [](const TLMAccountEntry &entry) { return entry.categoryFullName(); },
                [](const TLMAccountEntrySplitLineItem &item) { return item.categoryFullName(); }};
    }
}

// The nodes of the category paths met, kept for the next entry of the same path: entries of one
// category often follow each other.
class CategoryTree
{
public:
    // Keeps a reference to the top list, not a copy: the list must outlive this object, and new
    // nodes show up in it directly.
    CategoryTree(TLMSummaryCategorySubtotalList &top, bool includeSubcategories)
        : m_top(top), m_includeSubcategories(includeSubcategories)
    {
    }

    void add(const QString &path, double amount)
    {
        // The nodes are looked up again only when the path changes. The empty test matters for the
        // first call: m_path starts null, which compares equal to an empty path, so without it a
        // first amount with no category would find no nodes and be lost.
        if (m_nodes.isEmpty() || path != m_path) {
            m_nodes = TLMSummaryCategorySubtotalsAlongPath(&m_top, path);
            m_path = path;
        }
        // With subcategories included, an amount of -20 whose path has a parent and a child node
        // goes to both; otherwise it goes to the last node alone and the parent stays unchanged.
        if (m_includeSubcategories) {
            for (const auto &node : std::as_const(m_nodes))
                addBySign(*node, amount);
        } else if (!m_nodes.isEmpty()) {
            addBySign(*m_nodes.last(), amount);
        }
    }

private:
    TLMSummaryCategorySubtotalList &m_top;
    bool m_includeSubcategories;
    QString m_path;
    TLMSummaryCategorySubtotalList m_nodes;
};

} // namespace

// Builds the period in steps: sort and group the entries for listing, drop empty groups, then run
// over all entries again for the totals. The caller's list is changed on the way: null entries are
// removed and, unless the style is GroupNone, grouping sorts it.
std::shared_ptr<TLMAccountSummarySubtotalPeriod>
TLMAccountSummary::subtotalEntries(QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                   const QDateTime &startDate, const QDateTime &endDate)
{
    auto period = std::make_shared<TLMAccountSummarySubtotalPeriod>();
    // An invalid date is stored as 0, and that 0 is also what the balance calls at the end
    // receive.
    period->setStartDate(startDate.isValid() ? dateNumber(startDate) : 0);
    period->setEndDate(endDate.isValid() ? dateNumber(endDate) : 0);
    // This group exists before any entry is looked at, so every grouping can start by naming it.
    // If nothing lands in it, step 3 takes it out again.
    const GroupPointer firstGroup = appendGroup(*period, QStringLiteral(""));
    // The sorts and loops below dereference entries without a check, so nulls have to go first.
    entries.removeIf([](const auto &entry) { return !entry; });

    const std::shared_ptr<TLMCurrency> into = currency();
    const std::shared_ptr<TLMFilterCondition> textFilter = m_filter ? filterCondition() : nullptr;
    // The split lines of an entry that the smart folder and then the text filter keep.
    const auto remainingItems = [this, &textFilter](const TLMAccountEntry &entry) {
        // An empty result has two meanings: the entry has no split lines, or the filters dropped
        // them all. Callers that care must compare it with the entry's own lines.
        Items items = entry.splitLineItems();
        if (m_smartFolder && !items.isEmpty())
            items = m_smartFolder->filterSplitLineItems(items);
        if (textFilter && !items.isEmpty())
            items = textFilter->filterSplitLineItems(items);
        return items;
    };

    // 2. The groups.
    if (!entries.isEmpty()) {
        switch (m_groupEntriesStyle) {
        case GroupNone:
            // Entries keep the order they came in, and the group gets neither a name nor a total,
            // because the block after the switch is skipped for this style.
            firstGroup->setEntries(entries);
            break;
        case GroupByAccount: {
            // Sorting first brings an account's entries together, so one pass that opens a group
            // at each change is enough.
            TLMSortEntries(entries, &TLMAccountEntry::accountIsGreaterThan);
            const auto accountName = [](const TLMAccount *account) {
                return account ? account->name() : QStringLiteral("");
            };
            const TLMAccount *current = entries.first()->account();
            firstGroup->setName(accountName(current));
            GroupPointer group = firstGroup;
            for (const auto &entry : std::as_const(entries)) {
                // Accounts are told apart by pointer, not by name, so two accounts with the same
                // name get a group each.
                if (entry->account() != current) {
                    current = entry->account();
                    group = appendGroup(*period, accountName(current));
                }
                group->entries().append(entry);
            }
            break;
        }
        case GroupByType: {
            TLMSortEntries(entries, &TLMAccountEntry::typePrimaryDateSecondaryIsGreaterThan);
            firstGroup->setName(entries.first()->typeName());
            GroupPointer group = firstGroup;
            for (const auto &entry : std::as_const(entries)) {
                const QString type = entry->typeName();
                // Only the current group is compared, which relies on the sort putting equal types
                // side by side. Types that differ only in case share the group named after the
                // first of them.
                if (!sameIgnoringCase(type, group->name()))
                    group = appendGroup(*period, type);
                group->entries().append(entry);
            }
            break;
        }
        case GroupByDescription:
        case GroupByToFrom:
        case GroupByCategory: {
            const NamedGrouping grouping = namedGrouping(m_groupEntriesStyle);
            TLMSortEntries(entries, grouping.order);
            // Split lines can belong to a group far from the entry's place in the sort order, so
            // comparing with the current group is not enough and groups must be found by name.
            QHash<QString, GroupPointer> table;
            const auto groupNamed = [&](const QString &name) {
                // Indexing adds a null pointer for an unknown name, and the reference lets the new
                // group be stored in place. This holds because appendGroup does not touch the
                // table.
                GroupPointer &found = table[name];
                if (!found)
                    found = appendGroup(*period, name);
                return found;
            };
            firstGroup->setName(grouping.entryKey(*entries.first()));
            // Without this, a split line with the first group's name would open a second group of
            // that name.
            table.insert(firstGroup->name(), firstGroup);
            GroupPointer current = firstGroup;
            for (const auto &entry : std::as_const(entries)) {
                const QString key = grouping.entryKey(*entry);
                if (!entry->isSplit()) {
                    // The current group moves on with unsplit entries alone; split entries reach
                    // their groups through the table and leave it as it is.
                    if (!sameIgnoringCase(key, current->name()))
                        current = groupNamed(key);
                    current->entries().append(entry);
                    continue;
                }
                // Each split line goes with the others of its key; a line without one takes the entry's.
                QList<std::pair<QString, Items>> buckets;
                // Lines the filters drop enter no bucket, so a split entry that loses all its
                // lines is listed in no group.
                for (const auto &item : remainingItems(*entry)) {
                    QString itemKey = grouping.itemKey(*item);
                    if (itemKey.isEmpty())
                        itemKey = key;
                    // Buckets stay in the order their keys first appear. For an entry described
                    // "Market" with lines "", "Gift" and "", this gives "Market" with two lines
                    // and "Gift" with one.
                    const auto bucket =
                        std::find_if(buckets.begin(), buckets.end(),
                                     [&itemKey](const auto &found) { return found.first == itemKey; });
                    if (bucket != buckets.end())
                        bucket->second.append(item);
                    else
                        buckets.append({itemKey, Items{item}});
                }
                for (const auto &[bucketKey, items] : std::as_const(buckets)) {
                    // The group lists a stand-alone part made from the entry and given just this
                    // bucket's lines, so one split entry can appear in several groups, each time
                    // with its own share.
                    auto part = std::make_shared<TLMAccountSummarySubtotalPeriodEntryGroupEntry>(*entry);
                    part->setSplitLineItems(items);
                    groupNamed(bucketKey)->entries().append(part);
                }
            }
            break;
        }
        default:
            break;
        }
        if (m_groupEntriesStyle != GroupNone) {
            for (const GroupPointer &group : std::as_const(period->entryGroups())) {
                // The earlier sort served to form the groups. Now that membership is settled, each
                // group can be put in date order without mixing them.
                TLMSortEntries(group->entries(), &TLMAccountEntry::dateIsGreaterThan);
                double total = 0;
                // Each entry is converted to the summary's currency before it is added, since
                // accounts may differ in currency.
                for (const auto &entry : std::as_const(group->entries()))
                    total += amountInCurrency(
                        *entry, entry->isSplit() ? entry->splitTotal() : entry->amount(), into.get());
                group->setTotal(total);
            }
            // Names the localized comparison finds equal keep one order: their exact text decides.
            std::stable_sort(period->entryGroups().begin(), period->entryGroups().end(),
                             [](const GroupPointer &a, const GroupPointer &b) {
                                 // Despite its name this gives a three-way order: below 0 puts the
                                 // first group ahead, and 0 falls through to the exact text. The
                                 // report checks just the first group for an empty name, so it
                                 // depends on the groups being sorted by name.
                                 if (const int order = a->nameIsGreaterThan(*b))
                                     return order < 0;
                                 return a->name() < b->name();
                             });
        }
    }

    // 3. Only groups that hold entries.
    period->entryGroups().removeIf([](const GroupPointer &group) { return group->entries().isEmpty(); });

    // 4. The totals and subtotals.
    double total = 0, debits = 0, deposits = 0, resolved = 0, unresolved = 0, taxable = 0, taxDeductible = 0;
    if (!entries.isEmpty()) {
        // The category list comes from the first entry's account and serves all entries. Without
        // an account or controller it is empty, and amounts then go under the empty path.
        const TLMAccount *firstAccount = entries.first()->account();
        const TLMAccountEntryCategoryList categories =
            firstAccount && firstAccount->accountsController()
                ? firstAccount->accountsController()->allCategories()
                : TLMAccountEntryCategoryList();
        // A line's own category wins, then the given fallback, then the empty path.
        const auto categoryPath = [&categories](const QVUIID &idee,
                                                const TLMAccountEntryCategory *otherwise) {
            const auto category = TLMSummaryCategoryWithIdee(categories, idee);
            const TLMAccountEntryCategory *found = category ? category.get() : otherwise;
            return found ? found->fullName() : QStringLiteral("");
        };
        // One memo for each list, as addToNamed requires.
        TLMSummarySubtotalItemMemo typeMemo, descriptionMemo, toFromMemo;
        CategoryTree tree(period->categoriesSubtotals(),
                          m_parentCategorySubtotalsIncludeSubcategorySubtotals);
        for (const auto &entry : std::as_const(entries)) {
            // A void entry has been grouped for listing above, but it adds to no total or
            // subtotal.
            if (entry->isVoid())
                continue;
            const Items items = remainingItems(*entry);
            // Skips an entry whose lines were all filtered out, while one that never had lines
            // goes on with its own amount.
            if (items.isEmpty() && !entry->splitLineItems().isEmpty())
                continue;
            // The lines that remain replace the entry's amount: with lines of -30 and -20 and a
            // filter that keeps the first, -30 is counted, not -50.
            double amount = entry->amount();
            if (!items.isEmpty()) {
                amount = 0;
                for (const auto &item : items)
                    amount += item->amount();
            }
            amount = amountInCurrency(*entry, amount, into.get());

            // The kind of entry decides here, not the sign, and an entry of neither kind adds to
            // neither sum. By contrast each counted entry goes to one side of resolved or
            // unresolved and to one side of tax deductible or taxable, so each of those pairs adds
            // up to the total.
            if (entry->isDeposit())
                deposits += amount;
            else if (entry->isDebit())
                debits += amount;
            (entry->cleared() ? resolved : unresolved) += amount;
            (entry->isTaxDeductible() ? taxDeductible : taxable) += amount;

            if (const auto type = TLMSummarySubtotalItemNamed(&period->typesSubtotals(),
                                                              nonNull(entry->typeName()), &typeMemo)) {
                // Unlike addBySign, this goes by the kind of entry: whatever is not a debit is
                // added to the deposits part, even a negative amount.
                type->setAmount(type->amount() + amount);
                if (entry->isDebit())
                    type->setDebitsTotal(type->debitsTotal() + amount);
                else
                    type->setDepositsTotal(type->depositsTotal() + amount);
            }

            const auto category = TLMSummaryCategoryWithIdee(categories, entry->category());
            if (items.isEmpty()) {
                tree.add(category ? category->fullName() : QStringLiteral(""), amount);
                addToNamed(period->descriptionsSubtotals(), entry->description(), amount, descriptionMemo);
                addToNamed(period->toFromsSubtotals(), entry->toFrom(), amount, toFromMemo);
            } else {
                for (const auto &item : items) {
                    // Lines are converted one by one because each may go to a different category,
                    // description or to/from.
                    const double part = amountInCurrency(*entry, item->amount(), into.get());
                    tree.add(categoryPath(item->category(), category.get()), part);
                    // A line without its own text counts under the entry's, the same fallback the
                    // grouping uses.
                    addToNamed(period->descriptionsSubtotals(),
                               item->description().isEmpty() ? entry->description() : item->description(),
                               part, descriptionMemo);
                    addToNamed(period->toFromsSubtotals(),
                               item->toFrom().isEmpty() ? entry->toFrom() : item->toFrom(), part, toFromMemo);
                }
            }
            total += amount;
        }
    }

    // 5. The sums and the balances.
    period->setTotal(total);
    period->setDebitsTotal(debits);
    period->setDepositsTotal(deposits);
    period->setResolvedTotal(resolved);
    period->setUnresolvedTotal(unresolved);
    period->setTaxableTotal(taxable);
    period->setTaxDeductibleTotal(taxDeductible);
    // The balances are asked for by date and not derived from the sums above. The dates are read
    // back from the period, so they must be set before this point.
    period->setStartingBalance(runningBalanceBeforeDate(period->startDate()));
    period->setEndingBalance(runningBalanceThroughDate(period->endDate()));
    return period;
}
