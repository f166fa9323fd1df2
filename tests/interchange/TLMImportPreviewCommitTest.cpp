// The commit of a preview: what the written entries carry, where they go, which new types and
// categories survive, and a commit that fails anywhere leaving the database and memory as they
// were with the preview ready for another try. Then real QIF files through reader and preview.

#include "ImportPreviewTestDocument.h"

#include "interchange/TLMQIFImport.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "support/TestPrompter.h"

#include "TestSourcePaths.h"

namespace {

using ImportCommit = ImportPreviewDocument;

// The failed-commit test dumps these tables before and after the refused write. A table missing
// here could keep half a commit without the comparison noticing, so a table that a commit starts
// writing to belongs in this list.
const char *const kTables[] = {"entries", "splitlineitems", "accounts",
                               "types",   "categories",     "accountPreferences"};

// The record is taken by value, so the caller's map stays as it was. A null category or type
// leaves its key out altogether, which is how a record without a type is made for the pruning
// rows.
QVariantMap withCategoryAndType(QVariantMap record, const char *category, const char *type)
{
    if (category)
        record.insert(TLMImportCategoryKey, QString::fromUtf8(category));
    if (type)
        record.insert(TLMImportTypeKey, QString::fromUtf8(type));
    return record;
}

TEST_F(ImportCommit, TickedEntriesBecomeTheAccountsWithNewIdentifiersAndOneTime)
{
    QVariantMap split = importRecord(20240102, -7);
    // The lines add up to the entry's amount, -3 + -4 = -7, so the record is consistent before it
    // is committed.
    split.insert(TLMImportSplitsKey, QVariantList{QVariantMap{{TLMImportAmountKey, -3.0}},
                                                  QVariantMap{{TLMImportAmountKey, -4.0}}});
    auto made = preview({importRecord(20240101, 5), split, importRecord(20240103, 9)});
    // The unticked entry is the last by date. The two committed entries therefore keep positions 0
    // and 1, and the loop below can compare them with the preview's identifiers index by index.
    made->setEntryImport(made->entries().at(2), false);
    // The identifiers are copied before the commit, so the comparison doesn't depend on what the
    // commit does to the preview's own entries.
    QList<QVUIID> previewIdees;
    for (const auto &entry : made->entries())
        previewIdees << entry->idee();
    // Both values are set on the preview alone. They have to reach the account through Import_OK,
    // and the check number has to reach the account's preferences as well.
    made->setLastCheckNumber(1234);
    made->setLastEntryDate(20240103);
    ASSERT_TRUE(made->Import_OK(nullptr));

    const TLMAccountEntryList entries = checking().entries();
    ASSERT_EQ(entries.size(), 2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &entry = entries.at(i);
        // A committed entry must not reuse the identifier it had in the preview.
        EXPECT_FALSE(QVUIIDEqual(entry->idee(), previewIdees.at(i)));
        EXPECT_EQ(entry->account(), &checking());
        EXPECT_TRUE(entry->isImported());
        // Creation and modification are both compared with the test clock, so an entry that has
        // just been imported does not look as if it had been edited since.
        EXPECT_EQ(entry->createdDate(), now());
        EXPECT_EQ(entry->modifiedDate(), now());
        EXPECT_DOUBLE_EQ(entry->linkedExchangedAmount(), entry->amount());
        // The account must hold plain entries. A successful cast would mean that the preview's own
        // subclass had been handed over.
        EXPECT_EQ(dynamic_cast<TLMImportEntry *>(entry.get()), nullptr);
    }
    EXPECT_DOUBLE_EQ(entries.at(1)->splitLineItems().at(0)->exchangedAmount(), -3);
    // The same rule is read back from the stored rows: both entries carry the flag bit, and their
    // two dates are equal in the database as well as in memory.
    EXPECT_EQ(text("SELECT COUNT(*) FROM entries WHERE entryFlags & 8192 AND createdDate = modifiedDate"),
              QStringLiteral("2"));
    // Two lines belong to the split entry and none to the other, so a line written twice or left
    // out changes this count.
    EXPECT_EQ(text("SELECT COUNT(*) FROM splitlineitems"), QStringLiteral("2"));
    EXPECT_EQ(
        text("SELECT COUNT(*) FROM entries WHERE length(importIdentificationDataOriginalDataHash) = 20"),
        QStringLiteral("2"));
    EXPECT_EQ(checking().lastCheckNumber(), 1234);
    EXPECT_EQ(checking().lastEntryDate(), 20240103);
    // The number is kept in two places, on the account and in its preferences, and a commit has to
    // bring both to 1234.
    const auto preferences = document.accountPreferencesForAccountWithIdee(checking().idee());
    EXPECT_EQ(preferences->objectForKey(TLMAccountPreferencesKeys::lastCheckNumber).toInt(), 1234);
}

// With a folder set as the shown sub-account, the commit adds the entry to the folder's list and
// leaves the account's own list empty. The stored row names the folder by the number part of its
// identifier, so memory and database must agree on the place.
TEST_F(ImportCommit, EntriesGoIntoTheFolderTheAccountShows)
{
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setIdee(document.nextID());
    folder->setName(QStringLiteral("Trip"));
    checking().addFolder(folder);
    // The folder must already belong to the account when it becomes the shown one, and both steps
    // come before the preview is made.
    checking().setSubAccount(folder.get());
    auto made = preview({importRecord(20240101, 5)});
    ASSERT_TRUE(made->Import_OK(nullptr));
    EXPECT_TRUE(checking().entries().isEmpty());
    ASSERT_EQ(folder->entries().size(), 1);
    EXPECT_EQ(text("SELECT folderNumber FROM entries"), QString::number(folder->idee().number));
}

// One case of the pruning test: two switches that shape the import, then the names expected to be
// left afterwards. The expected names are joined by commas and compared as one string, so their
// order counts too.
struct PruningRow
{
    const char *name;
    // Passed to the account's setting for importing all categories. When true, listed categories
    // stay although no ticked entry uses them.
    bool allCategories;
    // Unticks the first entry too, so that the commit has nothing to write.
    bool tickNone;
    const char *types;
    const char *categories;
};

// Traced for the first row: the entry with "Listed:Used" is the one left ticked, so
// "Listed:Unticked", "Listed:Unused" and "Unused:Deep" are listed but unused and go. "Unlisted"
// stays although its entry is unticked, because the file's list doesn't name it. In the last row
// "Listed:Used" loses its ticked entry and goes as well, while both types stay.
const PruningRow pruningRows[] = {
    // "Unused" and "Listed" are not in the file's list: only their listed children can go.
    {"used only", false, false, "Used", "Listed,Listed:Used,Unlisted,Unused"},
    {"all categories kept", true, false, "Used",
     "Listed,Listed:Unticked,Listed:Unused,Listed:Used,Unlisted,Unused,Unused:Deep"},
    {"nothing ticked keeps every type", false, true, "Unticked,Used", "Listed,Unlisted,Unused"},
};

// Each row on a document of its own.
class ImportPruning : public ImportCommit, public testing::WithParamInterface<PruningRow>
{
};

// Types and categories follow different rules in one commit. A new type goes when no ticked entry
// uses it, unless nothing is ticked at all. A category goes when the file lists it, no ticked
// entry uses it and the account doesn't ask for all categories.
TEST_P(ImportPruning, NewTypesAndImportedCategoriesStayOnlyWhenUsed)
{
    const PruningRow &row = GetParam();
    // The records give one ticked user of a listed category, one unticked user of a category
    // outside the list, and one unticked user of a listed category. The third has no type, so just
    // two types can appear.
    const QVariantList records{
        withCategoryAndType(importRecord(20240101, -1), "Listed:Used", "Used"),
        withCategoryAndType(importRecord(20240102, -2), "Unlisted", "Unticked"),
        withCategoryAndType(importRecord(20240103, -3), "Listed:Unticked", nullptr),
    };
    const QStringList listed{"Listed:Used", "Listed:Unticked", "Listed:Unused", "Unused:Deep"};
    checking().setQIFImportAllCategories(row.allCategories);
    auto made = preview(records, listed);
    made->setEntryImport(made->entries().at(1), false);
    made->setEntryImport(made->entries().at(2), false);
    if (row.tickNone)
        made->setEntryImport(made->entries().at(0), false);
    ASSERT_TRUE(made->Import_OK(nullptr));
    QStringList types;
    for (const auto &type : checking().types())
        types << type->name();
    EXPECT_EQ(types.join(u',').toStdString(), row.types);
    EXPECT_EQ(document.allCategoriesFullNames().join(u',').toStdString(), row.categories);
    // The expected names come from memory. Comparing the row count with the number of categories
    // in memory shows that pruning left the two in step.
    EXPECT_EQ(text("SELECT COUNT(*) FROM categories"), QString::number(document.allCategories().size()));
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportPruning, testing::ValuesIn(pruningRows),
                         [](const testing::TestParamInfo<PruningRow> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "used only" becomes "used_only". A row name with other
                             // punctuation would need more replacing.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The commit is made to fail at its insert into entries, and then database, account, document and
// preview are each compared with a snapshot. The same preview object is committed again
// afterwards, so anything the failure left behind would show in the second result.
TEST_F(ImportCommit, AFailedWriteLeavesEverythingAsItWasAndOKWorksAfterwards)
{
    // "Home" is saved beforehand so that the import covers both cases: "Home:Rent" adds a child to
    // an existing category, and "Gifts" is new from the top.
    ASSERT_NE(document.addCategoryWithFullName(QStringLiteral("Home")), nullptr);
    ASSERT_TRUE(document.categories_Save());
    // An entry already in the account gives the comparison something to lose. Against an empty
    // account, a rollback that cleared too much would pass.
    importAll({importRecord(20231201, 50)});
    const auto preferences = document.accountPreferencesForAccountWithIdee(checking().idee());
    auto made =
        preview({withCategoryAndType(importRecord(20240101, -1), "Home:Rent", "Rent"),
                 withCategoryAndType(importRecord(20240102, 2), "Gifts", "Gift"), importRecord(20240103, 3)},
                {QStringLiteral("Unused")});
    made->setEntryImport(made->entries().at(2), false);
    made->setLastEntryDate(20240102);

    // One string for each table, in the order of kTables, so that two dumps compare as whole
    // lists.
    const auto dump = [&] {
        QStringList tables;
        for (const char *table : kTables)
            tables << TestTableDump(db(), table);
        return tables;
    };
    // The snapshots are taken after the preview is built and adjusted. What they guard is the
    // commit alone, not the making of the preview.
    const QStringList before = dump();
    const TLMAccountEntryList entries = checking().entries();
    const TLMAccountEntryTypeList types = checking().types();
    const QStringList categories = document.allCategoriesFullNames();
    const QVariantMap preferencesBefore = preferences->asDictionary();
    const int32_t lastEntryDate = checking().lastEntryDate();
    QList<QVUIID> previewIdees;
    for (const auto &entry : made->entries())
        previewIdees << entry->idee();
    const QStringList workingCategories = made->allCategoriesFullNames();

    // RAISE(ABORT) undoes the refused statement but leaves an open transaction as it is. Rows
    // written earlier in the same commit go away only if the commit rolls back itself. The trigger
    // is temporary, so it belongs to this connection and is not stored in the database file.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT,'refused'); END;");
    QObject window;
    // The counter is cleared here so that just the errors of this attempt count. The window passed
    // to Import_OK must be the one the error is shown for.
    shownErrors = 0;
    EXPECT_FALSE(made->Import_OK(&window));
    EXPECT_GE(shownErrors, 1);
    EXPECT_EQ(shownFor, &window);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(checking().entries(), entries);
    EXPECT_EQ(checking().types(), types);
    EXPECT_EQ(checking().lastEntryDate(), lastEntryDate);
    EXPECT_EQ(document.allCategoriesFullNames(), categories);
    EXPECT_EQ(preferences->asDictionary(), preferencesBefore);
    // The preview is as it was: its entries, ticks, identifiers and working lists.
    EXPECT_EQ(ticks(made->entries()), "xx-");
    EXPECT_EQ(made->entriesToImport().size(), 2);
    // A commit that prepared the preview's own entries for the account, with new identifiers,
    // another account or the imported mark, would have to undo all of it. These are the traces it
    // could leave.
    for (qsizetype i = 0; i < made->entries().size(); ++i) {
        EXPECT_TRUE(QVUIIDEqual(made->entries().at(i)->idee(), previewIdees.at(i)));
        EXPECT_EQ(made->entries().at(i)->account(), &made->standInAccount());
        EXPECT_FALSE(made->entries().at(i)->isImported());
    }
    // "Rent" and "Gift" are both still offered as new types, ready for the second attempt.
    EXPECT_EQ(made->types().size(), 2);
    EXPECT_EQ(made->allCategoriesFullNames(), workingCategories);
    EXPECT_EQ(made->entries().at(0)->categoryFullName(), QStringLiteral("Home:Rent"));

    exec("DROP TRIGGER refuse;");
    ASSERT_TRUE(made->Import_OK(&window));
    // One entry from December plus the two ticked ones. Four would mean that the unticked entry
    // was written, or that the refused attempt had left a row behind.
    EXPECT_EQ(text("SELECT COUNT(*) FROM entries"), QStringLiteral("3"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM types"), QStringLiteral("2"));
    // "Unused" is in the file's list but on no entry, so the second attempt still prunes it.
    // "Home" was there before and stays.
    EXPECT_EQ(document.allCategoriesFullNames().join(u','), QStringLiteral("Gifts,Home,Home:Rent"));
    EXPECT_EQ(checking().entries().size(), 3);
    EXPECT_EQ(checking().lastEntryDate(), 20240102);
}

// Real files through the reader and the preview.
class ImportFixtures : public ImportCommit
{
protected:
    static QString fixture(const char *name)
    {
        // The directory macro has to expand to a string literal, because it is joined to
        // "/import/" when the code is compiled.
        return QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/") + QString::fromLatin1(name);
    }
    // Loads the file, sets the date format and then parses, in that order, since the dates are
    // read under the format in force at the parse. The load is tested with EXPECT because
    // GoogleTest's ASSERT macros can't be used in a function that returns a value.
    std::unique_ptr<TLMImportPreview> previewFile(TLMQIFImport &qif, const char *name, int32_t dateFormat)
    {
        EXPECT_TRUE(qif.initWithContentsOfFile(fixture(name)));
        qif.setDateFormat(dateFormat);
        auto made = std::make_unique<TLMImportPreview>(document, checking(), qif);
        made->Import_Run_Parse();
        return made;
    }
};

TEST_F(ImportFixtures, DayFirstDatesWarnUnderTheDefaultFormatAndReadUnderDayMonthYear)
{
    TLMQIFImport qif;
    // This preview lives for one statement. The same reader then loads the file again under
    // another format, so its second result must not depend on its first.
    EXPECT_TRUE(previewFile(qif, "qif-3_records_ddmmyyyy.qif", checking().QIFImportDateFormat())
                    ->dateFormatLooksWrong());
    auto made = previewFile(qif, "qif-3_records_ddmmyyyy.qif", 12);
    EXPECT_FALSE(made->dateFormatLooksWrong());
    QStringList dates;
    for (const auto &entry : made->entries())
        dates << QStringLiteral("%1 %2").arg(entry->date()).arg(entry->amount());
    // Dates are compared as year, month and day in one number, so 20101229 is 29 December 2010.
    // Joining date and amount also fixes the order of the entries.
    EXPECT_EQ(dates.join(u','), QStringLiteral("20100101 -10,20100601 -20,20101229 30"));
}

// A colon in the file's category name makes a parent and a child, so "Usual Expenses:Shopping"
// must give a child whose parent is "Usual Expenses". A name without a colon, such as "Groceries",
// must have no parent.
TEST_F(ImportFixtures, CategoriesOfTheFileJoinTheDocument)
{
    TLMQIFImport qif;
    auto made = previewFile(qif, "actual-data-with-categories.qif", 0);
    ASSERT_TRUE(made->Import_OK(nullptr));
    const auto shopping = document.categoryWithFullName(QStringLiteral("Usual Expenses:Shopping"));
    ASSERT_NE(shopping, nullptr);
    ASSERT_NE(shopping->parent(), nullptr);
    EXPECT_EQ(shopping->parent()->name(), QStringLiteral("Usual Expenses"));
    const auto groceries = document.categoryWithFullName(QStringLiteral("Groceries"));
    ASSERT_NE(groceries, nullptr);
    EXPECT_EQ(groceries->parent(), nullptr);
}

class ImportFixturesTwice : public ImportFixtures, public testing::WithParamInterface<const char *>
{
};

// The first import fills an empty account, and the same file is then read again by a new reader.
// The match must recognise each record by what was stored, and a commit with nothing ticked must
// succeed without changing a row.
TEST_P(ImportFixturesTwice, ASecondImportTicksNothingAndWritesNothing)
{
    TLMQIFImport qif;
    ASSERT_TRUE(previewFile(qif, GetParam(), 12)->Import_OK(nullptr));
    const QString entries = TestTableDump(db(), "entries");
    const QString categories = TestTableDump(db(), "categories");
    TLMQIFImport again;
    auto second = previewFile(again, GetParam(), 12);
    // An empty preview would make the next comparison pass with two empty strings, so the second
    // reading must first be shown to hold entries.
    EXPECT_FALSE(second->entries().isEmpty());
    EXPECT_EQ(ticks(second->entries()), std::string(size_t(second->entries().size()), '-'));
    EXPECT_FALSE(second->reviewWarningNeeded());
    ASSERT_TRUE(second->Import_OK(nullptr));
    EXPECT_EQ(TestTableDump(db(), "entries"), entries);
    EXPECT_EQ(TestTableDump(db(), "categories"), categories);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportFixturesTwice,
                         testing::Values("qif-3_records_ddmmyyyy.qif", "actual-data-with-categories.qif"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // File names hold hyphens and dots, which GoogleTest doesn't allow
                             // here, so the names come from the index. A third file needs a name
                             // of its own, since duplicate names are rejected.
                             return info.index == 0 ? std::string("DayFirst") : std::string("WithCategories");
                         });

} // namespace
