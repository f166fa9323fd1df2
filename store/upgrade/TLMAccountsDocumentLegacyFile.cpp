// Accounts files of earlier versions. Before a document was a package holding a database, it was
// one property list, in which every record carries a "number" and records name each other by
// these numbers. The loader reads such a file into the model of a new document: every record gets
// a new identifier, and every reference becomes the identifier of the record it names, so that the
// record classes build themselves from their ordinary dictionary forms.
//
// The file comes from outside. A value of the wrong kind (an array where a dictionary belongs, a
// dictionary where a number belongs, a number beyond 32 bits) counts as absent whatever its key:
// it never stops the load, and a reference made from it names no record. A file of the first
// generation is first rewritten into a copy in the run's temporary folder; no file read here is
// ever written.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountDictionaryValues.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMModelPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVPropertyList.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace QVUIIDAdditions;
using namespace TLMAccountDictionaryValues;

namespace {

const QString accountsKey = QStringLiteral("accounts");
const QString numberKey = QStringLiteral("number");
const QString ideeKey = QStringLiteral("idee");
const QString childrenKey = QStringLiteral("children");
const QString entriesKey = QStringLiteral("entries");
const QString entryFlagsKey = QStringLiteral("entryFlags");
const QString typeKey = QStringLiteral("type");
const QString categoryKey = QStringLiteral("category");
const QString splitLineItemsKey = QStringLiteral("splitLineItems");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString linkedAccountKey = QStringLiteral("linkedAccount");
const QString passwordKey = QStringLiteral("password");
const QString smartFoldersKey = QStringLiteral("smartFolders");
const QString accountSummariesKey = QStringLiteral("accountSummaries");
const QString accountPreferencesKey = QStringLiteral("accountPreferences");
const QString olderPreferencesKey = QStringLiteral("2.5");

constexpr int32_t clearedFlag = 0x100;
constexpr int32_t splitFlag = 0x200;

QByteArray nullIdee()
{
    return dataWithUIID(QVUIIDNull());
}

// A number of the file. Absent, of another kind or beyond 32 bits, there is none.
std::optional<int32_t> numberOf(const QVariant &value)
{
    return int32Value(value);
}

// Entry flags are a set of 32 bits, which files wrote signed or unsigned.
std::optional<int32_t> flagsOf(const QVariant &value)
{
    const std::optional<int64_t> number = integerValue(value);
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return int32_t(uint32_t(*number));
}

bool isTrue(const QVariant &value)
{
    const std::optional<int64_t> number = integerValue(value);
    return number && *number != 0;
}

QVariantList dictionariesIn(const QVariant &value)
{
    QVariantList dictionaries;
    if (value.typeId() != QMetaType::QVariantList)
        return dictionaries;
    for (const QVariant &element : value.toList()) {
        if (element.typeId() == QMetaType::QVariantMap)
            dictionaries.append(element);
    }
    return dictionaries;
}

// Edits each dictionary of the list under `key`. The list keeps its dictionaries only; a value
// there that is no list is removed.
template <typename Edit> void editEach(QVariantMap &owner, const QString &key, Edit edit)
{
    const auto found = owner.find(key);
    if (found == owner.end())
        return;
    if (found->typeId() != QMetaType::QVariantList) {
        owner.erase(found);
        return;
    }
    QVariantList edited;
    for (const QVariant &element : found->toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap dictionary = element.toMap();
        edit(dictionary);
        edited.append(dictionary);
    }
    *found = edited;
}

// Filter data in its text form: a number becomes the text of its integer value, an array the
// texts of its elements joined by ","; anything else stays as it is.
void bringToTextForm(QVariantMap &owner, const QString &key)
{
    const auto found = owner.find(key);
    if (found == owner.end())
        return;
    if (isNumber(*found)) {
        if (const std::optional<int32_t> number = numberOf(*found))
            *found = QString::number(*number);
        else
            owner.erase(found);
        return;
    }
    if (found->typeId() != QMetaType::QVariantList)
        return;
    QStringList texts;
    for (const QVariant &element : found->toList()) {
        if (element.typeId() == QMetaType::QString)
            texts.append(element.toString());
        else if (const std::optional<int32_t> number = isNumber(element) ? numberOf(element) : std::nullopt)
            texts.append(QString::number(*number));
    }
    *found = texts.join(QLatin1Char(','));
}

// A password in plain text becomes its digest; one that is no text counts as absent.
void digestPassword(QVariantMap &owner)
{
    const auto found = owner.find(passwordKey);
    if (found == owner.end())
        return;
    if (found->typeId() == QMetaType::QString)
        *found = TLMAccount::passwordDigest(found->toString());
    else
        owner.erase(found);
}

// A rate that no currency takes (not a number above zero) counts as absent: the currency keeps
// its default rather than refuse it with an error.
void checkRate(QVariantMap &currency)
{
    const QString rate = QStringLiteral("rate");
    if (!currency.contains(rate))
        return;
    const std::optional<double> value = finiteValue(currency.value(rate));
    if (value && *value > 0)
        return;
    QVLog(QStringLiteral("Currency %@ has no rate it can take: it keeps its default."),
          currency.value(QStringLiteral("code")).toString());
    currency.remove(rate);
}

void checkCurrencyRate(QVariantMap &owner, const QString &key)
{
    const auto found = owner.find(key);
    if (found == owner.end() || found->typeId() != QMetaType::QVariantMap)
        return;
    QVariantMap currency = found->toMap();
    checkRate(currency);
    *found = currency;
}

// Records that references name: each one's number and new identifier, in the file's order. A
// record without a number of its own is never named.
struct Numbered
{
    int32_t number;
    QByteArray idee;
};
using NumberedList = QList<Numbered>;

void appendNumbered(NumberedList &list, const QVariantMap &record)
{
    if (const std::optional<int32_t> number = numberOf(record.value(numberKey)))
        list.append({*number, record.value(ideeKey).toByteArray()});
}

NumberedList numberedIn(const QVariant &records)
{
    NumberedList list;
    for (const QVariant &record : dictionariesIn(records))
        appendNumbered(list, record.toMap());
    return list;
}

std::optional<QByteArray> ideeNumbered(int32_t number, const NumberedList &list)
{
    for (const Numbered &record : list) {
        if (record.number == number)
            return record.idee;
    }
    return std::nullopt;
}

// The reference by number: missing, negative or naming no record, the null identifier.
QByteArray lookUp(const QVariant &reference, const NumberedList &list)
{
    const std::optional<int32_t> number = numberOf(reference);
    if (!number || *number < 0)
        return nullIdee();
    return ideeNumbered(*number, list).value_or(nullIdee());
}

// One linked entry, as the first pass met it: the other half finds it by its account's number
// and its own.
struct LinkKey
{
    int32_t accountNumber;
    int32_t entryNumber;
    bool operator==(const LinkKey &) const = default;
};
size_t qHash(const LinkKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.accountNumber, key.entryNumber);
}
struct LinkRow
{
    QByteArray entryIdee;
    QByteArray accountIdee;
};

