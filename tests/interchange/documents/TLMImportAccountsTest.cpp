// A new document built from an import parse result: its accounts, entries and split lines, the
// categories made by full name (and nothing but them), the latest entry selected, and a build that
// cannot be written leaving a document that holds only what a new one holds.

#include "interchange/documents/TLMImportAccounts.h"

#include "interchange/TLMImport.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "platform/QVPropertyList.h"
#include "store/TestLoadedDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests hand an import result, built as nested maps, to TLMImportAccounts and compare what the
// document holds in memory with the rows of its database. Every test starts from a document set up
// as new with a small list of built-in categories, so it is plain which records were there before
// the import and which came with it.
class ImportAccounts : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        // A new document's built-in records: "Home" and "Food:Groceries" among its categories.
        const QVariantList defaults{
            QVariantMap{{"name", QStringLiteral("Home")}},
            QVariantMap{{"name", QStringLiteral("Food")},
                        {"children", QVariantList{QVariantMap{{"name", QStringLiteral("Groceries")}}}}}};
        ASSERT_TRUE(QVPropertyListWriteXMLToFile(QVariantMap{{"categories", defaults}},
                                                 lists.filePath(QStringLiteral("categories.plist")), true));
        // The folder must be set before newAccountsFileSetup(), which takes the built-in records
        // from it. The categories are then saved, so that the database too starts with them and an
        // import has stored rows to replace.
        TLMAccountsDocument::setDefaultListsFolder(lists.path());
        load(nullptr);
        document.newAccountsFileSetup();
        ASSERT_TRUE(document.categories_Save(db()));
        QVErrorController::setDisplayHandler([this](QVErrorController &controller, QObject *) {
            // The titles are noted before the errors are removed from the controller, as they
            // cannot be read afterwards.
            for (const auto &error : controller.actualErrors())
                shown << error->title();
            controller.removeAllErrors();
        });
    }
    void TearDown() override
    {
        // Both settings are static and outlast the fixture. The handler uses this object's list,
        // and the folder is a temporary one that is deleted with it, so later tests must not find
        // either.
        QVErrorController::setDisplayHandler(nullptr);
        TLMAccountsDocument::setDefaultListsFolder(QString());
        TestLoadedDocument::TearDown();
    }
    // The deposit flag follows the sign, and zero counts as a deposit: -1 gives false, 5 gives
    // true. Pairs in "more" are inserted last and replace a value already set under the same key.
    static QVariantMap record(int32_t date, double amount, const char *description,
                              std::initializer_list<std::pair<QString, QVariant>> more = {})
    {
        QVariantMap entry{{TLMImportDateKey, date},
                          {TLMImportAmountKey, amount},
                          {TLMImportIsDepositKey, amount >= 0},
                          {TLMImportDescriptionKey, QString::fromUtf8(description)}};
        for (const auto &[key, value] : more)
            entry.insert(key, value);
        return entry;
    }
    // Reads the categories the document has in memory, in its own order. Tests that need the table
    // as well count its rows separately.
    QStringList storedCategories()
    {
        QStringList names;
        for (const auto &category : document.allCategories())
            names << category->fullName();
        return names;
    }
    std::shared_ptr<TLMAccountEntry> entryNamed(const char *description)
    {
        // The first entry with that description in any account is returned, so descriptions should
        // differ within a test. A miss is recorded as a failure and an empty entry is returned,
        // which lets callers dereference the result.
        for (const auto &each : document.accounts())
            for (const auto &found : each->entries())
                if (found->description() == QString::fromUtf8(description))
                    return found;
        ADD_FAILURE() << "no entry " << description;
        return std::make_shared<TLMAccountEntry>();
    }
    QString categoryOf(const TLMAccountEntry &entry)
    {
        const auto category = document.categoryWithIdee(entry.category());
        // An empty string stands for an entry without a known category.
        return category ? category->fullName() : QString();
    }
    // Whole counts of the rows a new document's tables hold.
    QString tableCounts()
    {
        // One string holds the counts of accounts, entries, categories, currencies and summaries
        // in that order, so a single comparison covers five tables and a mismatch shows them
        // together.
        return text(
            "SELECT (SELECT count(*) FROM accounts) || ',' || (SELECT count(*) FROM entries) || ',' || "
            "(SELECT count(*) FROM categories) || ',' || (SELECT count(*) FROM currencies) || ',' || "
            "(SELECT count(*) FROM summaries)");
    }

    QTemporaryDir lists;
    QStringList shown;
};

