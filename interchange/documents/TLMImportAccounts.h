// Builds a new document's accounts, entries, categories and account preferences from an import
// parse result: one account per account record (or one "Account 1" for top-level entries alone),
// every entry with its split lines, and exactly the categories the file names, made by full name.
// Everything is built in memory first and written in one savepoint: when any write fails, the
// database rolls back and the document keeps only what a new document holds, in memory too, and
// the errors show with a line saying that nothing was imported.
#pragma once

#include "model/entries/TLMAccountEntryCategory.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QObject;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;

class TLMImportAccounts
{
public:
    explicit TLMImportAccounts(TLMAccountsDocument &document);

    // The categories being built, top level, sorted by name.
    const TLMAccountEntryCategoryList &categories() const { return m_categories; }
    // Each top-level category followed by its descendants, depth first.
    TLMAccountEntryCategoryList recacheAllCategories();
    const TLMAccountEntryCategoryList &allCategories();
    // A top-level category: the exact name first, then ignoring case; null for none or an empty name.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &name) const;
    // The exact full name first, then ignoring case; null for none.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &fullName);
    // The category of that full name, made with its missing levels (names kept as they are, an
    // empty level too); null for an empty name.
    std::shared_ptr<TLMAccountEntryCategory> addCategoryWithFullName(const QString &fullName);

    // Builds and writes the document from `result`; false, with the document as new and the errors
    // shown over `window`, when anything could not be written.
    [[nodiscard]] bool importAccounts(const QVariantMap &result, QObject *window);

private:
    std::shared_ptr<TLMAccountEntryCategory> categoryForName(const QString &fullName);
    std::shared_ptr<TLMAccount> buildAccount(const QVariantMap &record, double now, int32_t today,
                                             QList<std::shared_ptr<TLMAccountEntry>> &allEntries);

    TLMAccountsDocument &m_document;
    TLMAccountEntryCategoryList m_categories;
    std::optional<TLMAccountEntryCategoryList> m_allCategories;
};
