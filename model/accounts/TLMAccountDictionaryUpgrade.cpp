// Brings an account dictionary of an older format up to the current one, step by step. Old files
// come from outside: every number is checked before it is used, and whatever is missing or of the
// wrong kind is logged and skipped while the rest of the dictionary is upgraded.
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountDictionaryValues.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVNumeric.h"
#include "platform/QVPropertyList.h"

#include <QDir>

#include <cmath>
#include <limits>

using namespace QVNSDateAdditions;
using namespace TLMAccountDictionaryValues;

namespace {

// Upgrades a saved account dictionary in place. updateAccountDictionary reads the stored version
// and either stamps a dictionary that has no usable one, or hands it to
// updateAccountDictionaryFromVersion, which joins the chain of steps where that version requires
// and runs the rest. The steps share nothing but the dictionary: arrayFor and forEachDictionary
// give them pointers into its nested lists and maps, and they write through those. Order matters,
// because renumbering reads the flags and count of step 2, repeat rules need dates already turned
// into date numbers, and old keys are copied to their new names last.
const QString versionKey = QStringLiteral("version");
const QString numberKey = QStringLiteral("number");
const QString numberCountKey = QStringLiteral("numberCount");
const QString entriesKey = QStringLiteral("entries");
const QString schedulesKey = QStringLiteral("schedules");
const QString accountSummariesKey = QStringLiteral("accountSummaries");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString splitKey = QStringLiteral("split");
const QString dateKey = QStringLiteral("date");

// Bits of entryFlags. Where steps 2 and 6 write a direction they set exactly one of flagDebit and
// flagDeposit; a check that is a debit is 0x10 + 0x1 = 0x11.
constexpr int64_t flagDebit = 0x1;
constexpr int64_t flagDeposit = 0x2;
constexpr int64_t flagLinked = 0x4;
constexpr int64_t flagOldTransferDebit = 0x8;
constexpr int64_t flagCheck = 0x10;

const QString entriesMissing =
    QStringLiteral("Account does not have entries in -[TLMAccount initWithDictionary:]");
const QString entriesWrong =
    QStringLiteral("Account entries are in the wrong format in -[TLMAccount initWithDictionary:]");

// A value that integerValue cannot read counts as false; any nonzero number, -1 included, is true.
bool isTrue(const QVariant &value)
{
    const std::optional<int64_t> number = integerValue(value);
    return number && *number != 0;
}

// The list of dictionaries under `key`; null (after logging `wrongText`, when not empty) when the
// value is absent or not an array. Elements that are not dictionaries are left as they are.
QVariantList *arrayFor(QVariantMap &dictionary, const QString &key, const QString &wrongText,
                       const QString &missingText = QString())
{
    const auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        if (!missingText.isEmpty())
            QVLog(missingText);
        return nullptr;
    }
    // The exact type is required: the cast below is valid only for a stored QVariantList, and a
    // converted list would be a copy whose changes never reach the dictionary.
    if (found->typeId() != QMetaType::QVariantList) {
        if (!wrongText.isEmpty())
            QVLog(wrongText);
        return nullptr;
    }
    // QVariant::data() detaches shared data first, so writes through this pointer change this
    // dictionary and no other copy. The pointer lasts only until the value under the key is
    // replaced or removed.
    return reinterpret_cast<QVariantList *>(found->data());
}

QVariantList *entriesOf(QVariantMap &dictionary)
{
    return arrayFor(dictionary, entriesKey, entriesWrong, entriesMissing);
}

// Runs `step` over every element of `list` that is a dictionary, changing it in place.
template <typename Step> void forEachDictionary(QVariantList *list, Step step)
{
    // Null is accepted so that the result of arrayFor can be passed straight in.
    if (!list)
        return;
    for (QVariant &element : *list) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        // The step gets a reference into the list itself. Steps 1 and 3 keep such addresses after
        // the loop, which works only while the list is not resized.
        step(*reinterpret_cast<QVariantMap *>(element.data()));
    }
}

