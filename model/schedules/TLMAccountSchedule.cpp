// The schedule record: its defaults, its dictionary form, its copy and the rule queries the
// schedule sheets ask of it.
#include "model/schedules/TLMAccountSchedule.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVCheckedNumbers.h"

#include <algorithm>
#include <array>

namespace {

// Shared by reading and writing, so that the two agree on the key.
const QString committedEntriesKey = QStringLiteral("committedEntries");

// The rule's keys, in the order a dictionary is read, with the field each one holds.
struct RuleKey
{
    const char *key;
    int32_t (TLMAccountSchedule::*get)() const;
    void (TLMAccountSchedule::*set)(int32_t);
};

// Both initWithDictionary and asDictionary walk this table, so a field listed here is read and
// written alike. The setters run in this order.
const std::array<RuleKey, 8> ruleKeys{{
    {"repeatIntervalType", &TLMAccountSchedule::repeatIntervalType,
     &TLMAccountSchedule::setRepeatIntervalType},
    {"repeatInterval", &TLMAccountSchedule::repeatInterval, &TLMAccountSchedule::setRepeatInterval},
    {"repeatUntilType", &TLMAccountSchedule::repeatUntilType, &TLMAccountSchedule::setRepeatUntilType},
    {"repeatUntil", &TLMAccountSchedule::repeatUntil, &TLMAccountSchedule::setRepeatUntil},
    {"customIntervalType", &TLMAccountSchedule::customIntervalType,
     &TLMAccountSchedule::setCustomIntervalType},
    {"customIntervalQualifier", &TLMAccountSchedule::customIntervalQualifier,
     &TLMAccountSchedule::setCustomIntervalQualifier},
    {"customIntervalData", &TLMAccountSchedule::customIntervalData,
     &TLMAccountSchedule::setCustomIntervalData},
    {"alternateDayStyle", &TLMAccountSchedule::alternateDayStyle, &TLMAccountSchedule::setAlternateDayStyle},
}};

} // namespace

// One bit for each day of the month, the first day lowest: on the 15th the value is 1 << 14, or
// 16384. The 31st gives 1 << 30, which still fits a positive int32_t.
TLMAccountSchedule::TLMAccountSchedule()
    : m_customIntervalData(int32_t(1u << (QVNSDateAdditions::dayOfMonth(QVCurrentDate()) - 1)))
{
}

// The default constructor runs first, so a rule field that the dictionary lacks keeps its default.
TLMAccountSchedule::TLMAccountSchedule(const QVariantMap &dictionary) : TLMAccountSchedule()
{
    TLMAccountSchedule::initWithDictionary(dictionary);
}

std::shared_ptr<TLMAccountSchedule>
TLMAccountSchedule::scheduleWithSchedule(const TLMAccountSchedule &schedule)
{
    auto result = std::make_shared<TLMAccountSchedule>();
    result->initWithEntry(schedule);
    return result;
}

// The pointer is to the base type, but the object behind it is a full schedule.
std::shared_ptr<TLMAccountEntry> TLMAccountSchedule::copy() const
{
    return scheduleWithSchedule(*this);
}

void TLMAccountSchedule::initWithDictionary(const QVariantMap &dictionary)
{
    TLMAccountEntry::initWithDictionary(dictionary);
    // An empty dictionary leaves the rule, the three flags below and the committed entries as they
    // were, and logs nothing.
    if (dictionary.isEmpty())
        return;
    // These follow the base class's reading, so they override whatever it took from the dictionary
    // for the three flags.
    setReconciled(false);
    setIsImported(false);
    setVoid(false);

    for (const RuleKey &rule : ruleKeys) {
        // The test is whether a number came back, not whether it is nonzero: a stored 0 is set
        // like any other value. Without a number the field keeps its present value and the loop
        // goes on to the next key.
        if (const std::optional<int32_t> value =
                QVCheckedIntegerFromNumber<int32_t>(dictionary.value(QString::fromLatin1(rule.key))))
            (this->*rule.set)(*value);
        else
            QVLog(QStringLiteral("No %s found for schedule."), rule.key);
    }

    const QVariant committed = dictionary.value(committedEntriesKey);
    // A missing key gives an invalid QVariant, which ends here too, with no records added.
    if (committed.typeId() != QMetaType::QVariantList)
        return;
    // An element that is no dictionary names no occurrence: a record made of it would hold the
    // date 0 and an identifier of no entry.
    for (const QVariant &record : committed.toList()) {
        if (record.typeId() == QMetaType::QVariantMap)
            m_committedEntries.append(TLMCommittedEntryRecord(record.toMap()));
    }
    // Stable, so that two records of one date keep the order they were listed in.
    std::stable_sort(m_committedEntries.begin(), m_committedEntries.end(),
                     [](const TLMCommittedEntryRecord &a, const TLMCommittedEntryRecord &b) {
                         return a.committedDate() < b.committedDate();
                     });
}

QVariantMap TLMAccountSchedule::asDictionary() const
{
    // The base class's entries go in first; an insert below would replace one under the same key.
    QVariantMap dictionary = TLMAccountEntry::asDictionary();
    for (const RuleKey &rule : ruleKeys)
        dictionary.insert(QString::fromLatin1(rule.key), (this->*rule.get)());
    QVariantList records;
    for (const TLMCommittedEntryRecord &record : m_committedEntries)
        records.append(record.asDictionary());
    // Written even when there are no records, as an empty list, which initWithDictionary reads
    // back as no occurrences.
    dictionary.insert(committedEntriesKey, records);
    return dictionary;
}

// The interval type alone decides, except for every N months or years, where the custom type must
// also be DaysOfMonth.
bool TLMAccountSchedule::canUseAlternateDays() const
{
    switch (m_repeatIntervalType) {
    case Monthly:
    case Yearly:
    case LastDayOfMonth:
    case Quarterly:
    case LastDayOfQuarter:
        return true;
    case EveryNMonths:
    case EveryNYears:
        return m_customIntervalType == DaysOfMonth;
    default:
        return false;
    }
}

// Differs from canUseAlternateDays at both ends: Monthly and the two last-day types are refused
// here, while EveryNWeeks and EveryNQuarters are accepted. The custom interval type plays no part.
bool TLMAccountSchedule::canBeCustomized() const
{
    switch (m_repeatIntervalType) {
    case Yearly:
    case Quarterly:
    case EveryNWeeks:
    case EveryNMonths:
    case EveryNYears:
    case EveryNQuarters:
        return true;
    default:
        return false;
    }
}