// The first phase: the dictionaries read from the file, changed in place.
class Dictionaries
{
public:
    Dictionaries(TLMAccountsDocument &document, QVariantMap &file) : m_document(document), m_file(file) {}

    void prepare()
    {
        if (m_file.contains(QStringLiteral("categories"))) {
            m_hasCategoryList = true;
            editEach(m_file, QStringLiteral("categories"), [this](QVariantMap &top) { giveIdees(top, 0); });
            for (const QVariant &category : TLMAccountsDocument::load_PreDatabase_Categories(
                     m_file.value(QStringLiteral("categories")).toList()))
                appendNumbered(m_categories, category.toMap());
        }
        editEach(m_file, accountSummariesKey, [this](QVariantMap &summary) { prepareSummary(summary); });
        editEach(m_file, smartFoldersKey, [this](QVariantMap &filter) { prepareFilter(filter); });
        digestPassword(m_file);
        checkCurrencyRate(m_file, QStringLiteral("currency"));
        editEach(m_file, QStringLiteral("currencies"), checkRate);

        const QVariant older = TLMPreferences::updateData().value(olderPreferencesKey);
        const bool hasOlder = older.typeId() == QMetaType::QVariantMap;
        m_older = older.toMap();
        const bool hasOlderPreferences = m_older.contains(accountPreferencesKey);
        m_olderPreferences = dictionariesIn(m_older.value(accountPreferencesKey));

        qsizetype position = 0;
        editEach(m_file, accountsKey, [&](QVariantMap &account) { prepareAccount(account, position++); });
        m_accounts = numberedIn(m_file.value(accountsKey));
        editEach(m_file, accountsKey, [this](QVariantMap &account) { relinkAccount(account); });

        if (hasOlderPreferences)
            m_older.insert(accountPreferencesKey, m_olderPreferences);
        if (hasOlder)
            TLMPreferences::updateData().insert(olderPreferencesKey, m_older);
    }

private:
    QByteArray newIdee() { return dataWithUIID(m_document.nextIdee()); }

