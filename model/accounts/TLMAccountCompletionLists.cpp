// The completion lists the entry sheets offer: debit and deposit descriptions, payees (tos) and
// payers (froms). Each account picks a style for descriptions and one for to/froms: every text
// used (All), the texts of the most recently edited entries (Some) or a list kept by hand
// (Specific). A list handed out is sorted for display and cached until it is invalidated; the
// caches do not follow the entries, so whoever changes entries or settings invalidates them.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/text/QVSorting.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <QSet>

#include <algorithm>

using QVLocalizedStandardCompare::localizedStandardCompare;

namespace {

// What a list takes from an entry and its split lines: debit lists take debits and the lines that
// take money out (a zero line when its entry is a debit), deposit lists the other way round.
struct ListRule
{
    bool debits;
    QString (*field)(const TLMAccountEntry &);
    QString (*lineField)(const TLMAccountEntrySplitLineItem &);

    bool takes(const TLMAccountEntry &entry) const { return debits ? entry.isDebit() : entry.isDeposit(); }
    bool takes(const TLMAccountEntry &entry, const TLMAccountEntrySplitLineItem &line) const
    {
        const double amount = line.amount();
        return debits ? amount < 0 || (amount == 0 && entry.isDebit())
                      : amount > 0 || (amount == 0 && entry.isDeposit());
    }
    // The entry's text when the entry is taken, then each taken line's, in line order.
    template <typename Take> void forEachText(const TLMAccountEntry &entry, Take take) const
    {
        if (takes(entry))
            take(field(entry));
        if (!entry.isSplit())
            return;
        for (const auto &line : entry.splitLineItems()) {
            if (takes(entry, *line))
                take(lineField(*line));
        }
    }
};

QString entryDescription(const TLMAccountEntry &entry)
{
    return entry.description();
}
QString entryToFrom(const TLMAccountEntry &entry)
{
    return entry.toFrom();
}
QString lineDescription(const TLMAccountEntrySplitLineItem &line)
{
    return line.description();
}
QString lineToFrom(const TLMAccountEntrySplitLineItem &line)
{
    return line.toFrom();
}

} // namespace

void TLMAccount::sortForDisplay(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString &a, const QString &b) { return localizedStandardCompare(a, b) < 0; });
}

std::optional<QStringList> TLMAccount::preferredList(CompletionList list)
{
    const bool descriptions =
        list == CompletionList::debitDescriptions || list == CompletionList::depositDescriptions;
    std::optional<QStringList> *cache = nullptr;
    const QStringList *specific = nullptr;
    switch (list) {
    case CompletionList::debitDescriptions:
        cache = &m_cachedPreferredDebitDescriptions;
        specific = &m_preferredDebitDescriptions;
        break;
    case CompletionList::depositDescriptions:
        cache = &m_cachedPreferredDepositDescriptions;
        specific = &m_preferredDepositDescriptions;
        break;
    case CompletionList::tos:
        cache = &m_cachedPreferredTos;
        specific = &m_preferredTos;
        break;
    case CompletionList::froms:
        cache = &m_cachedPreferredFroms;
        specific = &m_preferredFroms;
        break;
    }
    if (*cache)
        return *cache;
    const int32_t style = descriptions ? m_descriptionsStyle : m_toFromStyle;
    const int32_t count = descriptions ? m_descriptionsSomeSelectionCount : m_toFromSomeSelectionCount;
    QStringList made;
    if (style == 0)
        made = completionList_All(list);
    else if (style == 1)
        made = completionList_Some(list, count);
    else if (style == 2)
        made = *specific;
    else
        return std::nullopt;
    sortForDisplay(made);
    *cache = made;
    return made;
}

static ListRule ruleFor(bool debits, bool descriptions)
{
    return descriptions ? ListRule{debits, entryDescription, lineDescription}
                        : ListRule{debits, entryToFrom, lineToFrom};
}

static ListRule ruleFor(int list)
{
    // The order of CompletionList: debit descriptions, deposit descriptions, tos, froms.
    return ruleFor(list == 0 || list == 2, list < 2);
}

// The texts `forEach` visits under the list's rule, one of those differing only in letter case.
template <typename ForEach> static QStringList allTexts(int list, ForEach forEach)
{
    const ListRule rule = ruleFor(list);
    QSet<QString> texts;
    forEach([&](const TLMAccountEntry &entry) {
        rule.forEachText(entry, [&](const QString &text) { texts.insert(text); });
    });
    QStringList all(texts.begin(), texts.end());
    // Of texts that differ only in letter case, one stays.
    return QVSortUniqueStringsCaseInsensitive(all);
}

QStringList TLMAccount::completionList_All(CompletionList list)
{
    if (!m_authenticated)
        return {};
    return allTexts(int(list), [this](const auto &visit) { TLMAccountRegister::forEachEntry(*this, visit); });
}

QStringList TLMAccount::completionList_All(CompletionList list, const TLMAccountEntryList &entries)
{
    return allTexts(int(list), [&entries](const auto &visit) {
        for (const auto &entry : entries)
            visit(*entry);
    });
}