// The accounts' names and their entry counts, as the document and its file hold them.
TEST_F(ImportAccounts, TopLevelEntriesAloneMakeAccountOne)
{
    // The accounts key is present but its list is empty. That must count as no accounts, so that
    // the two top-level entries get an account made for them.
    const QVariantMap result{
        {TLMImportAccountsKey, QVariantList()},
        {TLMImportEntriesKey, QVariantList{record(20240101, -1, "a"), record(20240102, -2, "b")}}};
    TLMImportAccounts builder(document);
    ASSERT_TRUE(builder.importAccounts(result, nullptr)) << shown.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(document.accounts().size(), 1);
    EXPECT_EQ(document.accounts().first()->name(), "Account 1");
    EXPECT_EQ(document.accounts().first()->entries().size(), 2);
    // The same facts are read from the file, as a build could fill the model and fail to store it.
    EXPECT_EQ(text("SELECT group_concat(name) FROM accounts"), "Account 1");
    EXPECT_EQ(text("SELECT count(*) FROM entries"), "2");
    for (const auto &entry : document.accounts().first()->entries())
        EXPECT_TRUE(entry->isImported());
}

TEST_F(ImportAccounts, AccountsWinOverTopLevelEntries)
{
    // When accounts are given, the top-level entry "outside" is ignored. "Empty" has no entries
    // key at all and must still become an account.
    const QVariantMap result{
        {TLMImportAccountsKey,
         QVariantList{QVariantMap{{TLMImportAccountNameKey, QStringLiteral("Savings")},
                                  {TLMImportEntriesKey, QVariantList{record(20240101, 5, "c")}}},
                      QVariantMap{{TLMImportAccountNameKey, QStringLiteral("Empty")}}}},
        {TLMImportEntriesKey, QVariantList{record(20240101, -1, "outside")}}};
    TLMImportAccounts builder(document);
    ASSERT_TRUE(builder.importAccounts(result, nullptr)) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text("SELECT group_concat(name) FROM (SELECT name FROM accounts ORDER BY number)"),
              "Savings,Empty");
    // "c" alone shows that "outside" was neither added to an account nor given one of its own.
    EXPECT_EQ(text("SELECT group_concat(description) FROM entries"), "c");
    EXPECT_EQ(document.accounts_Visible().size(), 2);
}

TEST_F(ImportAccounts, CategoriesAreMadeByFullNameAndOnlyTheImportedOnesStay)
{
    const QString currenciesBefore = text("SELECT count(*) FROM currencies");
    // The built-in categories must be there first, or their absence after the import would prove
    // nothing.
    ASSERT_EQ(storedCategories(), (QStringList{"Home", "Food", "Food:Groceries"}));
    const QVariantMap result{
        {TLMImportCategoriesKey, QStringList{"food", "A::B", ""}},
        {TLMImportEntriesKey,
         QVariantList{record(20240101, -1, "dinner", {{TLMImportCategoryKey, QStringLiteral("Food:Dining")}}),
                      record(20240102, -9, "split",
                             {{TLMImportSplitsKey,
                               QVariantList{QVariantMap{{TLMImportCategoryKey, QStringLiteral("Travel")},
                                                        {TLMImportDescriptionKey, QStringLiteral("bus")},
                                                        {TLMImportAmountKey, -4.0}},
                                            QVariantMap{{TLMImportAmountKey, QStringLiteral("-5")}}}}})}}};
    TLMImportAccounts builder(document);
    ASSERT_TRUE(builder.importAccounts(result, nullptr));
    // "food" is made from the category list, and "Food:Dining" finds it whatever the case, giving
    // "food:Dining". "A::B" has an empty middle level, hence "A", "A:" and "A::B". The empty name
    // makes nothing, Travel comes from a split line, and Home, Food and Food:Groceries are gone.
    EXPECT_EQ(storedCategories(), (QStringList{"A", "A:", "A::B", "food", "food:Dining", "Travel"}));
    // Six names and six rows: the built-in categories have left the table too, not just the model.
    EXPECT_EQ(text("SELECT count(*) FROM categories"), "6");
    EXPECT_EQ(categoryOf(*entryNamed("dinner")), "food:Dining");
    const auto split = entryNamed("split");
    ASSERT_EQ(split->splitLineItems().size(), 2);
    // This line gives its amount as the text "-5" and has neither category nor description. It
    // must still be read as a number and kept as a line.
    EXPECT_EQ(split->splitLineItems().at(1)->amount(), -5.0);
    // Clearing out built-in records is meant for categories; the currencies stay.
    EXPECT_EQ(text("SELECT count(*) FROM currencies"), currenciesBefore);
}

