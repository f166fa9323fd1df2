/*
 * Turns a parse result into the categories, accounts and entries of a new document and saves them
 * together. importAccounts first makes the listed categories, then has buildAccount make each
 * account in memory, and only then opens the savepoint and hands everything to the document. While
 * entries are built, categoryForName adds categories that are still missing, so the category tree
 * is complete only after the last account. Lookups by full name go through a flat cached list,
 * which has to be rebuilt after each change to the tree. The document's earlier lists are kept
 * aside to put back if writing fails.
 */
#include "interchange/documents/TLMImportAccounts.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/text/TLMLocalized.h"
#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "store/document/TLMAccountsDocument.h"

#include <QObject>

#include <algorithm>

namespace {

// nameIsGreaterThan is used as a three-way comparison, where a negative result puts `a` first.
// Categories that compare equal keep their order.
void sortByName(TLMAccountEntryCategoryList &categories)
{
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

// The latest entry by date, then identifier; among equals the one made later.
bool isLater(const TLMAccountEntry &candidate, const TLMAccountEntry &latest)
{
    return candidate.dateIsGreaterThan(latest) >= 0;
}

} // namespace

TLMImportAccounts::TLMImportAccounts(TLMAccountsDocument &document) : m_document(document) {}

TLMAccountEntryCategoryList TLMImportAccounts::recacheAllCategories()
{
    TLMAccountEntryCategoryList all;
    // Only a starting capacity; the list grows past it if needed.
    all.reserve(2500);
    for (const auto &category : std::as_const(m_categories)) {
        all.append(category);
        all.append(category->allChildren());
    }
    m_allCategories = all;
    return all;
}

// The reference points into the cache, so do not hold it across addCategoryWithFullName or
// importAccounts, which replace or reset the list.
const TLMAccountEntryCategoryList &TLMImportAccounts::allCategories()
{
    if (!m_allCategories)
        recacheAllCategories();
    return *m_allCategories;
}

// Two passes, so that an exact match wins wherever it stands: with "food" before "Food", asking
// for "Food" gives the second, and asking for "FOOD" gives the first.
std::shared_ptr<TLMAccountEntryCategory> TLMImportAccounts::categoryWithName(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto &category : m_categories) {
        if (category->name() == name)
            return category;
    }
    for (const auto &category : m_categories) {
        if (category->name().compare(name, Qt::CaseInsensitive) == 0)
            return category;
    }
    return nullptr;
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportAccounts::categoryWithFullName(const QString &fullName)
{
    // Turns away only a null name; the callers here check for an empty one themselves.
    if (fullName.isNull())
        return nullptr;
    const TLMAccountEntryCategoryList &all = allCategories();
    for (const auto &category : all) {
        if (category->fullName() == fullName)
            return category;
    }
    for (const auto &category : all) {
        if (category->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return category;
    }
    return nullptr;
}

// Reuses the levels that exist and makes the rest. With only "Food" present, "Food:Dining:Lunch"
// starts at "Food" with next = 1, finds no child "Dining", and the last loop makes "Dining" and
// then "Lunch" below it. Because matching ignores case, "food:Snacks" also lands under "Food",
// whose spelling stays.
std::shared_ptr<TLMAccountEntryCategory> TLMImportAccounts::addCategoryWithFullName(const QString &fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(fullName))
        return found;
    const QStringList names = fullName.split(QLatin1Char(':'));
    // Gives the category a name and an identifier but no place in the tree; the caller has to
    // attach it.
    const auto make = [this](const QString &name) {
        auto category = std::make_shared<TLMAccountEntryCategory>();
        category->setName(name);
        category->setIdee(m_document.nextIdee());
        return category;
    };
    std::shared_ptr<TLMAccountEntryCategory> current = categoryWithName(names.first());
    qsizetype next = 1;
    if (!current) {
        current = make(names.first());
        m_categories.append(current);
        sortByName(m_categories);
    } else {
        // Down the existing levels; childWithName ignores case.
        while (next < names.size()) {
            TLMAccountEntryCategory *child = current->childWithName(names.at(next));
            if (!child)
                break;
            // childWithName gives a bare pointer, so the owning shared pointer is looked up among
            // the same children before going a level down.
            const auto &children = current->children();
            const auto it = std::find_if(children.begin(), children.end(),
                                         [child](const auto &each) { return each.get() == child; });
            current = *it;
            ++next;
        }
    }
    for (; next < names.size(); ++next) {
        auto category = make(names.at(next));
        current->addChild(category);
        current = category;
    }
    // Without this the next lookup by full name would miss the new levels and make them a second
    // time.
    recacheAllCategories();
    return current;
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportAccounts::categoryForName(const QString &fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(fullName))
        return found;
    return addCategoryWithFullName(fullName);
}

// Builds one account and its entries without writing to the database. Each entry also goes into
// `allEntries`, so that importAccounts can write those of all accounts in one call. Fields the
// record lacks mostly keep what TLMAccountEntry::make gave them.
std::shared_ptr<TLMAccount>
TLMImportAccounts::buildAccount(const QVariantMap &record, double now, int32_t today,
                                QList<std::shared_ptr<TLMAccountEntry>> &allEntries)
{
    auto account = std::make_shared<TLMAccount>();
    account->setIdee(m_document.nextID());
    account->setAccountsController(&m_document);
    account->setName(record.value(TLMImportAccountNameKey).toString());
    account->setStartingBalance(0.0);
    account->setCurrency(m_document.currency());
    account->setTypes(m_document.defaultTypes());
    account->setSummaries(m_document.defaultSummaries());
    account->setSmartFolders(m_document.defaultSmartFolders());
    std::shared_ptr<TLMAccountEntry> latest;
    for (const QVariant &value : record.value(TLMImportEntriesKey).toList()) {
        const QVariantMap fields = value.toMap();
        auto entry = TLMAccountEntry::make();
        if (fields.contains(TLMImportDescriptionKey))
            entry->setDescription(fields.value(TLMImportDescriptionKey).toString());
        if (fields.contains(TLMImportToFromKey))
            entry->setToFrom(fields.value(TLMImportToFromKey).toString());
        if (fields.contains(TLMImportIsDepositKey)) {
            const bool deposit = fields.value(TLMImportIsDepositKey).toBool();
            entry->setIsDeposit(deposit);
            entry->setIsDebit(!deposit);
        }
        if (fields.contains(TLMImportAmountKey))
            entry->setAmount(fields.value(TLMImportAmountKey).toDouble());
        if (fields.contains(TLMImportClearedKey))
            entry->setCleared(fields.value(TLMImportClearedKey).toBool());
        if (fields.contains(TLMImportTaxDeductibleKey))
            entry->setTaxDeductible(fields.value(TLMImportTaxDeductibleKey).toBool());
        if (fields.contains(TLMImportDateKey))
            entry->setDate(fields.value(TLMImportDateKey).toInt());
        if (fields.contains(TLMImportNumberKey))
            entry->setCheckNumber(fields.value(TLMImportNumberKey).toInt());
        if (fields.contains(TLMImportNotesKey))
            entry->setNotes(fields.value(TLMImportNotesKey).toString());
        // Needs the direction and the number set above: a debit numbered 1001 becomes a check,
        // while a deposit numbered 1001 or a debit numbered 0 does not.
        if (entry->isDebit() && entry->checkNumber() > 0)
            entry->setIsCheck(true);
        if (auto category = categoryForName(fields.value(TLMImportCategoryKey).toString()))
            entry->setCategory(category->idee());
        for (const QVariant &splitValue : fields.value(TLMImportSplitsKey).toList()) {
            const QVariantMap split = splitValue.toMap();
            const auto category = categoryForName(split.value(TLMImportCategoryKey).toString());
            // A line without a category is kept with the null identifier, so its amount is not
            // lost from the split.
            entry->addSplitLineItemWithCategory(
                category ? category->idee() : QVUIIDNull(), split.value(TLMImportDescriptionKey).toString(),
                QStringLiteral(""), split.value(TLMImportAmountKey).toDouble());
        }
        // Exchanged amounts equal the plain ones, as at a rate of 1: an amount of 25.50 gives
        // 25.50. This has to follow the amount and the added split lines, which it reads.
        entry->setLinkedExchangedAmount(entry->amount());
        for (const auto &line : entry->splitLineItems())
            line->setExchangedAmount(line->amount());
        entry->setIsImported(true);
        // Records the date and amount as imported, so it comes after both are set. A missing
        // version reads as 0 and a missing hash as empty.
        TLMImportIdentificationData identification;
        identification.setVersion(fields.value(TLMImportIdentificationDataVersionKey).toInt());
        identification.setImportedDate(today);
        identification.setOriginalDate(entry->date());
        identification.setOriginalAmount(entry->amount());
        identification.setOriginalDataHash(
            fields.value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray());
        entry->setImportIdentificationData(&identification);
        // Has to be set before isLater runs below, since the identifier decides between entries of
        // the same date.
        entry->setIdee(m_document.nextID());
        entry->setAccount(account.get());
        entry->setModifiedDates(now);
        entry->setCreatedDate(now);
        account->addNewEntry(entry);
        allEntries.append(entry);
        if (!latest || isLater(*entry, *latest))
            latest = entry;
    }
    account->setModifiedDate(now);
    // Comes after the loop, so the balances take in every entry.
    account->cacheRunningBalances();
    // The latest entry becomes the stored selection under both keys; an account without entries
    // gets none.
    if (latest) {
        const std::shared_ptr<TLMAccountPreferences> preferences =
            m_document.accountPreferencesForAccountWithIdee(account->idee());
        const QVariantList selection{QVUIIDAdditions::dataWithUIID(latest->idee())};
        if (preferences) {
            preferences->setSelectedIdees(selection, QStringLiteral("entry"));
            preferences->setSelectedIdees(selection, QStringLiteral("reconcile"));
        }
    }
    return account;
}

bool TLMImportAccounts::importAccounts(const QVariantMap &result, QObject *window)
{
    // One moment serves the whole import, and the day number is derived from it, so time stamps
    // and imported dates agree even when the import runs past midnight.
    const double now = QVTimeIntervalSinceReferenceDate();
    const int32_t today = QVNSDateAdditions::dateNumber(QVDateWithTimeIntervalSinceReferenceDate(now));
    m_allCategories.reset();
    if (result.contains(TLMImportCategoriesKey)) {
        // A category list in the result starts the tree afresh. Names already there are skipped:
        // after "Food:Dining", a later "Food" or "food" finds the level made on the way.
        m_categories.clear();
        m_allCategories.reset();
        for (const QString &name : result.value(TLMImportCategoriesKey).toStringList()) {
            if (!name.isEmpty() && !categoryWithFullName(name))
                addCategoryWithFullName(name);
        }
        recacheAllCategories();
    }
    // Top-level entries count only when there are no account records. With neither, no account is
    // made, but the categories are still saved.
    QVariantList records = result.value(TLMImportAccountsKey).toList();
    if (records.isEmpty() && result.contains(TLMImportEntriesKey))
        records.append(QVariantMap{{TLMImportAccountNameKey, QObject::tr("Account %1").arg(1)},
                                   {TLMImportEntriesKey, result.value(TLMImportEntriesKey)}});

    // What a new document holds, to put back when the build fails.
    const QList<std::shared_ptr<TLMAccount>> accountsBefore = m_document.accounts();
    const QList<std::shared_ptr<TLMAccount>> visibleBefore = m_document.accounts_Visible();
    // The three lists are copies, so appending to the document's own lists later leaves them
    // unchanged.
    const TLMAccountEntryCategoryList categoriesBefore = m_document.categories();

    QList<std::shared_ptr<TLMAccountEntry>> allEntries;
    QList<std::shared_ptr<TLMAccount>> accounts;
    for (const QVariant &record : std::as_const(records))
        accounts.append(buildAccount(record.toMap(), now, today, allEntries));

    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Collects the errors of the writes below without showing them one by one; the scope has to be
    // ended on both ways out.
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    sqlite3 *database = m_document.database();
    bool written = false;
    {
        QVsqlite3Savepoint savepoint(database, "importAccounts");
        written = database && savepoint.isOpen();
        // Accounts join the document's lists even after a failed write, while `written &&` skips
        // further writes. The failure path below puts the lists back as a whole.
        for (const auto &account : std::as_const(accounts)) {
            m_document.accounts().append(account);
            m_document.accounts_Visible().append(account);
            written = written && account->writeToSQLite3(database);
        }
        // categories_Save is given no list, so the document has to hold the new categories, and a
        // matching cache, before it is called.
        m_document.categories() = m_categories;
        std::ignore = m_document.recacheAllCategories();
        written = written && m_document.categories_Save(database);
        written = written && m_document.writeEntries(allEntries, database);
        written = written && m_document.accountPreferences_Save(database);
        // A release that fails counts as a failed import too and leads to the same undoing as a
        // failed write.
        if (written)
            written = savepoint.release();
        else
            savepoint.rollback();
    }
    if (written) {
        errors.endErrorScope(scope);
        m_document.updateLastModifiedDate();
        return true;
    }
    // The rollback covers only the database, so the lists in memory are put back by hand. The
    // category cache is rebuilt after its list is restored, or it would still name the discarded
    // categories.
    m_document.accounts() = accountsBefore;
    m_document.accounts_Visible() = visibleBefore;
    m_document.categories() = categoriesBefore;
    std::ignore = m_document.recacheAllCategories();
    // buildAccount asked the document for preferences under these new identifiers, so they are
    // removed along with the accounts.
    for (const auto &account : std::as_const(accounts))
        m_document.removeAccountPreferencesForAccountWithIdee(account->idee());
    // Added while the scope is still open, so it joins the write errors; they are shown once the
    // scope has ended.
    errors.addErrorWithTitle(TLMLocalized("Nothing was imported."), QString(), QString(), QVariant(), true);
    errors.endErrorScope(scope);
    errors.displayErrorsForParentWindow(window);
    return false;
}