void roundAmount(QVariant &amount, const QString &what)
{
    const std::optional<double> number = finiteValue(amount);
    if (!number) {
        QVLog(QStringLiteral("Amount %@ is not a finite number: left unrounded"), what);
        return;
    }
    // Rounded as the decimal the old file wrote, not as its nearest double.
    amount = QVRoundDecimalToPlaces(*number, 2);
}

// Whole seconds since 1970 into the date number of that moment in the system time zone; a value
// that is not a number of years 1 to 9999 is logged and left.
void convertSeconds(QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.find(key);
    if (found == dictionary.end())
        return;
    // For example, 1710460800 becomes 20240315 in a UTC zone: year, month and day as decimal
    // digits, the form convertRepeatRules takes apart.
    const std::optional<int64_t> seconds = integerValue(*found);
    // Both bounds are midnight UTC at the start of the day named, so a time zone ahead of UTC
    // cannot carry the last accepted second into year 10000.
    constexpr int64_t firstSecond = -62135596800LL; // 0001-01-01
    constexpr int64_t lastSecond = 253402214400LL;  // 9999-12-31
    if (!seconds || *seconds < firstSecond || *seconds > lastSecond) {
        QVLog(QStringLiteral("Date %@ is not a time in seconds: left as it is"), key);
        return;
    }
    *found = dateNumber(QDateTime::fromSecsSinceEpoch(*seconds));
}

// Step 1: duplicate entry numbers get new numbers above the largest one.
void makeEntryNumbersUnique(QVariantMap &dictionary)
{
    // The first entry with a number keeps it and later ones are collected. New numbers are given
    // out only after the pass, when the largest is known: 1, 2, 2, 5 leaves largest at 5, and the
    // second 2 becomes 6.
    QList<int64_t> recorded;
    QList<QVariantMap *> duplicates;
    int64_t largest = 0;
    forEachDictionary(entriesOf(dictionary), [&](QVariantMap &entry) {
        const std::optional<int64_t> number = integerValue(entry.value(numberKey));
        if (!number)
            return;
        // Nothing in recorded exceeds largest, so a larger number is new without a search. Zero
        // and negative numbers go to the search, because largest starts at 0.
        if (*number > largest) {
            largest = *number;
            recorded.append(*number);
        } else if (recorded.contains(*number)) {
            duplicates.append(&entry);
        } else {
            recorded.append(*number);
        }
    });
    for (QVariantMap *entry : duplicates)
        entry->insert(numberKey, qlonglong(++largest));
}

QString oldPreferencesPath()
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/Quorvex/Tallomir Preferences");
}

// Step 2: types from the old preferences and entry flags from the old booleans.
void addTypesAndEntryFlags(QVariantMap &dictionary)
{
    const QVariant file = QVPropertyListFromFile(oldPreferencesPath());
    // Kept apart from the map so that a preferences file lacking inactiveTypes is logged, while
    // one that did not yield a map is passed over here.
    const bool fileRead = file.typeId() == QMetaType::QVariantMap;
    const QVariantMap preferences = file.toMap();
    const QString types = QStringLiteral("types");
    const QString inactiveTypes = QStringLiteral("inactiveTypes");
    if (!dictionary.contains(types) && preferences.contains(types))
        dictionary.insert(types, preferences.value(types));
    if (!dictionary.contains(inactiveTypes) && fileRead) {
        if (preferences.contains(inactiveTypes))
            dictionary.insert(inactiveTypes, preferences.value(inactiveTypes));
        else
            QVLog(QStringLiteral("No inactiveTypes found while upgrading account %@.  This could cause "
                                 "inconsistent behavior."),
                  dictionary.value(QStringLiteral("name")).toString());
    }

    int64_t largest = 0;
    QVariantList *entries = arrayFor(
        dictionary, entriesKey,
        QStringLiteral("Account entries are in the wrong format in -[TLMAccount "
                       "updateAccountDictionary:fromVersion]"),
        QStringLiteral("Account does not have entries in -[TLMAccount updateAccountDictionary:fromVersion]"));
    forEachDictionary(entries, [&](QVariantMap &entry) {
        // Adding works as a bit union because the parts share no bits. An entry whose isDebit is
        // not true becomes a deposit, and any earlier entryFlags value is overwritten.
        int64_t flags = isTrue(entry.value(QStringLiteral("isCheck"))) ? flagCheck : 0;
        flags += isTrue(entry.value(QStringLiteral("isDebit"))) ? flagDebit : flagDeposit;
        entry.insert(entryFlagsKey, qlonglong(flags));
        if (const std::optional<int64_t> number = integerValue(entry.value(numberKey)))
            largest = std::max(largest, *number);
    });
    // Written even when there are no entries, then 0; step 3 starts counting from it.
    dictionary.insert(numberCountKey, qlonglong(largest));
}

