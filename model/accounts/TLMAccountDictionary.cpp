// The account's dictionary form: how accounts are copied and read from rows, and how the files of
// earlier versions kept them. Reading never fails: a missing key keeps the new account's value, a
// value of the wrong kind is logged and skipped, and child dictionaries that give no object are
// skipped. The dictionary keeps the password digest: copies and old files need it.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVNumeric.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "model/accounts/TLMAccountDictionaryValues.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"

#include <algorithm>

using namespace QVUIIDAdditions;
using namespace QVComboBoxCellAdditions;
using namespace TLMAccountDictionaryValues;

namespace {

// The value under this key is a bare pointer to the document, not owned by the dictionary. It
// means something only inside the running process and while that document lives.
const QString accountsControllerKey = QStringLiteral("accountsController");

// A missing object is written as the null identifier instead of leaving the key out. On reading,
// sharedWithIdee then finds nothing and the reference is cleared, whereas a missing key would
// leave it as it was.
QVariant uiidOrNull(const QVUIID *idee)
{
    return dataWithUIID(idee ? *idee : QVUIIDNull());
}

template <typename Item, typename Form>
QVariantList dictionaries(const QList<std::shared_ptr<Item>> &items, Form form)
{
    QVariantList list;
    for (const auto &item : items)
        list.append(form(*item));
    return list;
}

// Returns the very object held in the list, so that a default type or selected summary is shared
// with its list and not a second copy. The null identifier matches nothing, even if an item
// carries it.
template <typename Item>
std::shared_ptr<Item> sharedWithIdee(const QList<std::shared_ptr<Item>> &items, const QVUIID &idee)
{
    for (const auto &item : items) {
        if (!QVUIIDIsNull(idee) && QVUIIDEqual(item->idee(), idee))
            return item;
    }
    return nullptr;
}

// The sort is stable, so items whose names compare equal keep the order they had in the
// dictionary.
template <typename Item> void sortByName(QList<std::shared_ptr<Item>> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

// The dictionary being read, with one checked reader per kind of value.
class Reader
{
public:
    // Only a reference is kept, so the map must outlive the reader, and whatever alters it has to
    // run before reading starts.
    explicit Reader(const QVariantMap &dictionary) : m_dictionary(dictionary) {}

    // The value when present and of that kind; a present value of another kind is logged.
    std::optional<QVariant> value(const QString &key, QMetaType::Type type) const
    {
        const auto found = m_dictionary.find(key);
        if (found == m_dictionary.end())
            return std::nullopt;
        // The kind must be exactly the one asked for; nothing is converted. A number 5 under a
        // text key is logged and not read as "5", and a QStringList does not pass for a
        // QVariantList.
        if (found->typeId() != type) {
            wrongKind(key);
            return std::nullopt;
        }
        return *found;
    }

    template <typename Setter> void boolean(const QString &key, Setter set) const
    {
        // The number is looked up without asking first whether the key exists; checked() then
        // tells a missing key, which is silent, from an unusable value, which is logged. Every
        // number but 0 counts as true.
        if (const auto number = checked(key, integerValue(m_dictionary.value(key))))
            set(*number != 0);
    }
    template <typename Setter> void int32(const QString &key, Setter set) const
    {
        if (const auto number = checked(key, int32Value(m_dictionary.value(key))))
            set(*number);
    }
    template <typename Setter> void unsigned64(const QString &key, Setter set) const
    {
        const QVariant stored = m_dictionary.value(key);
        std::optional<quint64> number;
        // Unsigned values are taken directly, because those above the signed 64-bit maximum would
        // not fit the signed path. Other values go through integerValue, and a negative one leaves
        // `number` empty, so it is logged instead of wrapping to a huge value.
        if (stored.typeId() == QMetaType::ULongLong || stored.typeId() == QMetaType::ULong)
            number = stored.toULongLong();
        else if (const auto signedNumber = integerValue(stored); signedNumber && *signedNumber >= 0)
            number = quint64(*signedNumber);
        if (const auto value = checked(key, number))
            set(*value);
    }
    template <typename Setter> void real(const QString &key, Setter set) const
    {
        if (const auto number = checked(key, finiteValue(m_dictionary.value(key))))
            set(*number);
    }
    template <typename Setter> void text(const QString &key, Setter set) const
    {
        if (const auto found = value(key, QMetaType::QString))
            set(found->toString());
    }
    template <typename Setter> void data(const QString &key, Setter set) const
    {
        if (const auto found = value(key, QMetaType::QByteArray))
            set(found->toByteArray());
    }
    template <typename Setter> void uiid(const QString &key, Setter set) const
    {
        if (const auto found = value(key, QMetaType::QByteArray))
            set(asUIID(found->toByteArray()));
    }
    template <typename Setter> void texts(const QString &key, Setter set) const
    {
        const auto found = value(key, QMetaType::QVariantList);
        if (!found)
            return;
        QStringList list;
        // One bad element does not spoil the list. The array "a", 3, "b" is read as "a", "b" with
        // one log line, and an empty array still reaches the setter, which replaces the old list
        // with an empty one.
        for (const QVariant &element : found->toList()) {
            if (element.typeId() == QMetaType::QString)
                list.append(element.toString());
            else
                wrongKind(key);
        }
        set(list);
    }
    // Each dictionary of the array under `key`; other elements are logged and skipped.
    template <typename Add> void children(const QString &key, Add add) const
    {
        const auto found = value(key, QMetaType::QVariantList);
        if (!found)
            return;
        for (const QVariant &element : found->toList()) {
            if (element.typeId() == QMetaType::QVariantMap)
                add(element.toMap());
            else
                wrongKind(key);
        }
    }

private:
    // Passes the converted number through and logs only when the key is there but gave no number.
    // Without the contains test, every key missing from an older dictionary would be logged as a
    // wrong kind.
    template <typename T> std::optional<T> checked(const QString &key, std::optional<T> number) const
    {
        if (!number && m_dictionary.contains(key))
            wrongKind(key);
        return number;
    }
    static void wrongKind(const QString &key)
    {
        QVLog(QStringLiteral("Account value %@ is of the wrong kind in -[TLMAccount initWithDictionary:]"),
              key);
    }

    const QVariantMap &m_dictionary;
};

} // namespace

// The plain fields the dictionary form carries, by key; written and read alike.
struct TLMAccount::DictionaryFields
{
    // Each row pairs a stored key with the member it belongs to, and both asDictionary and
    // initWithDictionary loop over the table, so one new row covers writing and reading. The key
    // texts are the stored form: changing one makes existing dictionaries lose that value. Members
    // listed here are assigned directly, so a field whose setter does further work does not belong
    // in the table.
    static constexpr std::pair<const char *, int32_t TLMAccount::*> integers[] = {
        {"entryFilterType", &TLMAccount::m_entryFilterType},
        {"entryResolvedFilterType", &TLMAccount::m_entryResolvedFilterType},
        {"entryTaxDeductibleFilterType", &TLMAccount::m_entryTaxDeductibleFilterType},
        {"entryReconciledFilterType", &TLMAccount::m_entryReconciledFilterType},
        {"entryDateFilterType", &TLMAccount::m_entryDateFilterType},
        {"entryDateFilterStartDate", &TLMAccount::m_entryDateFilterStartDate},
        {"entryDateFilterEndDate", &TLMAccount::m_entryDateFilterEndDate},
        {"reconcileFilterType", &TLMAccount::m_reconcileFilterType},
        {"reconcileResolvedFilterType", &TLMAccount::m_reconcileResolvedFilterType},
        {"reconcileTaxDeductibleFilterType", &TLMAccount::m_reconcileTaxDeductibleFilterType},
        {"reconcileReconciledFilterType", &TLMAccount::m_reconcileReconciledFilterType},
        {"reconcileDateFilterType", &TLMAccount::m_reconcileDateFilterType},
        {"reconcileDateFilterStartDate", &TLMAccount::m_reconcileDateFilterStartDate},
        {"reconcileDateFilterEndDate", &TLMAccount::m_reconcileDateFilterEndDate},
        {"OFXImport_SwapOptions_Name", &TLMAccount::m_OFXImport_SwapOptions_Name},
        {"OFXImport_SwapOptions_Memo", &TLMAccount::m_OFXImport_SwapOptions_Memo},
        {"OFXImport_SwapOptions_Payee", &TLMAccount::m_OFXImport_SwapOptions_Payee},
        {"OFXImport_SwapOptions_TransactionType", &TLMAccount::m_OFXImport_SwapOptions_TransactionType},
        {"OFXImport_SwapOptions_ReferenceNumber", &TLMAccount::m_OFXImport_SwapOptions_ReferenceNumber},
        {"OFXImport_FindDuplicatesStyle", &TLMAccount::m_OFXImport_FindDuplicatesStyle},
        {"OFXImport_FindDuplicatesCompareTo", &TLMAccount::m_OFXImport_FindDuplicatesCompareTo},
        {"QIFImportDateFormat", &TLMAccount::m_QIFImportDateFormat},
        {"QIFImport_SwapOptions_ToFrom", &TLMAccount::m_QIFImport_SwapOptions_ToFrom},
        {"QIFImport_SwapOptions_Category", &TLMAccount::m_QIFImport_SwapOptions_Category},
        {"QIFImport_SwapOptions_Description", &TLMAccount::m_QIFImport_SwapOptions_Description},
        {"QIFImport_FindDuplicatesStyle", &TLMAccount::m_QIFImport_FindDuplicatesStyle},
        {"QIFImport_FindDuplicatesCompareTo", &TLMAccount::m_QIFImport_FindDuplicatesCompareTo},
        {"textImportDataFormat", &TLMAccount::m_textImportDataFormat},
        {"textImportSkipFirstRows", &TLMAccount::m_textImportSkipFirstRows},
        {"textImportDateFormat", &TLMAccount::m_textImportDateFormat},
        {"textImportEntryKindRuleFieldIndex", &TLMAccount::m_textImportEntryKindRuleFieldIndex},
        {"textImportFindDuplicatesStyle", &TLMAccount::m_textImportFindDuplicatesStyle},
        {"textImportFindDuplicatesCompareTo", &TLMAccount::m_textImportFindDuplicatesCompareTo},
        {"textExportExportType", &TLMAccount::m_textExportExportType},
        {"reconciledDate", &TLMAccount::m_reconciledDate},
    };
    // Works as the table above, but is read through Reader::boolean.
    static constexpr std::pair<const char *, bool TLMAccount::*> booleans[] = {
        {"OFXImportZeroAmountsAsDeposits", &TLMAccount::m_OFXImportZeroAmountsAsDeposits},
        {"OFXImport_FindDuplicates", &TLMAccount::m_OFXImport_FindDuplicates},
        {"QIFImportZeroAmountsAsDeposits", &TLMAccount::m_QIFImportZeroAmountsAsDeposits},
        {"QIFImportAllCategories", &TLMAccount::m_QIFImportAllCategories},
        {"QIFImportSplitLineItems", &TLMAccount::m_QIFImportSplitLineItems},
        {"QIFImport_FindDuplicates", &TLMAccount::m_QIFImport_FindDuplicates},
        {"textImportZeroAmountsAsDeposits", &TLMAccount::m_textImportZeroAmountsAsDeposits},
        {"textImportEntryKindRuleEnabled", &TLMAccount::m_textImportEntryKindRuleEnabled},
        {"textImportFindDuplicates", &TLMAccount::m_textImportFindDuplicates},
    };
};

// Produces the map that initWithDictionary reads back, so each key and the kind of its value must
// agree with the reader used there. Owned records are written as nested maps, while the selected
// summary and the default types are written as identifiers, to be found again among those records.
QVariantMap TLMAccount::asDictionary()
{
    QVariantMap d;
    // A copy made through the dictionary is thereby attached to the same document as its source.
    // Without a document the key is left out, and the reader leaves its own pointer alone.
    if (m_accountsController)
        d.insert(accountsControllerKey, QVariant::fromValue(static_cast<void *>(m_accountsController)));
    d.insert(QStringLiteral("name"), m_name);
    d.insert(QStringLiteral("idee"), dataWithUIID(m_idee));
    d.insert(QStringLiteral("version"), m_version);
    d.insert(QStringLiteral("hidden"), m_hidden);
    d.insert(QStringLiteral("excludedFromAllAccounts"), m_excludedFromAllAccounts);
    d.insert(QStringLiteral("schedulesDisabled"), m_schedulesDisabled);
    // Empty icons are left out, so the reading account keeps the icon it already has instead of
    // having it replaced by empty data.
    if (!m_icon.isEmpty())
        d.insert(QStringLiteral("icon"), m_icon);
    if (!m_highResolutionIcon.isEmpty())
        d.insert(QStringLiteral("highResolutionIcon"), m_highResolutionIcon);
    // Goes through entries() and not m_entries, which is an optional that may still be unread.
    d.insert(QStringLiteral("entries"),
             dictionaries(entries(), [](const TLMAccountEntry &e) { return e.asDictionary(); }));
    const auto typeForm = [](const TLMAccountEntryType &type) { return type.asDictionary(); };
    d.insert(QStringLiteral("types"), dictionaries(m_types, typeForm));
    d.insert(QStringLiteral("inactiveTypes"), dictionaries(m_inactiveTypes, typeForm));
    d.insert(QStringLiteral("schedules"),
             dictionaries(m_schedules, [](const TLMAccountSchedule &s) { return s.asDictionary(); }));
    // Only the options of a summary are carried, not its entries; initWithDictionary rebuilds each
    // summary with an empty entry list.
    d.insert(QStringLiteral("summaries"),
             dictionaries(m_summaries, [](const TLMAccountSummary &s) { return s.optionsAsDictionary(); }));
    // The identifier is copied into a local because uiidOrNull takes an address; the null pointer
    // passed when there is no summary is what selects the null identifier. The default types below
    // are handled alike.
    const QVUIID selectedSummary = m_selectedSummary ? m_selectedSummary->idee() : QVUIID();
    d.insert(QStringLiteral("selectedSummary"), uiidOrNull(m_selectedSummary ? &selectedSummary : nullptr));
    d.insert(QStringLiteral("balance"), m_cachedBalance);
    d.insert(QStringLiteral("startingBalance"), m_startingBalance);
    d.insert(QStringLiteral("currency"), m_currency->asDictionary());
    d.insert(QStringLiteral("startingCheckNumber"), m_startingCheckNumber);
    d.insert(QStringLiteral("password"), m_password);
    const QVUIID debitType = m_defaultDebitType ? m_defaultDebitType->idee() : QVUIID();
    const QVUIID depositType = m_defaultDepositType ? m_defaultDepositType->idee() : QVUIID();
    d.insert(QStringLiteral("defaultDebitType"), uiidOrNull(m_defaultDebitType ? &debitType : nullptr));
    d.insert(QStringLiteral("defaultDepositType"), uiidOrNull(m_defaultDepositType ? &depositType : nullptr));
    d.insert(QStringLiteral("descriptionsStyle"), m_descriptionsStyle);
    d.insert(QStringLiteral("toFromStyle"), m_toFromStyle);
    d.insert(QStringLiteral("descriptionsSomeSelectionCount"), m_descriptionsSomeSelectionCount);
    d.insert(QStringLiteral("toFromSomeSelectionCount"), m_toFromSomeSelectionCount);
    // The detour through QVariant turns the QStringList into a QVariantList. Reader::texts accepts
    // only that kind, so inserting the QStringList itself would make the list be logged and
    // skipped on reading.
    d.insert(QStringLiteral("preferredDebitDescriptions"), QVariant(m_preferredDebitDescriptions).toList());
    d.insert(QStringLiteral("preferredDepositDescriptions"),
             QVariant(m_preferredDepositDescriptions).toList());
    d.insert(QStringLiteral("preferredTos"), QVariant(m_preferredTos).toList());
    d.insert(QStringLiteral("preferredFroms"), QVariant(m_preferredFroms).toList());
    d.insert(QStringLiteral("statementBalance"), m_statementBalance);
    for (const auto &[key, field] : DictionaryFields::integers)
        d.insert(QString::fromLatin1(key), this->*field);
    d.insert(QStringLiteral("entryFilterData"), m_entryFilterData);
    d.insert(QStringLiteral("reconcileFilterData"), m_reconcileFilterData);
    for (const auto &[key, field] : DictionaryFields::booleans)
        d.insert(QString::fromLatin1(key), this->*field);
    // The encodings are unsigned 64-bit values, so they stay out of the integers table, whose
    // reader is limited to 32 bits.
    d.insert(QStringLiteral("QIFImportEncoding"), m_QIFImportEncoding);
    d.insert(QStringLiteral("textImportEncoding"), m_textImportEncoding);
    d.insert(QStringLiteral("textExportEncoding"), m_textExportEncoding);
    d.insert(QStringLiteral("QIFImportDecimalSeparator"), m_QIFImportDecimalSeparator);
    d.insert(QStringLiteral("QIFImportThousandsSeparator"), m_QIFImportThousandsSeparator);
    d.insert(QStringLiteral("textImportDecimalSeparator"), m_textImportDecimalSeparator);
    d.insert(QStringLiteral("textImportThousandsSeparator"), m_textImportThousandsSeparator);
    d.insert(QStringLiteral("textImportEntryKindRuleFieldName"), m_textImportEntryKindRuleFieldName);
    d.insert(QStringLiteral("textImportEntryKindRuleValue"), m_textImportEntryKindRuleValue);
    // The layout is stored as one text with commas: the fields 3, 0, 5 become "3,0,5". An empty
    // layout becomes an empty text.
    QStringList layout;
    for (const int field : m_textImportDataLayout)
        layout.append(QString::number(field));
    d.insert(QStringLiteral("textImportDataLayout"), layout.join(QLatin1Char(',')));
    d.insert(QStringLiteral("lastFromAccount"), dataWithUIID(m_lastFromAccount));
    d.insert(QStringLiteral("lastToAccount"), dataWithUIID(m_lastToAccount));
    d.insert(QStringLiteral("smartFolders"),
             dictionaries(m_smartFolders, [](const TLMFilter &f) { return f.asDictionary(); }));
    d.insert(QStringLiteral("folders"),
             dictionaries(m_folders, [](const TLMAccountFolder &f) { return f.asDictionary(); }));
    // The orders are separate texts beside the arrays of folders, and are applied only once the
    // folders have been read.
    d.insert(QStringLiteral("smartFoldersOrder"), smartFoldersOrder());
    d.insert(QStringLiteral("foldersOrder"), foldersOrder());
    d.insert(QStringLiteral("modDate"), m_modifiedDate);
    d.insert(QStringLiteral("reconciledBalance"), m_reconciledBalance);
    d.insert(QStringLiteral("checkPrintingTemplateID"), m_checkPrintingTemplateID);
    return d;
}

// Takes the same path as asDictionary with the members above it set aside. The document's key is
// then missing, but the keys of the emptied lists are still there with empty arrays. Inactive
// types are not set aside and are carried in full, and the default types still give their
// identifiers. The account is incomplete during the call, so nothing else may use it meanwhile,
// and a member taken out here must also be put back below.
QVariantMap TLMAccount::asSyncableDictionary()
{
    // Emptied for one call and put back afterwards, so that the dictionary carries none of them.
    TLMAccountsDocumentServices *const document = std::exchange(m_accountsController, nullptr);
    // An empty list is put in place, not an empty optional, which would stand for entries not read
    // yet. The optional taken out is put back as it was, so entries that were unread remain
    // unread.
    std::optional<TLMAccountEntryList> entries = std::exchange(m_entries, TLMAccountEntryList());
    const auto summaries = std::exchange(m_summaries, {});
    const auto schedules = std::exchange(m_schedules, {});
    const auto folders = std::exchange(m_folders, {});
    const auto smartFolders = std::exchange(m_smartFolders, {});
    const auto types = std::exchange(m_types, {});
    QVariantMap dictionary = asDictionary();
    m_accountsController = document;
    m_entries = std::move(entries);
    m_summaries = summaries;
    m_schedules = schedules;
    m_folders = folders;
    m_smartFolders = smartFolders;
    m_types = types;
    return dictionary;
}

// Fills this account from the map, over whatever it already holds. The order of the steps matters:
// the document comes before the currency, which is looked up in it; types and summaries come
// before the identifiers that point into them; folders come before their order. A new key that
// refers to other objects must be read after them.
void TLMAccount::initWithDictionary(QVariantMap &dictionary)
{
    // Receives the map by pointer and may change it, so it runs before the reader looks at
    // anything. This is also why the caller has to pass a map that can be modified.
    updateAccountDictionary(&dictionary);
    const Reader read(dictionary);

    if (const auto document = read.value(accountsControllerKey, QMetaType::VoidStar))
        m_accountsController = static_cast<TLMAccountsDocumentServices *>(document->value<void *>());
    read.text(QStringLiteral("name"), [this](const QString &name) { setName(name); });
    // copy() comes through here as well, so a copy ends up with the identifier of its source.
    read.uiid(QStringLiteral("idee"), [this](const QVUIID &idee) { m_idee = idee; });
    read.int32(QStringLiteral("version"), [this](int32_t version) { m_version = version; });
    read.boolean(QStringLiteral("hidden"), [this](bool value) { m_hidden = value; });
    read.boolean(QStringLiteral("excludedFromAllAccounts"),
                 [this](bool value) { m_excludedFromAllAccounts = value; });
    read.boolean(QStringLiteral("schedulesDisabled"), [this](bool value) { m_schedulesDisabled = value; });
    read.real(QStringLiteral("balance"),
              [this](double balance) { m_cachedBalance = QVRoundToCents(balance); });
    read.real(QStringLiteral("startingBalance"), [this](double balance) { setStartingBalance(balance); });
    read.data(QStringLiteral("icon"), [this](const QByteArray &png) { m_icon = png; });
    read.data(QStringLiteral("highResolutionIcon"),
              [this](const QByteArray &png) { m_highResolutionIcon = png; });
    // Unlike types and summaries, entries are not cleared first but added to those the account
    // has. This is why initWithAccount gives the copy an empty list before calling.
    read.children(QStringLiteral("entries"), [this](const QVariantMap &entry) {
        addNewEntry(TLMAccountEntry::make(entry));
    });
    // Presence of the key decides: an empty array leaves the account without types, while a
    // missing key keeps the ones it started with.
    if (dictionary.contains(QStringLiteral("types")))
        m_types.clear();
    read.children(QStringLiteral("types"), [this](const QVariantMap &type) {
        m_types.append(std::make_shared<TLMAccountEntryType>(type));
    });
    sortByName(m_types);
    if (dictionary.contains(QStringLiteral("inactiveTypes")))
        m_inactiveTypes.clear();
    // Inactive types stay in the dictionary's order; only the active ones are sorted by name.
    read.children(QStringLiteral("inactiveTypes"), [this](const QVariantMap &type) {
        m_inactiveTypes.append(std::make_shared<TLMAccountEntryType>(type));
    });
    // Schedules are added to those already held, with no clearing beforehand.
    read.children(QStringLiteral("schedules"), [this](const QVariantMap &schedule) {
        addSchedule(std::make_shared<TLMAccountSchedule>(schedule));
    });
    if (dictionary.contains(QStringLiteral("summaries")))
        m_summaries.clear();
    read.children(QStringLiteral("summaries"), [this](const QVariantMap &options) {
        m_summaries.append(std::make_shared<TLMAccountSummary>(options, TLMAccountEntryList()));
    });
    sortByName(m_summaries);
    // Has to follow the summaries, since it looks for the identifier in m_summaries. When none has
    // it, the selection becomes null.
    read.uiid(QStringLiteral("selectedSummary"),
              [this](const QVUIID &idee) { m_selectedSummary = sharedWithIdee(m_summaries, idee); });
    readCurrencyFromDictionary(dictionary);
    // The flag is set only when the stored digest is that of an empty password. A copy of an
    // account with another password therefore starts unauthenticated even if its source was open,
    // and completionList_All gives it empty lists.
    read.data(QStringLiteral("password"), [this](const QByteArray &digest) {
        setPassword(digest);
        m_authenticated = m_password == passwordDigest(QString());
    });
    // Only the active types are searched, and they must have been read by now. The identifier of
    // an inactive type finds nothing and leaves no default.
    read.uiid(QStringLiteral("defaultDebitType"),
              [this](const QVUIID &idee) { m_defaultDebitType = sharedWithIdee(m_types, idee); });
    read.uiid(QStringLiteral("defaultDepositType"),
              [this](const QVUIID &idee) { m_defaultDepositType = sharedWithIdee(m_types, idee); });
    read.int32(QStringLiteral("descriptionsStyle"), [this](int32_t v) { m_descriptionsStyle = v; });
    read.int32(QStringLiteral("toFromStyle"), [this](int32_t v) { m_toFromStyle = v; });
    read.int32(QStringLiteral("descriptionsSomeSelectionCount"),
               [this](int32_t v) { m_descriptionsSomeSelectionCount = v; });
    read.int32(QStringLiteral("toFromSomeSelectionCount"),
               [this](int32_t v) { m_toFromSomeSelectionCount = v; });
    // The four lists go through their setters, which also drop the cached display lists; assigning
    // the members would leave an earlier cached list in use.
    read.texts(QStringLiteral("preferredDebitDescriptions"),
               [this](const QStringList &l) { setPreferredDebitDescriptions(l); });
    read.texts(QStringLiteral("preferredDepositDescriptions"),
               [this](const QStringList &l) { setPreferredDepositDescriptions(l); });
    read.texts(QStringLiteral("preferredTos"), [this](const QStringList &l) { setPreferredTos(l); });
    read.texts(QStringLiteral("preferredFroms"), [this](const QStringList &l) { setPreferredFroms(l); });
    read.real(QStringLiteral("statementBalance"), [this](double balance) { m_statementBalance = balance; });

    // The init-capture copies the member pointer under its own name, because C++17 does not let a
    // lambda capture a structured binding directly.
    for (const auto &[key, field] : DictionaryFields::integers)
        read.int32(QString::fromLatin1(key), [this, field = field](int32_t value) { this->*field = value; });
    read.text(QStringLiteral("entryFilterData"), [this](const QString &t) { setEntryFilterData(t); });
    read.text(QStringLiteral("reconcileFilterData"), [this](const QString &t) { setReconcileFilterData(t); });
    for (const auto &[key, field] : DictionaryFields::booleans)
        read.boolean(QString::fromLatin1(key), [this, field = field](bool value) { this->*field = value; });
    // These pairs hold addresses of this object's own members, unlike the member pointers of
    // DictionaryFields, so they are built anew for each call and used only within it.
    const std::pair<const char *, quint64 *> encodings[] = {{"QIFImportEncoding", &m_QIFImportEncoding},
                                                            {"textImportEncoding", &m_textImportEncoding},
                                                            {"textExportEncoding", &m_textExportEncoding}};
    for (const auto &[key, field] : encodings)
        read.unsigned64(QString::fromLatin1(key), [field = field](quint64 value) { *field = value; });
    const std::pair<const char *, QString *> texts[] = {
        {"QIFImportDecimalSeparator", &m_QIFImportDecimalSeparator},
        {"QIFImportThousandsSeparator", &m_QIFImportThousandsSeparator},
        {"textImportDecimalSeparator", &m_textImportDecimalSeparator},
        {"textImportThousandsSeparator", &m_textImportThousandsSeparator},
        {"textImportEntryKindRuleFieldName", &m_textImportEntryKindRuleFieldName},
        {"textImportEntryKindRuleValue", &m_textImportEntryKindRuleValue},
    };
    for (const auto &[key, field] : texts)
        read.text(QString::fromLatin1(key), [field = field](const QString &value) { *field = value; });
    // Reverses the joined text of asDictionary: "3,0,5" gives the fields 3, 0, 5. The numbers are
    // copied into a QList of int, the type the setter is given.
    read.text(QStringLiteral("textImportDataLayout"), [this](const QString &text) {
        const QList<int32_t> numbers = componentsAsIntegerNumbersSeparatedByString(text, QStringLiteral(","));
        setTextImportDataLayout(QList<int>(numbers.begin(), numbers.end()));
    });
    read.uiid(QStringLiteral("lastFromAccount"), [this](const QVUIID &idee) { m_lastFromAccount = idee; });
    read.uiid(QStringLiteral("lastToAccount"), [this](const QVUIID &idee) { m_lastToAccount = idee; });
    // Existing smart folders go only when the dictionary brings its own list, so reading the same
    // dictionary twice does not double them.
    if (dictionary.contains(QStringLiteral("smartFolders")))
        removeAllSmartFolders();
    read.children(QStringLiteral("smartFolders"),
                  [this](const QVariantMap &filter) { addSmartFolder(std::make_shared<TLMFilter>(filter)); });
    // Applied after the smart folders have been added, since an order can only arrange folders
    // that are there.
    read.text(QStringLiteral("smartFoldersOrder"),
              [this](const QString &order) { applySmartFoldersOrder(order); });
    // Treated as the smart folders are: clear when the key is present, add, then apply the order.
    if (dictionary.contains(QStringLiteral("folders")))
        removeAllFolders();
    read.children(QStringLiteral("folders"), [this](const QVariantMap &folder) {
        addFolder(std::make_shared<TLMAccountFolder>(folder));
    });
    read.text(QStringLiteral("foldersOrder"), [this](const QString &order) { applyFoldersOrder(order); });
    read.real(QStringLiteral("modDate"), [this](double date) { m_modifiedDate = date; });
    read.real(QStringLiteral("reconciledBalance"), [this](double balance) { setReconciledBalance(balance); });
    read.text(QStringLiteral("checkPrintingTemplateID"),
              [this](const QString &identifier) { setCheckPrintingTemplateID(identifier); });
}

// Picks the currency in three steps: the document's own one with the same code, else a new one
// made from the dictionary, else the document's currency(). It relies on m_accountsController
// having been read already.
void TLMAccount::readCurrencyFromDictionary(const QVariantMap &dictionary)
{
    const QString key = QStringLiteral("currency");
    std::shared_ptr<TLMCurrency> found;
    if (dictionary.value(key).typeId() == QMetaType::QVariantMap) {
        const QVariantMap form = dictionary.value(key).toMap();
        // The document's object is preferred, so that accounts with the same code share one
        // currency. The other values in the dictionary's form are then not used.
        if (m_accountsController)
            found = m_accountsController->currencyWithCode(form.value(QStringLiteral("code")).toString());
        // Reached when the document does not know the code or there is no document. With a
        // document, the new currency is also appended to its currencies().
        if (!found) {
            found = std::make_shared<TLMCurrency>(form);
            if (m_accountsController)
                m_accountsController->currencies().append(found);
        }
    } else if (dictionary.contains(key)) {
        QVLog(QStringLiteral("Currency is in the wrong format in -[TLMAccount initWithDictionary:]"));
    }
    // Covers a missing key as well as a value of the wrong kind, which has been logged above.
    if (!found && m_accountsController)
        found = m_accountsController->currency();
    // With neither a usable value nor a document currency, the account keeps the currency it had.
    if (found)
        setCurrency(found);
}
