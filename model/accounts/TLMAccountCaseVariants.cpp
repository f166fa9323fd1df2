/*
 * Searches one text field of an account's records and preferred lists through a case variant
 * matcher, and reads or writes that field by detail. A yes-or-no search stops at its first hit,
 * while the collecting search goes through every entry, folder and schedule and returns the
 * records themselves. Both test a record with the same helper, so they agree on what counts in a
 * record; only the first also looks at the preferred lists, which listRespelt rebuilds one at a
 * time.
 */
#include "model/accounts/TLMAccountCaseVariants.h"

#include "foundation/text/QVCaseVariantMatcher.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"

namespace TLMAccountCaseVariants {

namespace {

// The accessors below treat every detail other than toFrom as the description, so a search must
// turn other details away here first. Otherwise it would answer for descriptions instead.
bool isCaseVariantDetail(TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::toFrom || detail == TLMCompletionDetail::description;
}

// Whether the record's value or one of its split lines' is a variant.
bool holdsVariant(const TLMAccountEntry &record, TLMCompletionDetail detail,
                  const QVCaseVariantMatcher &matcher)
{
    if (matcher.isVariant(value(record, detail)))
        return true;
    for (const auto &line : record.splitLineItems())
        if (matcher.isVariant(value(*line, detail)))
            return true;
    return false;
}

} // namespace

const QString &value(const TLMAccountEntry &record, TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::toFrom ? record.toFrom() : record.description();
}

void setValue(TLMAccountEntry &record, TLMCompletionDetail detail, const QString &value)
{
    detail == TLMCompletionDetail::toFrom ? record.setToFrom(value) : record.setDescription(value);
}

const QString &value(const TLMAccountEntrySplitLineItem &line, TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::toFrom ? line.toFrom() : line.description();
}

void setValue(TLMAccountEntrySplitLineItem &line, TLMCompletionDetail detail, const QString &value)
{
    detail == TLMCompletionDetail::toFrom ? line.setToFrom(value) : line.setDescription(value);
}

QStringList preferredList(const TLMAccount &account, TLMCompletionDetail detail, int which)
{
    if (detail == TLMCompletionDetail::toFrom)
        return which == 0 ? account.tos_Specific() : account.froms_Specific();
    return which == 0 ? account.depositDescriptions_Specific() : account.debitDescriptions_Specific();
}

void setPreferredList(TLMAccount &account, TLMCompletionDetail detail, int which, const QStringList &list)
{
    if (detail == TLMCompletionDetail::toFrom)
        which == 0 ? account.setPreferredTos(list) : account.setPreferredFroms(list);
    else
        which == 0 ? account.setPreferredDepositDescriptions(list)
                   : account.setPreferredDebitDescriptions(list);
}

bool hasCaseVariantsOfString(TLMAccount &account, TLMCompletionDetail detail, const QString &string)
{
    if (!isCaseVariantDetail(detail))
        return false;
    const QVCaseVariantMatcher matcher(string);
    // The walk stops at the first variant. Each record lies where it was made, its text elsewhere
    // again: the walk asks for a record some places ahead and, once that is at hand, for its text,
    // so that it does not wait on memory twice for every record.
    const auto anyIn = [&](const QList<std::shared_ptr<TLMAccountEntry>> &list) {
        constexpr qsizetype recordAhead = 16, textAhead = 8;
        const qsizetype count = list.size();
        for (qsizetype index = 0; index < count; ++index) {
            // The bounds keep the look-ahead inside the list. With 100 entries, index 83 is the
            // last to ask for a record (entry 99) and index 91 the last to ask for a text.
            if (index + recordAhead < count) {
                const TLMAccountEntry &ahead = *list[index + recordAhead];
                __builtin_prefetch(&value(ahead, detail));
                __builtin_prefetch(&ahead.splitLineItems());
            }
            // Finding the text's address reads the record itself, so this distance must stay
            // shorter than recordAhead. Entry 40's record is asked for at index 24, its text at
            // index 32, and it is tested at index 40.
            if (index + textAhead < count)
                __builtin_prefetch(value(*list[index + textAhead], detail).constData());
            if (holdsVariant(*list[index], detail, matcher))
                return true;
        }
        return false;
    };
    if (anyIn(account.entries()))
        return true;
    for (const auto &folder : account.folders())
        if (anyIn(folder->entries()))
            return true;
    for (const auto &schedule : account.schedules())
        if (holdsVariant(*schedule, detail, matcher))
            return true;
    for (int which : {1, 0})
        for (const QString &item : preferredList(account, detail, which))
            if (matcher.isVariant(item))
                return true;
    return false;
}

Records recordsWithCaseVariants(TLMAccount &account, TLMCompletionDetail detail,
                                const QVCaseVariantMatcher &matcher)
{
    Records records;
    if (!isCaseVariantDetail(detail))
        return records;
    // The shared pointers are collected, not copies of the records, so a setValue on a collected
    // entry changes the account's own entry.
    const auto collect = [&](const QList<std::shared_ptr<TLMAccountEntry>> &list) {
        for (const auto &entry : list)
            if (holdsVariant(*entry, detail, matcher))
                records.entries.append(entry);
    };
    collect(account.entries());
    for (const auto &folder : account.folders())
        collect(folder->entries());
    for (const auto &schedule : account.schedules())
        if (holdsVariant(*schedule, detail, matcher))
            records.schedules.append(schedule);
    return records;
}

std::optional<QStringList> listRespelt(const QStringList &list, const QVCaseVariantMatcher &matcher)
{
    QStringList kept;
    kept.reserve(list.size() + 1);
    for (const QString &item : list)
        if (!matcher.matches(item))
            kept.append(item);
    // Equal sizes mean nothing matched, as for an empty list. For the string "Cafe", the list
    // "cafe", "Bank", "CAFE" becomes "Bank", "Cafe". A list that already holds only "Cafe" and
    // "Bank" is returned too, with "Cafe" moved to the end, because matches() accepts the exact
    // spelling.
    if (kept.size() == list.size())
        return std::nullopt;
    kept.append(matcher.string());
    return kept;
}

} // namespace TLMAccountCaseVariants