// Step 3: unlinked entries sharing a number with another entry are numbered anew.
void renumberUnlinkedDuplicates(QVariantMap &dictionary)
{
    QVariantList *entries = entriesOf(dictionary);
    int64_t count = integerValue(dictionary.value(numberCountKey)).value_or(0);
    QList<QVariantMap *> list;
    // Entry numbers may exceed the stored count, so the count is raised to the largest of them
    // before new ones are given; otherwise a new number could collide with an existing one.
    forEachDictionary(entries, [&](QVariantMap &entry) {
        list.append(&entry);
        if (const std::optional<int64_t> number = integerValue(entry.value(numberKey)))
            count = std::max(count, *number);
    });
    count += 1;
    for (QVariantMap *entry : list) {
        // A linked entry keeps its number even when it is shared; the unlinked entries that match
        // it give way.
        if (integerValue(entry->value(entryFlagsKey)).value_or(0) & flagLinked)
            continue;
        const std::optional<int64_t> number = integerValue(entry->value(numberKey));
        if (!number)
            continue;
        // The comparison uses the number the entry had at first. With 3, 3, 3 unlinked and a
        // numberCount of 3, count starts at 4: the first entry matches two others and takes 5,
        // then 6, the second matches the third and takes 7, and the third finds no other 3 and
        // keeps its own.
        for (const QVariantMap *other : list) {
            if (other != entry && integerValue(other->value(numberKey)) == number)
                entry->insert(numberKey, qlonglong(++count));
        }
    }
    dictionary.insert(numberCountKey, qlonglong(count));
}

// Step 4: amounts rounded to cents.
void roundAmounts(QVariantMap &dictionary)
{
    const QString startingBalance = QStringLiteral("startingBalance");
    // Checked before operator[], which would insert an empty startingBalance where there is none.
    if (isNumber(dictionary.value(startingBalance)))
        roundAmount(dictionary[startingBalance], startingBalance);
    const QString amount = QStringLiteral("amount");
    forEachDictionary(entriesOf(dictionary), [&](QVariantMap &entry) {
        if (entry.contains(amount))
            roundAmount(entry[amount], amount);
        if (entry.value(splitKey).typeId() != QMetaType::QVariantMap)
            return;
        // Taken through operator[] so that the rounding lands in the entry; value() would return a
        // copy. The type test above makes the cast valid.
        QVariantMap &split = *reinterpret_cast<QVariantMap *>(entry[splitKey].data());
        QVariantList *amounts = arrayFor(split, QStringLiteral("amounts"), QString());
        if (!amounts)
            return;
        for (QVariant &element : *amounts)
            roundAmount(element, amount);
    });
}