    // The category and its descendants, in pre-order. Levels deeper than the document reads back
    // from its table are left out, so that what is converted is what opens.
    void giveIdees(QVariantMap &category, int depth)
    {
        category.insert(ideeKey, newIdee());
        if (depth < TLMAccountEntryCategory::SQLite3ReadDepth) {
            editEach(category, childrenKey, [&](QVariantMap &child) { giveIdees(child, depth + 1); });
        } else if (category.remove(childrenKey) != 0) {
            QVLog(QStringLiteral("Categories deeper than %d levels are left out of the converted document."),
                  TLMAccountEntryCategory::SQLite3ReadDepth);
        }
    }

    void prepareSummary(QVariantMap &summary)
    {
        summary.insert(ideeKey, newIdee());
        bringToTextForm(summary, QStringLiteral("filterData"));
        const QString byAccount = QStringLiteral("groupEntryDetailsByAccount");
        if (isNumber(summary.value(byAccount)))
            summary.insert(QStringLiteral("groupEntriesStyle"), isTrue(summary.value(byAccount)) ? 1 : 0);
    }

    void prepareFilter(QVariantMap &filter)
    {
        filter.insert(ideeKey, newIdee());
        editEach(filter, QStringLiteral("conditionGroups"), [this](QVariantMap &group) {
            group.insert(ideeKey, newIdee());
            editEach(group, QStringLiteral("conditions"),
                     [](QVariantMap &condition) { bringToTextForm(condition, QStringLiteral("data")); });
        });
    }

    // What an entry and a schedule share: flags, type, category and the split lines' categories.
    void prepareEntryFields(QVariantMap &entry, const NumberedList &types)
    {
        if (entry.contains(entryFlagsKey)) {
            if (std::optional<int32_t> flags = flagsOf(entry.value(entryFlagsKey))) {
                if (isTrue(entry.value(QStringLiteral("cleared"))))
                    *flags |= clearedFlag;
                if (!dictionariesIn(entry.value(splitLineItemsKey)).isEmpty())
                    *flags |= splitFlag;
                entry.insert(entryFlagsKey, qlonglong(*flags));
            } else {
                entry.remove(entryFlagsKey);
            }
        }
        entry.insert(typeKey, lookUp(entry.value(typeKey), types));
        entry.insert(categoryKey, categoryIdee(entry.value(categoryKey)));
        editEach(entry, splitLineItemsKey, [this](QVariantMap &line) {
            line.insert(categoryKey, categoryIdee(line.value(categoryKey)));
        });
    }

    QByteArray categoryIdee(const QVariant &reference) const
    {
        return m_hasCategoryList ? lookUp(reference, m_categories) : nullIdee();
    }

    void prepareEntry(QVariantMap &entry, const NumberedList &types, const QByteArray &accountIdee,
                      std::optional<int32_t> accountNumber)
    {
        entry.insert(ideeKey, newIdee());
        const std::optional<int32_t> entryNumber = numberOf(entry.value(numberKey));
        if (numberOf(entry.value(linkedEntryKey)) && accountNumber && entryNumber) {
            // The first entry of a number in its account is the one the other half names.
            const LinkKey key{*accountNumber, *entryNumber};
            if (!m_links.contains(key))
                m_links.insert(key, {entry.value(ideeKey).toByteArray(), accountIdee});
        }
        prepareEntryFields(entry, types);
    }

