// What the import preview holds and does without a window: the preview entries built from a
// reader's parse result, the ticked ones, the entry types the import needs and the account lacks,
// and a working copy of the document's category tree with what the import adds. It stands in as
// the account of its entries (their types, categories and currency come from here), so nothing
// reaches the document before the commit. It marks likely duplicates, asks the two questions that
// may come before the window shows, and commits the ticked entries all or nothing.
#pragma once

#include "interchange/TLMImportEntry.h"
#include "model/records/TLMAccountsDocumentServices.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QObject;
class TLMAccount;
class TLMAccountEntryType;
class TLMAccountsDocument;
class TLMImport;

using TLMImportEntryList = QList<std::shared_ptr<TLMImportEntry>>;

class TLMImportPreview : public TLMAccountsDocumentServices
{
public:
    TLMImportPreview(TLMAccountsDocument &document, TLMAccount &account, TLMImport &import);
    ~TLMImportPreview() override;
    TLMImportPreview(const TLMImportPreview &) = delete;
    TLMImportPreview &operator=(const TLMImportPreview &) = delete;

    TLMAccountsDocument &document() const { return m_document; }
    TLMAccount &account() const { return m_account; }
    TLMImport &import() const { return m_import; }
    // The account the preview entries belong to while the preview runs.
    TLMAccount &standInAccount() const { return *m_standIn; }

    // Every preview entry in date order, and those whose Import box is ticked. An entry is in the
    // second list exactly when its Import flag is set.
    const TLMImportEntryList &entries() const { return m_entries; }
    const TLMImportEntryList &entriesToImport() const { return m_entriesToImport; }
    // Ticks or unticks the entry and keeps the list of entries to import in step: a ticked entry
    // joins the end of the list.
    void setEntryImport(const std::shared_ptr<TLMImportEntry> &entry, bool import);
    // The same for many entries in one pass over the list.
    void setEntriesImport(const TLMImportEntryList &entries, bool import);
    // Takes the entries out of both lists; they are not imported.
    void removeEntries(const TLMImportEntryList &entries);
    // The amounts of the ticked entries that are not void, to the cent.
    double importTotal() const;

    int32_t lastCheckNumber() const { return m_lastCheckNumber; }
    void setLastCheckNumber(int32_t number) { m_lastCheckNumber = number; }
    int32_t lastEntryDate() const { return m_lastEntryDate; }
    void setLastEntryDate(int32_t date) { m_lastEntryDate = date; }

    // The lists the preview's menus and sheets offer (TLMImportPreviewLists.cpp). None is cached:
    // each is made from the account and the preview entries as they are, so an edit counts at once.
    // The entries the user changed in the preview: their modified date differs from the created one.
    TLMImportEntryList modifiedEntries() const;
    // The types a type menu offers the entry: the account's and the new ones of its kind, by name.
    QList<std::shared_ptr<TLMAccountEntryType>> typesForEntry(const TLMAccountEntry &entry) const;
    // The account's preferred lists by its styles (All, Some or Specific), the All and Some ones
    // over the account's entries followed by the modified preview entries; none for another style.
    std::optional<QStringList> preferredTos() const;
    std::optional<QStringList> preferredFroms() const;
    std::optional<QStringList> preferredDebitDescriptions() const;
    std::optional<QStringList> preferredDepositDescriptions() const;
    QStringList toFroms_All() const;
    QStringList descriptions_All() const;
    // Check numbers, the preview's debits counted before the account's.
    QList<TLMAccountEntry *> debits() const;
    int32_t highestCheckNumber() const;
    int32_t nextAvailableCheckNumber() const;

    // Parses with the reader and builds the preview from the result.
    void Import_Run_Parse();
    // Builds the preview entries, the new types and the working categories from a parse result,
    // and marks likely duplicates when the reader asks for it.
    void Import_Init(const QVariantMap &parseResult);
    // The earliest entry is dated before 1970: the date format chosen may be the wrong one.
    bool dateFormatLooksWrong() const;
    // Asks whether to go back to the options; true for "Go Back".
    bool askDateFormatWarning() const;
    // Duplicate marking left ticked and unticked entries mixed in date order, rather than in one
    // run at the start or the end.
    bool reviewWarningNeeded() const { return m_reviewWarningNeeded; }
    void showReviewWarning() const;
    // Unticks every entry that matches one already in the account, by the reader's style and
    // compare-to.
    void Import_DoNotImportPotentialDuplicates();
    // Writes the ticked entries, the new types and the categories into the account and the
    // document, with the account's preferences, all or nothing. On failure the database and
    // every object in memory are as before, the preview keeps its entries and ticks, and the
    // errors show on `window`.
    [[nodiscard]] bool Import_OK(QObject *window);
    // Empties the lists, as the preview's run ends.
    void UnRun();

