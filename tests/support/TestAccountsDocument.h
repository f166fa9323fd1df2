// A document for tests of the records: a real SQLite database in a throw-away folder, holding the
// tables the test creates, with the document's identifier generator and creators list. Services
// that need record classes answer null, empty or false here; a test that needs one derives from this
// class and answers it.
#pragma once

#include "foundation/identifiers/QVUIIDGenerator.h"
#include "model/records/TLMAccountsDocumentServices.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "support/TestDatabase.h"

class TestAccountsDocument : public TLMAccountsDocumentServices, public QVUIIDGeneratorDelegate
{
public:
    // Runs `schema` on the new database. The generator starts as a new document's: one fresh
    // creator, counter 10000, this document as its delegate.
    explicit TestAccountsDocument(const char *schema = nullptr);
    // Starts from the template database, then runs `sql` on it.
    explicit TestAccountsDocument(TestDatabase::TemplateLayout, const char *sql = nullptr);

    TestDatabase &file() { return m_file; }
    QVUIIDCreatorsController &creatorsController() { return *m_creatorsController; }
    QVUIIDGenerator &generator() { return m_generator; }

    // As at every opening: reads the creators table, adds a new creator, stores it in
    // `general.creator`, writes the creators table and makes the generator use the new creator.
    bool initIdeeGenerator();
    // Gives the generator a new creator (written to the table) and the counter 10000.
    void UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator) override;

    sqlite3 *database() override { return m_file.handle(); }
    QVUIID nextIdee() override { return m_generator.nextID(); }

    std::shared_ptr<TLMAccountEntry> entry_LinkedEntry(const TLMAccountEntry &) override { return nullptr; }
    std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &) override { return nullptr; }
    bool writeEntries(const TLMAccountEntryList &, sqlite3 *) override { return false; }
    bool updateEntries(const TLMAccountEntryList &, sqlite3 *) override { return false; }
    bool updateEntryFlagsInEntries(const TLMAccountEntryList &) override { return false; }
    bool addEntities(const QList<QVUIID> &identifiers, const QString &removedTableName,
                     sqlite3 *database) override;

    // The top-level categories, which tests set; lookups search them and their descendants.
    TLMAccountEntryCategoryList &categories() { return m_categories; }
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) override;
    std::shared_ptr<TLMAccountEntryCategory> categoryWithName(const QString &name) override;
    // Letter case ignored.
    std::shared_ptr<TLMAccountEntryCategory> categoryWithFullName(const QString &fullName) override;
    std::shared_ptr<TLMAccountEntryCategory> addCategoryWithFullName(const QString &) override
    {
        return nullptr;
    }
    bool categoryIsInUse(const TLMAccountEntryCategory &) override { return false; }
    TLMAccountEntryCategoryList allCategories() override;

    TLMCurrencyList &currencies() override { return m_currencies; }
    // The first currency of the list; a test that reads it puts one there.
    std::shared_ptr<TLMCurrency> currency() override { return m_currencies.value(0); }
    std::shared_ptr<TLMCurrency> currencyWithCode(const QString &) override { return nullptr; }

    // Empty until a test fills them.
    TLMCheckAddressList &checkAddresses() override { return m_checkAddresses; }
    TLMCheckToList &checkTos() override { return m_checkTos; }

    std::shared_ptr<TLMAccountPreferences> accountPreferencesForAccountWithIdee(const QVUIID &) override
    {
        return nullptr;
    }
    void removeAccountPreferencesForAccountWithIdee(const QVUIID &) override {}

private:
    TestDatabase m_file;
    std::unique_ptr<QVUIIDCreatorsController> m_creatorsController;
    QVUIIDGenerator m_generator{0, 10000};
    TLMCurrencyList m_currencies;
    TLMAccountEntryCategoryList m_categories;
    TLMCheckAddressList m_checkAddresses;
    TLMCheckToList m_checkTos;
};