    void prepareSchedule(QVariantMap &schedule, const NumberedList &types)
    {
        schedule.insert(ideeKey, newIdee());
        prepareEntryFields(schedule, types);
        // The committed occurrences are made from the dates alone: the format has no identifiers.
        schedule.remove(QStringLiteral("committedEntries"));
        QVariantList committed;
        for (const QVariant &date : schedule.value(QStringLiteral("committedDates")).toList()) {
            // Each occurrence's entry is a null identifier of its own.
            if (const std::optional<int32_t> number = numberOf(date))
                committed.append(QVariantMap{{QStringLiteral("entry"), nullIdee()},
                                             {QStringLiteral("committedDate"), *number}});
        }
        if (!committed.isEmpty())
            schedule.insert(QStringLiteral("committedEntries"), committed);
    }

    void prepareAccount(QVariantMap &account, qsizetype position)
    {
        // An account of an older form is brought to the current one before its references are
        // read: the older forms name the other half of a transfer by keys of their own, which the
        // upgrade turns into the keys read here, so that no value of the file is ever taken for an
        // identifier. One without a version is read as it is (the upgrade would drop its number).
        if (integerValue(account.value(QStringLiteral("version"))).value_or(0) != 0)
            TLMAccount::updateAccountDictionary(&account);
        const QByteArray idee = newIdee();
        account.insert(ideeKey, idee);
        bringToTextForm(account, QStringLiteral("entryFilterData"));
        const std::optional<int32_t> number = numberOf(account.value(numberKey));
        if (number) {
            if (numberOf(m_older.value(QStringLiteral("selectedAccountNumber"))) == number)
                m_older.insert(QStringLiteral("selectedAccountIndex"), qlonglong(position));
            for (QVariant &preference : m_olderPreferences) {
                QVariantMap form = preference.toMap();
                if (numberOf(form.value(QStringLiteral("accountNumber"))) == number) {
                    form.insert(QStringLiteral("account"), idee);
                    preference = form;
                    break;
                }
            }
        }
        digestPassword(account);
        checkCurrencyRate(account, QStringLiteral("currency"));
        const QVariant startingBalance = account.value(QStringLiteral("startingBalance"));
        if (finiteValue(startingBalance))
            account.insert(QStringLiteral("balance"), startingBalance);
        bringToTextForm(account, QStringLiteral("reconcileFilterData"));
        editEach(account, smartFoldersKey, [this](QVariantMap &filter) { prepareFilter(filter); });
        editEach(account, QStringLiteral("types"),
                 [this](QVariantMap &type) { type.insert(ideeKey, newIdee()); });
        const NumberedList types = numberedIn(account.value(QStringLiteral("types")));
        for (const QString &key : {QStringLiteral("defaultDebitType"), QStringLiteral("defaultDepositType")})
            account.insert(key, lookUp(account.value(key), types));
        editEach(account, entriesKey, [&](QVariantMap &entry) { prepareEntry(entry, types, idee, number); });
        editEach(account, QStringLiteral("schedules"),
                 [&](QVariantMap &schedule) { prepareSchedule(schedule, types); });
        // Files whose accounts were already brought to a later form hold the summaries under
        // their later key as well.
        for (const QString &key : {accountSummariesKey, QStringLiteral("summaries")})
            editEach(account, key, [this](QVariantMap &summary) { prepareSummary(summary); });
        editEach(account, QStringLiteral("folders"), [&](QVariantMap &folder) {
            folder.insert(ideeKey, newIdee());
            editEach(folder, entriesKey,
                     [&](QVariantMap &entry) { prepareEntry(entry, types, idee, number); });
            // A folder without entries has none: there are no stored ones to read.
            if (!folder.contains(entriesKey))
                folder.insert(entriesKey, QVariantList());
        });
        account.insert(QStringLiteral("modDate"), 0.0);
    }