// Step 5: dates in seconds become date numbers.
void convertDates(QVariantMap &dictionary)
{
    // Dates must be converted only once: a date number is itself within the accepted range, so
    // 20240315 read as seconds again would become a day in August 1970. The version test in
    // updateAccountDictionaryFromVersion prevents a second pass.
    forEachDictionary(entriesOf(dictionary), [](QVariantMap &entry) { convertSeconds(entry, dateKey); });
    QVariantList *schedules = arrayFor(
        dictionary, schedulesKey,
        QStringLiteral("Account schedules are in the wrong format in -[TLMAccount initWithDictionary:]"));
    forEachDictionary(schedules, [](QVariantMap &schedule) {
        convertSeconds(schedule, dateKey);
        // For other types, or one that cannot be read, repeatUntil is left untouched and nothing
        // is logged.
        if (integerValue(schedule.value(QStringLiteral("repeatUntilType"))) == 3)
            convertSeconds(schedule, QStringLiteral("repeatUntil"));
        const QString committed = QStringLiteral("committedDates");
        if (schedule.value(committed).typeId() != QMetaType::QVariantList)
            return;
        // This is a copy, so it has to be inserted again after the loop.
        QVariantList dates = schedule.value(committed).toList();
        for (QVariant &date : dates) {
            // convertSeconds works on a map key, so each element passes through a temporary map. A
            // rejected element comes back unchanged, which keeps the list's length and order.
            QVariantMap holder{{dateKey, date}};
            convertSeconds(holder, dateKey);
            date = holder.value(dateKey);
        }
        schedule.insert(committed, dates);
    });
    // Still the old key: renameOldKeys copies this list to its new name later, with the dates
    // already converted.
    QVariantList *summaries = arrayFor(
        dictionary, accountSummariesKey,
        QStringLiteral("Account Summaries are in the wrong format in -[TLMAccount initWithDictionary:]"));
    forEachDictionary(summaries, [](QVariantMap &summary) {
        convertSeconds(summary, QStringLiteral("startDate"));
        convertSeconds(summary, QStringLiteral("endDate"));
    });
}

