// The preview's lists, the entries built from the parse result, the two questions before the
// window shows, and the document services it answers as its entries' document.
#include "interchange/TLMImportPreview.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/numbers/QVNumeric.h"
#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Texts are looked up under one fixed context, so a translation filed under a class name would not
// be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("Tallomir", text);
}

// A split's amount may come as the text of a number.
double numberOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return QVLenientDoubleValue(value.toString());
    // A missing amount arrives as an invalid variant and gives 0.
    return value.toDouble();
}

} // namespace

TLMImportPreview::TLMImportPreview(TLMAccountsDocument &document, TLMAccount &account, TLMImport &import)
    : m_document(document), m_account(account), m_import(import), m_standIn(std::make_unique<TLMAccount>())
{
    m_standIn->setIdee(account.idee());
    m_standIn->setName(account.name());
    m_standIn->setCurrency(account.currency());
    // What the entries ask of their account's controller comes to this preview, which answers from
    // its working copies or passes the question on to the document.
    m_standIn->setAccountsController(this);
    m_standIn->setTypes(account.types());
    m_lastCheckNumber = account.lastCheckNumber();
    m_lastEntryDate = account.lastEntryDate();
}

TLMImportPreview::~TLMImportPreview()
{
    // Entries still shared with a list view must not point at the stand-in once it is gone.
    for (const auto &entry : std::as_const(m_entries)) {
        // An entry that has meanwhile been given another account keeps it.
        if (entry->account() == m_standIn.get())
            entry->setAccount(nullptr);
    }
}

void TLMImportPreview::setEntryImport(const std::shared_ptr<TLMImportEntry> &entry, bool import)
{
    if (entry)
        setEntriesImport({entry}, import);
}

// Changes the flag and m_entriesToImport together; calling the entry's own setImport would leave
// the list behind. Null entries and those already in the wanted state are skipped, so an entry
// given twice is appended once. A newly ticked entry goes to the end, so this list does not keep
// the date order of m_entries.
void TLMImportPreview::setEntriesImport(const TLMImportEntryList &entries, bool import)
{
    // The flag says whether the entry is in the list, so that a change needs no search of it.
    QSet<TLMImportEntry *> leaving;
    for (const auto &entry : entries) {
        if (!entry || entry->import() == import)
            continue;
        entry->setImport(import);
        if (import)
            m_entriesToImport.append(entry);
        else
            leaving.insert(entry.get());
    }
    // All leaving entries are removed in one pass with a set lookup for each, so unticking a whole
    // long list does not search it once per entry.
    if (!leaving.isEmpty())
        m_entriesToImport.removeIf([&](const auto &entry) { return leaving.contains(entry.get()); });
}

void TLMImportPreview::removeEntries(const TLMImportEntryList &leaving)
{
    // Entries are told apart by object, not by identifier: a copy with the same identifier would
    // remove nothing.
    const QSet<TLMImportEntry *> gone = [&] {
        QSet<TLMImportEntry *> set;
        for (const auto &entry : leaving)
            set.insert(entry.get());
        return set;
    }();
    const auto isGone = [&](const std::shared_ptr<TLMImportEntry> &entry) {
        return gone.contains(entry.get());
    };
    m_entries.removeIf(isGone);
    m_entriesToImport.removeIf(isGone);
}

double TLMImportPreview::importTotal() const
{
    double total = 0;
    for (const auto &entry : m_entriesToImport) {
        // Void entries stay in the list to import but add nothing to the total.
        if (!entry->isVoid())
            total += entry->amount();
    }
    // Rounded once, after the sum, so that binary residue such as 0.1 + 0.2 = 0.30000000000000004
    // does not show.
    return QVRoundToCents(total);
}

// Entries of an earlier run are replaced by new objects whose Import flag starts as true, so ticks
// changed before are not carried over.
void TLMImportPreview::Import_Run_Parse()
{
    Import_Init(m_import.parse());
}