    // Types: the new ones, in name order.
    const QList<std::shared_ptr<TLMAccountEntryType>> &types() const { return m_types; }
    QList<std::shared_ptr<TLMAccountEntryType>> debitTypes() const;
    QList<std::shared_ptr<TLMAccountEntryType>> depositTypes() const;
    std::shared_ptr<TLMAccountEntryType> DepositTypeWithName(const QString &name) const;
    std::shared_ptr<TLMAccountEntryType> DebitTypeWithName(const QString &name) const;
    // A new type, else the account's.
    TLMAccountEntryType *typeWithIdee(const QVUIID &idee) const;

    // The working copy of the categories.
    TLMAccountEntryCategoryList &categories() { return m_categories; }
    const QStringList &savedImportedCategoryNames() const { return m_savedImportedCategoryNames; }
    TLMAccountEntryCategoryList recacheAllCategories();
    QStringList allCategoriesFullNames();
    // A category is in use when a ticked entry, or one of its split lines, names it.
    bool categoryChildrenAreInUse(const TLMAccountEntryCategory &category);

    // As the entries' document: the categories from the working copy, the rest from the document.
    sqlite3 *database() override;
    QVUIID nextIdee() override;
    std::shared_ptr<TLMAccountEntry> entry_LinkedEntry(const TLMAccountEntry &entry) override;
    std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &entry) override;
    bool writeEntries(const TLMAccountEntryList &entries, sqlite3 *database) override;
    bool updateEntries(const TLMAccountEntryList &entries, sqlite3 *database) override;
    bool updateEntryFlagsInEntries(const TLMAccountEntryList &entries) override;
    bool addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                     sqlite3 *database) override;
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) override;
    // Among the top-level categories: the same name, else the same name in another case.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &name) override;
    // Among all categories: the same full name, else the same in another case.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &fullName) override;
    std::shared_ptr<TLMAccountEntryCategory> addCategoryWithFullName(const QString &fullName) override;
    bool categoryIsInUse(const TLMAccountEntryCategory &category) override;
    TLMAccountEntryCategoryList allCategories() override;
    TLMCurrencyList &currencies() override;
    std::shared_ptr<TLMCurrency> currency() override;
    std::shared_ptr<TLMCurrency> currencyWithCode(const QString &code) override;
    TLMCheckAddressList &checkAddresses() override;
    TLMCheckToList &checkTos() override;
    std::shared_ptr<TLMAccountPreferences> accountPreferencesForAccountWithIdee(const QVUIID &idee) override;
    void removeAccountPreferencesForAccountWithIdee(const QVUIID &idee) override;

private:
    std::optional<QStringList> preferredList(int list) const;
    std::shared_ptr<TLMAccountEntryType> typeForRecord(const QString &name, bool isDeposit);
    void addType(const std::shared_ptr<TLMAccountEntryType> &type);
    void sortTypes();
    std::shared_ptr<TLMAccountEntryCategory> categoryForRecord(const QString &fullName);
    std::shared_ptr<TLMImportEntry> entryForRecord(const QVariantMap &record, int32_t today);
    void sortEntries();
    void findReviewWarning();
    // The lookups' indexes of the working copy, rebuilt when categories leave it; a category
    // added joins them at once.
    void indexCategories();
    void indexCategory(const std::shared_ptr<TLMAccountEntryCategory> &category);
    // The identifiers of the categories that ticked entries and their split lines name.
    QSet<quint64> categoriesInUse() const;
    // The commit's writes and pruning, inside the guard that the caller opened.
    struct CommitUndo;
    bool commit(CommitUndo &undo);
    void pruneNewTypes();
    void pruneImportedCategories(CommitUndo &undo);

    TLMAccountsDocument &m_document;
    TLMAccount &m_account;
    TLMImport &m_import;
    std::unique_ptr<TLMAccount> m_standIn;
    TLMImportEntryList m_entries;
    TLMImportEntryList m_entriesToImport;
    QStringList m_savedImportedCategoryNames;
    QList<std::shared_ptr<TLMAccountEntryType>> m_types;
    TLMAccountEntryCategoryList m_categories;
    std::optional<TLMAccountEntryCategoryList> m_allCategories;
    QHash<quint64, std::shared_ptr<TLMAccountEntryCategory>> m_categoriesByIdee;
    QHash<QString, std::shared_ptr<TLMAccountEntryCategory>> m_categoriesByFullName;
    QHash<QString, std::shared_ptr<TLMAccountEntryCategory>> m_categoriesByFoldedFullName;
    QHash<QString, std::shared_ptr<TLMAccountEntryCategory>> m_topLevelByName;
    QHash<QString, std::shared_ptr<TLMAccountEntryCategory>> m_topLevelByFoldedName;
    int32_t m_lastCheckNumber = -1;
    int32_t m_lastEntryDate = 0;
    bool m_reviewWarningNeeded = false;
};