// Step 6 for one entry or schedule: transfer flags and links, and split lines from the old
// parallel arrays.
void convertTransferAndSplit(QVariantMap &record, bool isEntry)
{
    const std::optional<int64_t> found = integerValue(record.value(entryFlagsKey));
    // Without flags the record is left whole, split lines included. Step 2 gives flags only to
    // entries, so a schedule must bring its own.
    if (!found) {
        if (record.contains(entryFlagsKey))
            QVLog(QStringLiteral("Entry flags are not a number: transfer and split lines left as they are"));
        return;
    }
    int64_t flags = *found;
    if (flags & flagLinked) {
        // Both direction bits are cleared before one is added, so the sum cannot carry. For
        // example, 0xE (deposit, linked, old transfer debit) becomes 0xC, then 0xD.
        flags =
            (flags & ~(flagDebit | flagDeposit)) + ((flags & flagOldTransferDebit) ? flagDebit : flagDeposit);
        record.insert(entryFlagsKey, qlonglong(flags));
        if (isEntry && record.contains(QStringLiteral("transferEntry")))
            record.insert(QStringLiteral("linkedEntry"), record.value(QStringLiteral("transferEntry")));
        if (record.contains(QStringLiteral("transferAccount")))
            record.insert(QStringLiteral("linkedAccount"), record.value(QStringLiteral("transferAccount")));
        record.insert(QStringLiteral("type"), -1);
    }
    if (!record.contains(splitKey))
        return;
    // A split that is not a map gives empty lists here, and the record ends up with an empty
    // splitLineItems.
    const QVariantMap split = record.value(splitKey).toMap();
    const QVariantList descriptions = split.value(QStringLiteral("descriptions")).toList();
    const QVariantList toFroms = split.value(QStringLiteral("toFrom")).toList();
    const QVariantList amounts = split.value(QStringLiteral("amounts")).toList();
    const auto text = [](const QVariantList &list, qsizetype slot) {
        // Past the end, value() gives an invalid QVariant, so arrays of unequal length need no
        // extra check: a missing slot becomes an empty string.
        const QVariant value = list.value(slot);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    QVariantList items;
    for (qsizetype slot = 0; slot < 10; ++slot) {
        QVariantMap item;
        const QString description = text(descriptions, slot);
        const QString toFrom = text(toFroms, slot);
        if (!description.isEmpty())
            item.insert(QStringLiteral("description"), description);
        if (!toFrom.isEmpty())
            item.insert(QStringLiteral("toFrom"), toFrom);
        double amount = 0.0;
        if (isNumber(amounts.value(slot))) {
            amount = amounts.value(slot).toDouble();
            // The flags already hold the direction set above, so a linked record's lines follow
            // it. With flagDebit both 12.5 and -12.5 become -12.5; without it the stored sign
            // stays.
            if (flags & flagDebit)
                amount = -std::fabs(amount);
            item.insert(QStringLiteral("amount"), amount);
        }
        // A slot with no text and a zero amount is dropped and later lines move up; a zero amount
        // beside text is kept.
        if (!description.isEmpty() || !toFrom.isEmpty() || amount != 0.0)
            items.append(item);
    }
    record.insert(QStringLiteral("splitLineItems"), items);
}

void convertTransfersAndSplits(QVariantMap &dictionary)
{
    if (dictionary.contains(entriesKey)) {
        forEachDictionary(arrayFor(dictionary, entriesKey, entriesWrong),
                          [](QVariantMap &entry) { convertTransferAndSplit(entry, true); });
    }
    QVariantList *schedules =
        arrayFor(dictionary, schedulesKey,
                 QStringLiteral("Schedules are in the wrong format in -[TLMAccount initWithDictionary:]"));
    forEachDictionary(schedules, [](QVariantMap &schedule) { convertTransferAndSplit(schedule, false); });
}

// Step 7: the old repeat intervals as custom intervals.
void convertRepeatRules(QVariantMap &schedule)
{
    // Comes before the interval test, so it applies to schedules of every interval type.
    const QString precedingFriday = QStringLiteral("usePrecedingFriday");
    if (schedule.contains(precedingFriday))
        schedule.insert(QStringLiteral("alternateDayStyle"), isTrue(schedule.value(precedingFriday)) ? 1 : 0);
    const std::optional<int64_t> interval =
        integerValue(schedule.value(QStringLiteral("repeatIntervalType")));
    if (!interval || *interval < 21 || *interval > 24)
        return;
    const int64_t date = integerValue(schedule.value(dateKey)).value_or(0);
    // Expects a date number, as step 5 writes it: 20240315 % 100 is day 15, and 20240315 % 10000
    // is 315, which divided by 100 is month 3.
    const int64_t day = date % 100;
    const int64_t month = (date % 10000) / 100;
    const QDateTime moment = date > 0 && date <= std::numeric_limits<int32_t>::max()
                                 ? dateWithDateNumber(int32_t(date))
                                 : QDateTime();
    // These limits also keep the shifts below defined: day 0 would shift by -1.
    if (day < 1 || day > 31 || month < 1 || month > 12 || !moment.isValid()) {
        QVLog(QStringLiteral("Schedule date %@ is not a date: its repeat rule is left as it is"),
              QString::number(date));
        return;
    }
    const QString qualifier = QStringLiteral("customIntervalQualifier");
    const QString data = QStringLiteral("customIntervalData");
    const QString type = QStringLiteral("customIntervalType");
    switch (*interval) {
    case 21:
        schedule.insert(data, qlonglong(1) << dayOfWeek(moment));
        break;
    case 22:
        schedule.insert(type, 10);
        // Day 15 sets bit 14, 0x4000.
        schedule.insert(data, qlonglong(1) << (day - 1));
        break;
    case 23:
        schedule.insert(type, 10);
        // Month bits begin at bit 16, so March gives 0x10000 << 2 = 0x40000.
        schedule.insert(qualifier, qlonglong(0x10000) << (month - 1));
        schedule.insert(data, qlonglong(1) << (day - 1));
        break;
    default: {
        const int32_t week = weekOfQuarter(moment);
        // Weeks 0 to 12 set their own bit, up to 0x1000; any other result takes 0x8000, which no
        // week in that range produces.
        schedule.insert(qualifier, week >= 0 && week < 13 ? qlonglong(1) << week : qlonglong(0x8000));
        schedule.insert(data, qlonglong(1) << dayOfWeek(moment));
        break;
    }
    }
}

// Values are copied: the old keys stay, and a value already under a new key is overwritten.
void renameOldKeys(QVariantMap &dictionary)
{
    const std::pair<const char *, const char *> renames[] = {
        {"accountSummaries", "summaries"},
        {"preference_Descriptions_Style", "descriptionsStyle"},
        {"preference_ToFrom_Style", "toFromStyle"},
        {"preference_Descriptions_SomeSelection", "descriptionsSomeSelectionCount"},
        {"preference_ToFrom_SomeSelection", "toFromSomeSelectionCount"},
    };
    for (const auto &[oldKey, newKey] : renames) {
        const QString from = QString::fromLatin1(oldKey);
        if (dictionary.contains(from))
            dictionary.insert(QString::fromLatin1(newKey), dictionary.value(from));
    }
}

} // namespace