    // The second pass: references to accounts and to the other halves of transfers.
    void relinkAccount(QVariantMap &account)
    {
        for (const QString &key : {QStringLiteral("lastToAccount"), QStringLiteral("lastFromAccount")}) {
            if (!account.contains(key))
                continue;
            const std::optional<int32_t> number = numberOf(account.value(key));
            account.insert(key,
                           (number ? ideeNumbered(*number, m_accounts) : std::nullopt).value_or(nullIdee()));
        }
        editEach(account, entriesKey, [this](QVariantMap &entry) { relinkEntry(entry); });
        editEach(account, QStringLiteral("folders"), [this](QVariantMap &folder) {
            editEach(folder, entriesKey, [this](QVariantMap &entry) { relinkEntry(entry); });
        });
        editEach(account, QStringLiteral("schedules"),
                 [this](QVariantMap &schedule) { relinkSchedule(schedule); });
    }

    // An entry names its other half by both numbers; a half that cannot be found loses both keys.
    void relinkEntry(QVariantMap &entry)
    {
        if (!entry.contains(linkedEntryKey) && !entry.contains(linkedAccountKey))
            return;
        const std::optional<int32_t> entryNumber = numberOf(entry.value(linkedEntryKey));
        const std::optional<int32_t> accountNumber = numberOf(entry.value(linkedAccountKey));
        if (entryNumber && accountNumber) {
            const auto found = m_links.constFind(LinkKey{*accountNumber, *entryNumber});
            if (found != m_links.constEnd()) {
                entry.insert(linkedEntryKey, found->entryIdee);
                entry.insert(linkedAccountKey, found->accountIdee);
                return;
            }
        }
        entry.remove(linkedEntryKey);
        entry.remove(linkedAccountKey);
    }

    // A schedule's transfer names only the other account: its entry is made when it is committed.
    void relinkSchedule(QVariantMap &schedule)
    {
        if (!schedule.contains(linkedAccountKey) && !schedule.contains(linkedEntryKey))
            return;
        const std::optional<int32_t> number = numberOf(schedule.value(linkedAccountKey));
        const std::optional<QByteArray> account = number ? ideeNumbered(*number, m_accounts) : std::nullopt;
        if (!account) {
            schedule.remove(linkedEntryKey);
            schedule.remove(linkedAccountKey);
            return;
        }
        schedule.insert(linkedAccountKey, *account);
        if (schedule.contains(linkedEntryKey))
            schedule.insert(linkedEntryKey, nullIdee());
    }

    TLMAccountsDocument &m_document;
    QVariantMap &m_file;
    bool m_hasCategoryList = false;
    NumberedList m_categories;
    NumberedList m_accounts;
    QHash<LinkKey, LinkRow> m_links;
    QVariantMap m_older;
    QVariantList m_olderPreferences;
};

template <typename Item, typename Compare> void sortList(QList<std::shared_ptr<Item>> &items, Compare greater)
{
    std::stable_sort(items.begin(), items.end(),
                     [greater](const auto &a, const auto &b) { return ((*a).*greater)(*b) < 0; });
}

} // namespace

QVariantList TLMAccountsDocument::load_PreDatabase_Categories(const QVariantList &categories)
{
    QVariantList all;
    for (const QVariant &category : dictionariesIn(categories)) {
        all.append(category);
        all.append(load_PreDatabase_CategoryChildren(category.toMap()));
    }
    return all;
}

QVariantList TLMAccountsDocument::load_PreDatabase_CategoryChildren(const QVariantMap &category)
{
    return load_PreDatabase_Categories(category.value(childrenKey).toList());
}

void TLMAccountsDocument::load_PreDatabase(const QString &path)
{
    const QVariant file = QVPropertyListFromFile(path);
    if (file.typeId() != QMetaType::QVariantMap) {
        QVLog(QStringLiteral("Unable to read data from %@"), path);
        return;
    }
    load_PreDatabase(file.toMap());
}

