// The commit: the ticked entries become plain entries of the account (or of the folder it
// shows), the new types that they use join the account, the working categories become the
// document's, and everything is written, with the account's preferences, in one savepoint. Any
// failure rolls the database back and puts every object back as it was, the preview's own lists
// included, so that the user can press OK again or cancel.
#include "interchange/TLMImportPreview.h"

#include "foundation/dates/QVClock.h"
#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"

#include <algorithm>

namespace {

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

} // namespace

// What the commit changes of the preview itself, which the write guard does not know.
struct TLMImportPreview::CommitUndo
{
    QList<std::shared_ptr<TLMAccountEntryType>> types;
    // Categories taken out of the working copy, with the parent they left (null: the top level).
    std::vector<std::pair<TLMAccountEntryCategory *, std::shared_ptr<TLMAccountEntryCategory>>> pruned;
};

bool TLMImportPreview::Import_OK(QObject *window)
{
    // Made before the guard records it, so that a failure leaves a dictionary to restore.
    const std::shared_ptr<TLMAccountPreferences> preferences =
        m_document.accountPreferencesForAccountWithIdee(m_account.idee());
    TLMEntryWriteGuard guard(m_document, window, QStringLiteral("importing"));
    guard.recordAccount(m_account);
    guard.recordCategories();
    if (preferences)
        guard.recordAccountPreferences(*preferences);
    for (const auto &entry : std::as_const(m_entriesToImport))
        guard.recordEntry(*entry);
    CommitUndo undo{m_types, {}};
    const bool written = guard.isOpen() && commit(undo);
    if (guard.finish(written)) {
        m_document.updateLastModifiedDate();
        return true;
    }
    m_types = undo.types;
    sortTypes();
    for (auto it = undo.pruned.rbegin(); it != undo.pruned.rend(); ++it) {
        if (it->first) {
            it->first->addChild(it->second);
        } else {
            m_categories.append(it->second);
            std::stable_sort(m_categories.begin(), m_categories.end(),
                             [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
        }
    }
    m_allCategories.reset();
    indexCategories();
    return false;
}

bool TLMImportPreview::commit(CommitUndo &undo)
{
    const double now = QVTimeIntervalSinceReferenceDate();
    TLMAccountEntryList copies;
    copies.reserve(m_entriesToImport.size());
    for (const auto &entry : std::as_const(m_entriesToImport)) {
        entry->setIdee(m_document.nextIdee());
        entry->setAccount(&m_account);
        entry->setLinkedExchangedAmount(entry->amount());
        for (const auto &line : entry->splitLineItems())
            line->setExchangedAmount(line->amount());
        entry->setIsImported(true);
        entry->setModifiedDates(now);
        entry->setCreatedDate(now);
        copies.append(entry->plainEntry());
    }
    m_account.addEntries(copies, m_account.folder());

    pruneNewTypes();
    TLMAccountEntryTypeList types = m_account.types() + m_types;
    std::stable_sort(types.begin(), types.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    m_account.setTypes(types);

    pruneImportedCategories(undo);
    // The categories the document had are the working copy's unchanged: only the new ones, each
    // with its subtree, need rows.
    QSet<quint64> known;
    for (const auto &category : m_document.allCategories())
        known.insert(keyOf(category->idee()));
    TLMAccountEntryCategoryList added;
    for (const auto &category : recacheAllCategories()) {
        const TLMAccountEntryCategory *parent = category->parent();
        if (!known.contains(keyOf(category->idee())) && (!parent || known.contains(keyOf(parent->idee()))))
            added.append(category);
    }
    m_document.categories() = m_categories;
    std::ignore = m_document.recacheAllCategories(); // the flat list is rebuilt in place

    sqlite3 *database = m_document.database();
    if (!database || !m_account.writeToSQLite3(database))
        return false;
    for (const auto &category : std::as_const(added)) {
        if (!category->writeToSQLite3(database))
            return false;
    }
    if (!m_document.writeEntries(copies, database))
        return false;

    m_account.setLastEntryDate(m_lastEntryDate);
    m_account.setLastCheckNumber(m_lastCheckNumber);
    const std::shared_ptr<TLMAccountPreferences> preferences =
        m_document.accountPreferencesForAccountWithIdee(m_account.idee());
    if (!preferences)
        return false;
    preferences->setObject(m_lastEntryDate, TLMAccountPreferencesKeys::lastEntryDate);
    preferences->setObject(m_lastCheckNumber, TLMAccountPreferencesKeys::lastCheckNumber);
    return m_document.accountPreferences_Save(database);
}

void TLMImportPreview::pruneNewTypes()
{
    // With nothing ticked every new type stays, as the user may have made it on purpose.
    if (m_entriesToImport.isEmpty())
        return;
    QSet<quint64> used;
    for (const auto &entry : std::as_const(m_entriesToImport))
        used.insert(keyOf(entry->type()));
    m_types.removeIf([&](const auto &type) { return !used.contains(keyOf(type->idee())); });
}

void TLMImportPreview::pruneImportedCategories(CommitUndo &undo)
{
    if (m_import.keepsAllCategories().value_or(m_account.QIFImportAllCategories()))
        return;
    const QSet<quint64> used = categoriesInUse();
    QSet<TLMAccountEntryCategory *> removed;
    for (const QString &name : std::as_const(m_savedImportedCategoryNames)) {
        const std::shared_ptr<TLMAccountEntryCategory> category = categoryWithFullName(name);
        if (!category || removed.contains(category.get()) || m_document.categoryWithFullName(name))
            continue;
        if (used.contains(keyOf(category->idee())))
            continue;
        const TLMAccountEntryCategoryList descendants = category->allChildren();
        if (std::any_of(descendants.begin(), descendants.end(),
                        [&](const auto &child) { return used.contains(keyOf(child->idee())); }))
            continue;
        TLMAccountEntryCategory *parent = category->parent();
        if (parent)
            parent->removeChild(category.get());
        else
            m_categories.removeOne(category);
        removed.insert(category.get());
        undo.pruned.emplace_back(parent, category);
    }
    if (!removed.isEmpty()) {
        m_allCategories.reset();
        indexCategories();
    }
}