// Returns the pointer it was given, changed in place, or null for null.
QVariantMap *TLMAccount::updateAccountDictionary(QVariantMap *dictionary)
{
    if (!dictionary)
        return nullptr;
    const QVariant stored = dictionary->value(versionKey);
    const std::optional<int64_t> version = integerValue(stored);
    if (stored.isValid() && !version)
        QVLog(QStringLiteral("Account version is not a number: the dictionary counts as current"));
    // An absent version, an unreadable one and a stored 0 all come here and run no upgrade step.
    // In the other branch a value is certain to exist. Clamping matters there: 4294967297 cut down
    // to 32 bits would be 1 and run every step, but clamped to INT32_MAX it runs none.
    if (version.value_or(0) == 0)
        updateAccountDictionaryFromNil(*dictionary);
    else
        updateAccountDictionaryFromVersion(*dictionary,
                                           int32_t(std::clamp<int64_t>(*version, INT32_MIN, INT32_MAX)));
    dictionary->insert(versionKey, currentVersion);
    return dictionary;
}

// The account's number becomes -1 even if it had another.
void TLMAccount::updateAccountDictionaryFromNil(QVariantMap &dictionary)
{
    dictionary.insert(versionKey, currentVersion);
    dictionary.insert(numberKey, -1);
}

// Each test is "up to this version", so the steps add up: version 5 skips the first four and runs
// everything from convertDates on, as version 6 does. Above 9 only the version is rewritten.
void TLMAccount::updateAccountDictionaryFromVersion(QVariantMap &dictionary, int32_t version)
{
    if (version <= 1)
        makeEntryNumbersUnique(dictionary);
    if (version <= 2)
        addTypesAndEntryFlags(dictionary);
    if (version <= 3)
        renumberUnlinkedDuplicates(dictionary);
    if (version <= 4)
        roundAmounts(dictionary);
    if (version <= 6)
        convertDates(dictionary);
    if (version <= 7)
        convertTransfersAndSplits(dictionary);
    if (version <= 8) {
        QVariantList *schedules = arrayFor(
            dictionary, schedulesKey,
            QStringLiteral("Schedules are in the wrong format in -[TLMAccount initWithDictionary:]"));
        forEachDictionary(schedules, convertRepeatRules);
    }
    if (version <= 9)
        renameOldKeys(dictionary);
    dictionary.insert(versionKey, currentVersion);
}