void TLMAccountsDocument::load_PreDatabase(QVariantMap file)
{
    Dictionaries(*this, file).prepare();

    const QVariantMap older = TLMPreferences::updateData().value(olderPreferencesKey).toMap();
    if (older.contains(accountPreferencesKey)) {
        m_accountPreferences.clear();
        for (const QVariant &form : dictionariesIn(older.value(accountPreferencesKey)))
            m_accountPreferences.append(std::make_shared<TLMAccountPreferences>(form.toMap()));
    }

    const QVariantList categories = dictionariesIn(file.value(QStringLiteral("categories")));
    if (!categories.isEmpty()) {
        m_categories.clear();
        for (const QVariant &category : categories)
            m_categories.append(std::make_shared<TLMAccountEntryCategory>(category.toMap()));
    }
    sortList(m_categories, &TLMAccountEntryCategory::nameIsGreaterThan);
    recacheAllCategories();

    if (file.contains(QStringLiteral("currencies"))) {
        const QVariantList currencies = dictionariesIn(file.value(QStringLiteral("currencies")));
        if (!currencies.isEmpty()) {
            m_currencies.clear();
            for (const QVariant &currency : currencies)
                m_currencies.append(std::make_shared<TLMCurrency>(currency.toMap()));
        }
        sortList(m_currencies, &TLMCurrency::codeIsGreaterThan);
    }
    if (file.value(QStringLiteral("currency")).typeId() == QMetaType::QVariantMap) {
        auto given = std::make_shared<TLMCurrency>(file.value(QStringLiteral("currency")).toMap());
        if (std::shared_ptr<TLMCurrency> known = currencyWithCode(given->code())) {
            setCurrency(known);
        } else {
            setCurrency(given);
            m_currencies.append(given);
            sortList(m_currencies, &TLMCurrency::codeIsGreaterThan);
        }
    }
    chooseCurrencyIfNone();

    if (file.contains(smartFoldersKey)) {
        removeAllSmartFolders();
        for (const QVariant &filter : dictionariesIn(file.value(smartFoldersKey)))
            addSmartFolder(std::make_shared<TLMFilter>(filter.toMap()));
    }

    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    if (preferences && preferences->saveFilterSettings() &&
        file.value(QStringLiteral("allAccountsFilter")).typeId() == QMetaType::QVariantMap) {
        QVariantMap filter = file.value(QStringLiteral("allAccountsFilter")).toMap();
        const QString data = QStringLiteral("allAccountsFilterData");
        bringToTextForm(filter, data);
        if (filter.value(data).typeId() == QMetaType::QString)
            setAllAccountsFilterData(filter.value(data).toString());
        const std::pair<const char *, void (TLMAccountsDocument::*)(int32_t)> settings[] = {
            {"allAccountsFilterType", &TLMAccountsDocument::setAllAccountsFilterType},
            {"allAccountsResolvedFilterType", &TLMAccountsDocument::setAllAccountsResolvedFilterType},
            {"allAccountsTaxDeductibleFilterType",
             &TLMAccountsDocument::setAllAccountsTaxDeductibleFilterType},
            {"allAccountsReconciledFilterType", &TLMAccountsDocument::setAllAccountsReconciledFilterType},
            {"allAccountsDateFilterType", &TLMAccountsDocument::setAllAccountsDateFilterType},
            {"allAccountsDateFilterStartDate", &TLMAccountsDocument::setAllAccountsDateFilterStartDate},
            {"allAccountsDateFilterEndDate", &TLMAccountsDocument::setAllAccountsDateFilterEndDate},
        };
        for (const auto &[key, set] : settings) {
            if (const std::optional<int32_t> value = numberOf(filter.value(QString::fromLatin1(key))))
                (this->*set)(*value);
        }
    }

    const QVariantList summaries = dictionariesIn(file.value(accountSummariesKey));
    if (!summaries.isEmpty()) {
        m_selectedSummary = nullptr;
        m_summaries.clear();
        for (qsizetype position = 0; position < summaries.size(); ++position) {
            QVariantMap options = summaries[position].toMap();
            options.insert(numberKey, qlonglong(position));
            // Adding keeps the list in name order, the order the selection's position counts in.
            addSummary(std::make_shared<TLMAccountSummary>(options, TLMAccountEntryList()));
        }
    }
    if (file.contains(QStringLiteral("selectedAccountSummary"))) {
        const std::optional<int32_t> position =
            numberOf(file.value(QStringLiteral("selectedAccountSummary")));
        selectSummaryAtIndex(position && *position >= 0 && *position < m_summaries.size() ? *position : 0);
    }

    if (!file.contains(accountsKey)) {
        QVLog(QStringLiteral("Accounts document does not contain any accounts."));
    } else {
        for (const QVariant &form : dictionariesIn(file.value(accountsKey))) {
            QVariantMap dictionary = form.toMap();
            dictionary.insert(
                QStringLiteral("accountsController"),
                QVariant::fromValue(static_cast<void *>(static_cast<TLMAccountsDocumentServices *>(this))));
            TLMAccount::updateAccountDictionary(&dictionary);
            auto account = std::make_shared<TLMAccount>();
            // Its entries are the file's: there are no stored ones to read first.
            account->setEntries({});
            account->initWithDictionary(dictionary);
            if (QVUIIDIsNull(account->idee()))
                account->setIdee(nextIdee());
            m_accounts.append(account);
        }
    }

    if (file.value(passwordKey).typeId() == QMetaType::QByteArray) {
        setPassword(file.value(passwordKey).toByteArray());
        m_authenticated = m_password == TLMAccount::passwordDigest(QString());
    }
}