TEST_F(ImportAccounts, EntriesTakeTheirFlagsChecksAndTheLatestIsSelected)
{
    // Two records share the number 105, one a debit and one a deposit, and two share the latest
    // date, 20240301. The last record has neither an amount nor a deposit flag.
    const QVariantMap result{
        {TLMImportEntriesKey,
         QVariantList{record(20240101, -10, "debit check", {{TLMImportNumberKey, 105}}),
                      record(20240301, 10, "deposit number", {{TLMImportNumberKey, 105}}),
                      record(20240301, -3, "latest", {{TLMImportTypeKey, QStringLiteral("ATM")}}),
                      QVariantMap{{TLMImportDateKey, 20240201},
                                  {TLMImportDescriptionKey, QStringLiteral("no kind")}}}}};
    TLMImportAccounts builder(document);
    ASSERT_TRUE(builder.importAccounts(result, nullptr));
    const struct
    {
        const char *name;
        // A number makes a check of a debit only: the deposit keeps 105 but is no check. "no kind"
        // is neither deposit nor debit, so the two are not simply opposites. -1 means no check
        // number.
        bool check, deposit, debit;
        int number;
    } rows[] = {{"debit check", true, false, true, 105},
                {"deposit number", false, true, false, 105},
                {"latest", false, false, true, -1},
                {"no kind", false, false, false, -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto entry = entryNamed(row.name);
        EXPECT_EQ(entry->isCheck(), row.check);
        EXPECT_EQ(entry->isDeposit(), row.deposit);
        EXPECT_EQ(entry->isDebit(), row.debit);
        EXPECT_EQ(entry->checkNumber(), row.number);
        EXPECT_TRUE(entry->isImported());
        // The null test used here takes an address, so the returned identifier needs a named
        // variable.
        const QVUIID type = entry->type();
        EXPECT_TRUE(QVUIIDIsNull(&type)) << "a record's type is not used";
    }
    const auto preferences =
        document.accountPreferencesForAccountWithIdee(document.accounts().first()->idee());
    ASSERT_NE(preferences, nullptr);
    // "deposit number" and "latest" are both dated 20240301, and the one further down the list
    // wins. The record after them is dated 20240201 and does not count, so being last is not
    // enough.
    const QVariantList selected{QVUIIDAdditions::dataWithUIID(entryNamed("latest")->idee())};
    EXPECT_EQ(preferences->selectedIdeesForTableIdentifier(QStringLiteral("entry")), selected);
    EXPECT_EQ(preferences->selectedIdeesForTableIdentifier(QStringLiteral("reconcile")), selected);
}

TEST_F(ImportAccounts, AFailedWriteLeavesANewDocumentAndSaysNothingWasImported)
{
    // Taken after the setup, so these are the values of a new document with its built-in records.
    const QString before = tableCounts();
    const QStringList categoriesBefore = storedCategories();
    const qsizetype accountsBefore = document.accounts().size();
    // Every entry is refused, so whatever the build wrote or changed before its first entry has to
    // be undone.
    exec("CREATE TEMP TRIGGER refuseEntries BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END;");
    // A successful import would leave "Only imported" as the sole category. After the failure the
    // three built-in ones must be back, in the table and in memory.
    const QVariantMap result{{TLMImportCategoriesKey, QStringList{"Only imported"}},
                             {TLMImportEntriesKey, QVariantList{record(20240101, -1, "a")}}};
    TLMImportAccounts builder(document);
    EXPECT_FALSE(builder.importAccounts(result, nullptr));
    EXPECT_EQ(tableCounts(), before);
    EXPECT_EQ(storedCategories(), categoriesBefore);
    EXPECT_EQ(document.accounts().size(), accountsBefore);
    EXPECT_EQ(document.accounts_Visible().size(), accountsBefore);
    // At least two titles are expected: the closing "Nothing was imported." does not replace the
    // error that tells what went wrong.
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("Nothing was imported.")));
}

} // namespace