// Rebuilds every list from a parse result. The order matters: types and categories come first
// because the entries look theirs up by name, sorting comes before the duplicate search and the
// review check, and the review check comes last because it reads the final Import flags.
void TLMImportPreview::Import_Init(const QVariantMap &parseResult)
{
    m_types.clear();
    for (const QVariant &value : parseResult.value(TLMImportTypesKey).toList()) {
        const QVariantMap record = value.toMap();
        const QString name = record.value(QStringLiteral("name")).toString();
        const bool isDeposit = record.value(TLMImportIsDepositKey).toBool();
        const auto existing =
            isDeposit ? m_account.depositEntryTypeForName(name) : m_account.debitEntryTypeForName(name);
        // Only types the account lacks go into m_types, so the list holds what the import would
        // add.
        if (!existing) {
            auto type = std::make_shared<TLMAccountEntryType>();
            type->setName(name);
            type->setIsDeposit(isDeposit);
            type->setIdee(m_document.nextIdee());
            m_types.append(type);
        }
    }
    sortTypes();

    m_categories.clear();
    // Copies, so that work on the preview's categories leaves the document's own objects alone.
    for (const auto &category : m_document.categories())
        m_categories.append(category->copy());
    std::sort(m_categories.begin(), m_categories.end(),
              [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    // The list was just refilled, so the combined list is dropped and the index remade before the
    // first lookup by full name below.
    m_allCategories.reset();
    indexCategories();
    m_savedImportedCategoryNames.clear();
    if (parseResult.contains(TLMImportCategoriesKey)) {
        for (const QVariant &value : parseResult.value(TLMImportCategoriesKey).toList()) {
            const QString name = value.toString();
            // Each name is kept as it was read, including empty ones and those that already have a
            // category.
            m_savedImportedCategoryNames.append(name);
            if (!name.isEmpty() && !categoryWithFullName(name))
                std::ignore = addCategoryWithFullName(name); // an empty level adds nothing
        }
    }

    m_entries.clear();
    const int32_t index = m_import.importAccount();
    // A negative index means the result itself holds the entries; otherwise they are in that
    // element of the accounts list. An index past the end gives an empty map and so no entries.
    const QVariantMap source =
        index >= 0 ? parseResult.value(TLMImportAccountsKey).toList().value(index).toMap() : parseResult;
    // Taken once, so that a run passing midnight gives all its entries the same import date.
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    for (const QVariant &record : source.value(TLMImportEntriesKey).toList())
        m_entries.append(entryForRecord(record.toMap(), today));
    sortEntries();
    // Every new entry starts with its flag set, so the full list agrees with the flags. The
    // duplicate search must come after this, or its unticked entries would be put back.
    m_entriesToImport = m_entries;
    if (m_import.findDuplicates())
        Import_DoNotImportPotentialDuplicates();
    findReviewWarning();
}

// Builds one entry from a parsed record, creating any type or category it names that is not yet
// known. Optional keys are tested first, so that a missing one leaves the entry's default in
// place. The direction is set before the type, since a type is looked up among deposits or debits.
std::shared_ptr<TLMImportEntry> TLMImportPreview::entryForRecord(const QVariantMap &record, int32_t today)
{
    auto entry = std::make_shared<TLMImportEntry>();
    if (record.contains(TLMImportDescriptionKey))
        entry->setDescription(record.value(TLMImportDescriptionKey).toString());
    if (record.contains(TLMImportToFromKey))
        entry->setToFrom(record.value(TLMImportToFromKey).toString());
    if (record.contains(TLMImportIsDepositKey)) {
        const bool isDeposit = record.value(TLMImportIsDepositKey).toBool();
        entry->setIsDeposit(isDeposit);
        entry->setIsDebit(!isDeposit);
    }
    // Without the key the amount becomes 0, and likewise the date below; a date of 0 sorts first
    // and sets off the date format warning.
    entry->setAmount(record.value(TLMImportAmountKey).toDouble());
    entry->setCleared(record.value(TLMImportClearedKey).toBool());
    entry->setTaxDeductible(record.value(TLMImportTaxDeductibleKey).toBool());
    entry->setVoid(record.value(TLMImportVoidKey).toBool());
    entry->setDate(record.value(TLMImportDateKey).toInt());
    if (record.contains(TLMImportNumberKey))
        entry->setCheckNumber(record.value(TLMImportNumberKey).toInt());
    if (record.contains(TLMImportNotesKey))
        entry->setNotes(record.value(TLMImportNotesKey).toString());
    // A number on a deposit does not make it a check, nor does 0 on a debit.
    if (entry->isDebit() && entry->checkNumber() > 0)
        entry->setIsCheck(true);
    if (record.contains(TLMImportTypeKey))
        entry->setActualType(typeForRecord(record.value(TLMImportTypeKey).toString(), entry->isDeposit()));
    const QString category = record.value(TLMImportCategoryKey).toString();
    if (!category.isEmpty())
        entry->setActualCategory(categoryForRecord(category));
    // A split may name a category found nowhere else, which is then created here. A split without
    // one gets the null identifier.
    for (const QVariant &value : record.value(TLMImportSplitsKey).toList()) {
        const QVariantMap split = value.toMap();
        const auto found = categoryForRecord(split.value(TLMImportCategoryKey).toString());
        entry->addSplitLineItemWithCategory(found ? found->idee() : QVUIIDNull(),
                                            split.value(TLMImportDescriptionKey).toString(),
                                            QStringLiteral(""), numberOf(split.value(TLMImportAmountKey)));
    }
    TLMImportIdentificationData data;
    data.setVersion(record.value(TLMImportIdentificationDataVersionKey).toInt());
    data.setImportedDate(today);
    data.setOriginalDate(entry->date());
    // Date and amount are read back from the entry, not the record, so this is the amount it holds
    // once its split lines are in.
    data.setOriginalAmount(entry->amount());
    if (record.contains(TLMImportIdentificationDataOriginalDataHashKey))
        data.setOriginalDataHash(record.value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray());
    entry->setImportIdentificationData(&data);
    entry->setIdee(m_document.nextIdee());
    entry->setAccount(m_standIn.get());
    return entry;
}

// Looks among the preview's new types, then the account's, and creates one only when both fail.
// The new type joins m_types at once, so the next record with that name and direction finds it
// instead of making a second.
std::shared_ptr<TLMAccountEntryType> TLMImportPreview::typeForRecord(const QString &name, bool isDeposit)
{
    if (auto found = isDeposit ? DepositTypeWithName(name) : DebitTypeWithName(name))
        return found;
    if (auto found =
            isDeposit ? m_account.depositEntryTypeForName(name) : m_account.debitEntryTypeForName(name))
        return found;
    auto type = std::make_shared<TLMAccountEntryType>();
    type->setName(name);
    type->setIsDeposit(isDeposit);
    type->setIdee(m_document.nextIdee());
    addType(type);
    return type;
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportPreview::categoryForRecord(const QString &fullName)
{
    // No name means no category, which is not the same as a name still to be created.
    if (fullName.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(fullName))
        return found;
    return addCategoryWithFullName(fullName);
}

// Earliest date first, which dateFormatLooksWrong relies on. The sort is stable, so entries that
// compare equal keep the order of the file.
void TLMImportPreview::sortEntries()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
}

bool TLMImportPreview::dateFormatLooksWrong() const
{
    // With the list sorted, the first entry holds the earliest date, so one test covers them all:
    // 19691231 looks wrong, 19700101 does not.
    return !m_entries.isEmpty() && m_entries.constFirst()->date() < 19700101;
}

bool TLMImportPreview::askDateFormatWarning() const
{
    QVPrompt prompt;
    prompt.statement = tr("Are you sure you've selected the right date format?");
    prompt.message =
        tr("Some of the dates in the Entries you're about to import are earlier than 1970, which may "
           "mean the original date format of the Entries is different than the one you selected.  "
           "Do you want to go back and try another date format?");
    prompt.buttonTitles = {tr("Continue"), tr("Go Back")};
    prompt.escapeButton = 1;
    prompt.countdownButton = 0;
    prompt.countdownSeconds = 5;
    // True when the user wants to go back: the result is an index into buttonTitles, so reordering
    // the titles means changing this number and the button settings above.
    return QVPromptUser(prompt) == 1;
}

// Decides whether the ticks are mixed enough to ask for a review and keeps the answer in
// m_reviewWarningNeeded. It compares list sizes first, so m_entriesToImport must already be in
// step with the flags.
void TLMImportPreview::findReviewWarning()
{
    // Unticked entries in one run at the start or the end need no review; a mix does.
    m_reviewWarningNeeded = false;
    // Equal sizes mean that nothing is unticked.
    if (m_entriesToImport.size() >= m_entries.size() || m_entries.isEmpty())
        return;
    bool last = m_entries.constFirst()->import();
    int changes = 0;
    for (const auto &entry : std::as_const(m_entries)) {
        if (entry->import() != last) {
            last = entry->import();
            // Counts switches between neighbours in date order. Off, off, on, on has one switch
            // and passes; on, off, on has two and warns, as does off, on, off.
            if (++changes == 2) {
                m_reviewWarningNeeded = true;
                return;
            }
        }
    }
}

// Shows the message without looking at m_reviewWarningNeeded; the caller has to check that first.
void TLMImportPreview::showReviewWarning() const
{
    QVPrompt prompt;
    prompt.statement = tr("Please review each Entry's Import checkbox.");
    prompt.message = tr(
        "To be sure you import only the Entries you want, scroll through the Import Preview and review the "
        "Import checkbox for each Entry.\n\nIf any of the Entries marked to import have been imported before "
        "and you don\u2019t want to import them again, click their Import checkbox so the checkmark "
        "disappears "
        "and they won\u2019t be imported.\n\nIf any of the Entries not marked to import have not been "
        "imported "
        "before and you want to import them, click their Import checkbox so a checkmark appears and "
        "they\u2019ll be imported.");
    prompt.buttonTitles = {tr("OK")};
    prompt.returnButton = 0;
    std::ignore = QVPromptUser(prompt); // one button: nothing to decide
}

void TLMImportPreview::UnRun()
{
    for (const auto &entry : std::as_const(m_entries)) {
        if (entry->account() == m_standIn.get())
            entry->setAccount(nullptr);
    }
    m_entries.clear();
    m_entriesToImport.clear();
    m_types.clear();
    // Back to the account's own types, without those the run added.
    m_standIn->setTypes(m_account.types());
    m_categories.clear();
    m_allCategories.reset();
    indexCategories();
    m_savedImportedCategoryNames.clear();
}

// Types.

void TLMImportPreview::addType(const std::shared_ptr<TLMAccountEntryType> &type)
{
    m_types.append(type);
    sortTypes();
}

void TLMImportPreview::sortTypes()
{
    std::stable_sort(m_types.begin(), m_types.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    // The stand-in answers the entries' type lookups: the account's types and the new ones.
    m_standIn->setTypes(m_account.types() + m_types);
}

// Drawn from m_types, so types the account already has are not in the answer. The name order is
// kept.
QList<std::shared_ptr<TLMAccountEntryType>> TLMImportPreview::debitTypes() const
{
    QList<std::shared_ptr<TLMAccountEntryType>> list;
    for (const auto &type : m_types) {
        if (!type->isDeposit())
            list.append(type);
    }
    return list;
}

QList<std::shared_ptr<TLMAccountEntryType>> TLMImportPreview::depositTypes() const
{
    QList<std::shared_ptr<TLMAccountEntryType>> list;
    for (const auto &type : m_types) {
        if (type->isDeposit())
            list.append(type);
    }
    return list;
}

namespace {

// An exact name wins wherever it stands; otherwise the first that differs only in case is taken.
// With "atm" and "ATM" in the list, "ATM" finds the second and "Atm" the first. Types of the other
// direction are passed over, and null means no match.
std::shared_ptr<TLMAccountEntryType> typeNamed(const QList<std::shared_ptr<TLMAccountEntryType>> &types,
                                               const QString &name, bool isDeposit)
{
    std::shared_ptr<TLMAccountEntryType> folded;
    for (const auto &type : types) {
        if (type->isDeposit() != isDeposit)
            continue;
        if (type->name() == name)
            return type;
        if (!folded && type->name().compare(name, Qt::CaseInsensitive) == 0)
            folded = type;
    }
    return folded;
}

} // namespace

std::shared_ptr<TLMAccountEntryType> TLMImportPreview::DepositTypeWithName(const QString &name) const
{
    return typeNamed(m_types, name, true);
}

std::shared_ptr<TLMAccountEntryType> TLMImportPreview::DebitTypeWithName(const QString &name) const
{
    return typeNamed(m_types, name, false);
}

TLMAccountEntryType *TLMImportPreview::typeWithIdee(const QVUIID &idee) const
{
    return m_standIn->typeWithIdee(idee);
}

// The document services: what is not the working copy's comes from the document.

sqlite3 *TLMImportPreview::database()
{
    return m_document.database();
}

// Preview entries draw identifiers from the document, and plainEntry keeps them, so an entry has
// the same identifier before and after the commit.
QVUIID TLMImportPreview::nextIdee()
{
    return m_document.nextIdee();
}

std::shared_ptr<TLMAccountEntry> TLMImportPreview::entry_LinkedEntry(const TLMAccountEntry &entry)
{
    return m_document.entry_LinkedEntry(entry);
}

std::shared_ptr<TLMAccountEntry> TLMImportPreview::entry_SyncToLinkedEntry(TLMAccountEntry &entry)
{
    return m_document.entry_SyncToLinkedEntry(entry);
}

// Passed straight on with the caller's database handle: the preview holds nothing back, and its
// own lists are neither read nor changed.
bool TLMImportPreview::writeEntries(const TLMAccountEntryList &entries, sqlite3 *database)
{
    return m_document.writeEntries(entries, database);
}

bool TLMImportPreview::updateEntries(const TLMAccountEntryList &entries, sqlite3 *database)
{
    return m_document.updateEntries(entries, database);
}

bool TLMImportPreview::updateEntryFlagsInEntries(const TLMAccountEntryList &entries)
{
    return m_document.updateEntryFlagsInEntries(entries);
}

bool TLMImportPreview::addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                                   sqlite3 *database)
{
    return m_document.addEntities(identifiers, removedTableName, database);
}

// This is the document's own list, not a working copy like the categories, so a change through the
// reference is a change to the document. The same holds for checkAddresses and checkTos.
TLMCurrencyList &TLMImportPreview::currencies()
{
    return m_document.currencies();
}

std::shared_ptr<TLMCurrency> TLMImportPreview::currency()
{
    // Taken from the account receiving the import, where currencyWithCode asks the document.
    return m_account.currency();
}

std::shared_ptr<TLMCurrency> TLMImportPreview::currencyWithCode(const QString &code)
{
    return m_document.currencyWithCode(code);
}

TLMCheckAddressList &TLMImportPreview::checkAddresses()
{
    return m_document.checkAddresses();
}

TLMCheckToList &TLMImportPreview::checkTos()
{
    return m_document.checkTos();
}

std::shared_ptr<TLMAccountPreferences>
TLMImportPreview::accountPreferencesForAccountWithIdee(const QVUIID &idee)
{
    return m_document.accountPreferencesForAccountWithIdee(idee);
}

void TLMImportPreview::removeAccountPreferencesForAccountWithIdee(const QVUIID &idee)
{
    m_document.removeAccountPreferencesForAccountWithIdee(idee);
}