QString TLMAccountsDocument::upgrade1xTo2x(const QString &path)
{
    QString baseCode = localCurrencyCode();
    if (baseCode.isEmpty())
        baseCode = QStringLiteral("USD");
    std::shared_ptr<TLMCurrency> base;
    for (const auto &currency : std::as_const(m_currencies)) {
        if (currency->code() == baseCode) {
            base = currency;
            break;
        }
    }
    // Rebased on the base currency, all of them or none: a rate the division would make zero or
    // infinite is one no currency takes.
    if (!base || !(base->rate() > 0)) {
        QVLog(QStringLiteral("No currency %@ with a rate to rebase on: the rates are left as they are."),
              baseCode);
    } else {
        QList<double> rates;
        for (const auto &currency : std::as_const(m_currencies))
            rates.append(currency == base ? 1.0 : currency->rate() / base->rate());
        if (std::all_of(rates.begin(), rates.end(),
                        [](double rate) { return std::isfinite(rate) && rate > 0; })) {
            for (qsizetype i = 0; i < m_currencies.size(); ++i)
                std::ignore = m_currencies[i]->setRate(rates[i]); // checked above: every rate is taken
        } else {
            QVLog(QStringLiteral("The rates rebased on %@ are out of range: they are left as they are."),
                  baseCode);
        }
    }

    const QString output = QDir(QVTemporaryDirectory()).filePath(QVCreateUUIDString());
    const QVariant file = QVPropertyListFromFile(path);
    if (file.typeId() != QMetaType::QVariantMap) {
        QVLog(QStringLiteral("Unable to read data from %@"), path);
        return QString();
    }
    QVariantMap converted = file.toMap();
    if (converted.value(accountsKey).typeId() != QMetaType::QVariantList) {
        QVLog(QStringLiteral("Unable to read Accounts from %@"), path);
        return QString();
    }
    if (base)
        converted.insert(QStringLiteral("currency"), base->asDictionary());
    QVariantList accounts;
    for (const QVariant &account : dictionariesIn(converted.value(accountsKey))) {
        QVariantMap dictionary = account.toMap();
        TLMAccount::updateAccountDictionary(&dictionary);
        accounts.append(dictionary);
    }
    converted.insert(accountsKey, accounts);

    QString error;
    const QByteArray data = QVPropertyListBinaryData(converted, &error);
    if (data.isEmpty() || !QVWriteDataToFile(data, output, false, &error)) {
        QVLog(QStringLiteral("Unable to write the converted Accounts file %@: %@"), output, error);
        return QString();
    }
    return output;
}