QStringList TLMAccount::completionList_Some(CompletionList list, int32_t count)
{
    if (!m_authenticated)
        return {};
    return completionList_Some(list, allEntries(), count);
}

QStringList TLMAccount::completionList_Some(CompletionList list, TLMAccountEntryList newestFirst,
                                            int32_t count)
{
    QStringList result;
    result.reserve(std::max(count, 0));
    const ListRule rule = ruleFor(int(list));
    TLMSortEntries(newestFirst, &TLMAccountEntry::userModifiedDateIsGreaterThan_Reversed);
    // `seen` holds every text met, as it is; `offered` the texts of the result with letter case
    // folded, so that of texts differing only in case the most recently edited form is offered.
    QSet<QString> seen, offered;
    int32_t counted = 0;
    for (const auto &entry : newestFirst) {
        const qsizetype before = result.size();
        rule.forEachText(*entry, [&](const QString &text) {
            if (seen.contains(text))
                return;
            seen.insert(text);
            if (!text.isEmpty() && !offered.contains(text.toCaseFolded())) {
                offered.insert(text.toCaseFolded());
                result.append(text);
            }
        });
        if (result.size() > before && ++counted == count)
            break;
    }
    return result;
}

std::optional<QStringList> TLMAccount::preferredDebitDescriptions()
{
    return preferredList(CompletionList::debitDescriptions);
}

std::optional<QStringList> TLMAccount::preferredDepositDescriptions()
{
    return preferredList(CompletionList::depositDescriptions);
}

std::optional<QStringList> TLMAccount::preferredTos()
{
    return preferredList(CompletionList::tos);
}

std::optional<QStringList> TLMAccount::preferredFroms()
{
    return preferredList(CompletionList::froms);
}

void TLMAccount::setPreferredDebitDescriptions(const QStringList &list)
{
    m_preferredDebitDescriptions = list;
    invalidateCachedPreferredDebitDescriptions();
}

void TLMAccount::setPreferredDepositDescriptions(const QStringList &list)
{
    m_preferredDepositDescriptions = list;
    invalidateCachedPreferredDepositDescriptions();
}

void TLMAccount::setPreferredTos(const QStringList &list)
{
    m_preferredTos = list;
    invalidateCachedPreferredTos();
}

void TLMAccount::setPreferredFroms(const QStringList &list)
{
    m_preferredFroms = list;
    invalidateCachedPreferredFroms();
}

QStringList TLMAccount::debitDescriptions_All()
{
    return completionList_All(CompletionList::debitDescriptions);
}

QStringList TLMAccount::depositDescriptions_All()
{
    return completionList_All(CompletionList::depositDescriptions);
}

QStringList TLMAccount::tos_All()
{
    return completionList_All(CompletionList::tos);
}

QStringList TLMAccount::froms_All()
{
    return completionList_All(CompletionList::froms);
}

QStringList TLMAccount::debitDescriptions_Some(int32_t count)
{
    return completionList_Some(CompletionList::debitDescriptions, count);
}

QStringList TLMAccount::depositDescriptions_Some(int32_t count)
{
    return completionList_Some(CompletionList::depositDescriptions, count);
}

QStringList TLMAccount::tos_Some(int32_t count)
{
    return completionList_Some(CompletionList::tos, count);
}

QStringList TLMAccount::froms_Some(int32_t count)
{
    return completionList_Some(CompletionList::froms, count);
}

// Every payee of the entries and their split lines, ordered ignoring case (exact text breaking ties).
template <typename ForEach> static QStringList allToFroms(ForEach forEach)
{
    QSet<QString> texts;
    forEach([&](const TLMAccountEntry &entry) {
        texts.insert(entry.toFrom());
        for (const auto &line : entry.splitLineItems())
            texts.insert(line->toFrom());
    });
    QStringList all(texts.begin(), texts.end());
    std::sort(all.begin(), all.end(), [](const QString &a, const QString &b) {
        if (const int order = QVLocalizedCaseInsensitiveCompareCallback(a, b))
            return order < 0;
        return a < b;
    });
    return all;
}

template <typename ForEach> static QStringList allDescriptions(ForEach forEach)
{
    QSet<QString> texts;
    forEach([&](const TLMAccountEntry &entry) { texts.insert(entry.description()); });
    QStringList all(texts.begin(), texts.end());
    return QVSortUniqueStringsCaseInsensitive(all);
}

QStringList TLMAccount::toFroms_All()
{
    if (!m_authenticated)
        return {};
    return allToFroms([this](const auto &visit) { TLMAccountRegister::forEachEntry(*this, visit); });
}

QStringList TLMAccount::toFroms_All(const TLMAccountEntryList &entries)
{
    return allToFroms([&entries](const auto &visit) {
        for (const auto &entry : entries)
            visit(*entry);
    });
}

QStringList TLMAccount::descriptions_All()
{
    if (!m_authenticated)
        return {};
    return allDescriptions([this](const auto &visit) { TLMAccountRegister::forEachEntry(*this, visit); });
}

QStringList TLMAccount::descriptions_All(const TLMAccountEntryList &entries)
{
    return allDescriptions([&entries](const auto &visit) {
        for (const auto &entry : entries)
            visit(*entry);
    });
}
