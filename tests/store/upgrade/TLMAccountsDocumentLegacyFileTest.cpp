// The reader of Accounts files of earlier versions: references by number become the identifiers of
// the records they name, lists the file lacks keep a new document's defaults, values of the wrong
// kind count as absent, and the first generation's copy is rebased on the local currency or, when
// it cannot be, left as it was.

#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestErrorScopes.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"
#include "support/TestPreferences.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace QVUIIDAdditions;

// An entry as the old file holds it. Keys in `more` replace the ones set here. entryOf() finds
// entries by the description "entry N", so a test that overrides it can no longer look the entry
// up.
QVariantMap entry(int number, const QVariantMap &more = {})
{
    QVariantMap form{{"number", number}, {"date", 20240105},
                     {"checkNumber", 0}, {"amount", -10.0},
                     {"toFrom", ""},     {"description", QStringLiteral("entry %1").arg(number)}};
    form.insert(more);
    return form;
}

// An account in a form that needs no conversion, unless `more` brings another version, as the
// older-form test does with 5.
QVariantMap account(int number, const char *name, const QVariantList &entries, const QVariantMap &more = {})
{
    QVariantMap form{{"version", 9}, {"number", number}, {"name", name}, {"entries", entries}};
    form.insert(more);
    return form;
}

// A category without children has no "children" key at all, instead of an empty list.
QVariantMap legacyCategory(int number, const char *name, const QVariantList &children = {})
{
    QVariantMap form{{"number", number}, {"name", name}};
    if (!children.isEmpty())
        form.insert("children", children);
    return form;
}

// Two accounts that transfer to each other, with types, categories and a split entry.
QVariantMap twoAccounts()
{
    // Number 0 is given to a type, and below to a category too, because a reader that took 0 for
    // "none" would lose these references.
    const QVariantList types{QVariantMap{{"number", 0}, {"name", "Zero"}},
                             QVariantMap{{"number", 1}, {"name", "ATM"}}};
    // Category 3 is Food; no category has number 9.
    const QVariantList lines{QVariantMap{{"category", 3}, {"amount", -4.0}},
                             QVariantMap{{"category", 9}, {"amount", -6.0}}};
    // Entry 1 has valid references; entry 2 has split lines and type -1; entry 3 is half of a
    // complete transfer but names a missing type; entry 4 points at entry 8 of Savings, which does
    // not exist; entry 5 is cleared but has no flags.
    const QVariantList checking{
        entry(1, {{"entryFlags", 1}, {"cleared", true}, {"type", 1}, {"category", 2}}),
        entry(2, {{"entryFlags", 1}, {"cleared", true}, {"type", -1}, {"splitLineItems", lines}}),
        entry(3, {{"entryFlags", 5}, {"type", 7}, {"linkedEntry", 1}, {"linkedAccount", 2}}),
        entry(4, {{"entryFlags", 5}, {"linkedEntry", 8}, {"linkedAccount", 2}}),
        entry(5, {{"cleared", true}, {"category", 0}}),
    };
    // Points back at entry 3 of Checking, which completes that transfer.
    const QVariantList savings{entry(1, {{"entryFlags", 6}, {"linkedEntry", 3}, {"linkedAccount", 1}})};
    // Besides the valid references, type 4 and account 6 are named without being in the file.
    return {{"accounts", QVariantList{account(1, "Checking", checking,
                                              {{"types", types},
                                               {"defaultDebitType", 1},
                                               {"defaultDepositType", 4},
                                               {"lastToAccount", 2},
                                               {"lastFromAccount", 6}}),
                                      account(2, "Savings", savings)}},
            {"categories",
             QVariantList{legacyCategory(0, "Zero"), legacyCategory(1, "Auto", {legacyCategory(2, "Fuel")}),
                          legacyCategory(3, "Food")}}};
}

// Loads old files into a document already set up as a new one, and finds the results by name,
// since loading replaces the file's numbers with identifiers.
class LegacyFile : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        TLMPreferences::updateData().clear();
        // Has to come before the load: it supplies the defaults that stay where the file has no
        // list of its own.
        document.newAccountsFileSetup();
    }
    void TearDown() override
    {
        TLMPreferences::updateData().clear();
        TestErrorScopes::TearDown();
    }

    // Returns a reference into the document, valid as long as the document keeps the account.
    TLMAccount &accountNamed(const char *name)
    {
        const auto found = document.accountWithName(QString::fromUtf8(name));
        if (!found) {
            ADD_FAILURE() << "no account " << name;
            // A missing account is reported as a failure, and the test goes on with this empty one
            // instead of dereferencing null. It is static because a reference to it is returned.
            static TLMAccount none;
            return none;
        }
        return *found;
    }
    // Searches by description. When nothing matches it records a failure and returns a new, empty
    // entry, so callers need not check for null.
    std::shared_ptr<TLMAccountEntry> entryOf(const char *accountName, int number)
    {
        const QString description = QStringLiteral("entry %1").arg(number);
        for (const auto &each : accountNamed(accountName).entries()) {
            if (each->description() == description)
                return each;
        }
        ADD_FAILURE() << "no entry " << number << " in " << accountName;
        return std::make_shared<TLMAccountEntry>();
    }
    // Gives an empty name when no category has the identifier, so a lost reference shows up as a
    // plain mismatch in the comparison.
    QString categoryName(const QVUIID &idee)
    {
        const auto found = document.categoryWithIdee(idee);
        return found ? found->name() : QString();
    }

    TLMAccountsDocument document;
};

TEST_F(LegacyFile, ReferencesByNumberBecomeTheIdentifiersOfTheRecordsTheyName)
{
    document.load_PreDatabase(twoAccounts());

    TLMAccount &checking = accountNamed("Checking");
    TLMAccount &savings = accountNamed("Savings");
    ASSERT_EQ(document.accounts().size(), 2);
    // The file's records are numbered after a new document's built-in ones, categories first.
    EXPECT_EQ(document.categoryWithName("Zero")->idee(), QVUIIDMake(0, 10000));
    // Numbers run from 10000 through the category tree, parents before children: Zero 10000, Auto
    // 10001, Fuel 10002, Food 10003.
    EXPECT_EQ(document.categoryWithFullName("Auto:Fuel")->idee(), QVUIIDMake(0, 10002));
    // Food took 10003, the last category number, so an account comes after it.
    EXPECT_GT(checking.idee().number, 10003);

    // Found by name, since the number 1 it had in the file is not its identifier any more.
    std::shared_ptr<TLMAccountEntryType> atm;
    for (const auto &type : checking.types())
        if (type->name() == "ATM")
            atm = type;
    ASSERT_NE(atm, nullptr);
    EXPECT_EQ(entryOf("Checking", 1)->type(), atm->idee());
    EXPECT_EQ(categoryName(entryOf("Checking", 1)->category()), "Fuel");
    // Compares pointers: the default is the very type object in the account's list, not an equal
    // copy.
    EXPECT_EQ(checking.defaultDebitType(), atm);
    EXPECT_EQ(checking.defaultDepositType(), nullptr) << "a type the account does not have";
    EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 2)->type())) << "type -1";
    EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 3)->type())) << "a type the account does not have";
    EXPECT_EQ(categoryName(entryOf("Checking", 5)->category()), "Zero") << "number 0 names a record";
    const auto &lines = entryOf("Checking", 2)->splitLineItems();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(categoryName(lines[0]->category()), "Food");
    // The line itself is kept; only its reference to category 9 is dropped.
    EXPECT_TRUE(QVUIIDIsNull(lines[1]->category())) << "a category the file does not have";

    EXPECT_EQ(entryOf("Checking", 1)->entryFlags(), 0x101);
    // Entries 1 and 2 both go in with flags 1 and cleared, and come out 0x200 apart: the
    // difference belongs to the one with split lines.
    EXPECT_EQ(entryOf("Checking", 2)->entryFlags(), 0x301);
    EXPECT_EQ(entryOf("Checking", 5)->entryFlags(), 0) << "no flags, whatever \"cleared\" says";

    // The two halves of the transfer name each other; one whose other half is missing loses both.
    EXPECT_EQ(entryOf("Checking", 3)->linkedEntry(), entryOf("Savings", 1)->idee());
    EXPECT_EQ(entryOf("Checking", 3)->linkedAccount(), savings.idee());
    EXPECT_EQ(entryOf("Savings", 1)->linkedEntry(), entryOf("Checking", 3)->idee());
    EXPECT_EQ(entryOf("Savings", 1)->linkedAccount(), checking.idee());
    EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 4)->linkedEntry()));
    // Account 2 does exist, but without the other entry the link to the account goes as well.
    EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 4)->linkedAccount()));
    EXPECT_EQ(checking.lastToAccount(), savings.idee());
    EXPECT_TRUE(QVUIIDIsNull(checking.lastFromAccount())) << "an account the file does not have";
}

TEST_F(LegacyFile, AnAccountOfAnOlderFormLinksItsTransfersToo)
{
    // Its transfers are named by the keys of the older form, and its flags by its older bits.
    QVariantMap file = twoAccounts();
    QVariantList accounts = file["accounts"].toList();
    // Only Savings takes the older form. Checking keeps the newer one, so the transfer has to be
    // joined across two forms.
    accounts[1] =
        account(2, "Savings", {entry(1, {{"entryFlags", 4}, {"transferEntry", 3}, {"transferAccount", 1}})},
                {{"version", 5}});
    // toList() returned a copy, so the changed list has to be stored again.
    file["accounts"] = accounts;

    document.load_PreDatabase(file);

    // Checked from both ends, because the half in the newer form must find the converted one just
    // as the converted one must find it.
    EXPECT_EQ(entryOf("Checking", 3)->linkedEntry(), entryOf("Savings", 1)->idee());
    EXPECT_EQ(entryOf("Savings", 1)->linkedEntry(), entryOf("Checking", 3)->idee());
    EXPECT_EQ(entryOf("Savings", 1)->linkedAccount(), accountNamed("Checking").idee());
}

TEST_F(LegacyFile, ListsTheFileLacksKeepANewDocumentsDefaults)
{
    const struct
    {
        const char *name;
        // Keys laid over a file that holds nothing but one account.
        QVariantMap change;
        // How many are expected after the load. For categories, 0 means as many as a new document
        // has.
        qsizetype categories, summaries, smartFolders;
    } cases[] = {
        {"no lists", {}, 0, 16, 2},
        {"empty lists",
         {{"categories", QVariantList()},
          {"accountSummaries", QVariantList()},
          {"smartFolders", QVariantList()}},
         0,
         16,
         0},
        {"one of each",
         {{"categories", QVariantList{legacyCategory(1, "Only")}},
          {"accountSummaries", QVariantList{QVariantMap{{"name", "Mine"}}}},
          {"smartFolders", QVariantList{QVariantMap{{"name", "Big"}}}}},
         1,
         1,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccountsDocument fresh;
        fresh.newAccountsFileSetup();
        // Counted before the load, as loading may replace the list.
        const qsizetype defaultCategories = fresh.categories().size();
        // The entry names category 2, which none of the cases puts in the file. It must therefore
        // end without a category and must not pick up a default one.
        QVariantMap file{{"accounts", QVariantList{account(1, "Checking", {entry(1, {{"category", 2}})})}}};
        file.insert(c.change);

        fresh.load_PreDatabase(file);

        EXPECT_EQ(fresh.categories().size(), c.categories ? c.categories : defaultCategories);
        QStringList names;
        for (const auto &each : fresh.categories())
            names << each->name();
        // The expected order is the document's own names sorted without regard to case, so the
        // check holds for the defaults and for the file's list alike.
        QStringList sorted = names;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, sorted) << "sorted by name";
        EXPECT_EQ(fresh.summaries().size(), c.summaries);
        // An empty list of smart folders is taken at its word and gives 0, while a missing one
        // leaves the 2 defaults. Empty lists of categories and summaries count as missing.
        EXPECT_EQ(fresh.smartFolders().size(), c.smartFolders);
        const auto checking = fresh.accountWithName("Checking");
        ASSERT_NE(checking, nullptr);
        EXPECT_TRUE(QVUIIDIsNull(checking->entries().first()->category()));
    }
}

// The file's position counts in the list as the program shows it, in name order.
TEST_F(LegacyFile, TheSelectedSummaryIsTakenFromTheListInNameOrder)
{
    // Deliberately out of name order: loading turns it into Bills, Rent, Travel.
    const QVariantList summaries{QVariantMap{{"name", "Travel"}}, QVariantMap{{"name", "Bills"}},
                                 QVariantMap{{"name", "Rent"}}};
    const struct
    {
        // A variant, so that text can be put where a number belongs.
        QVariant position;
        const char *selected;
    } cases[] = {{0, "Bills"}, {1, "Rent"}, {2, "Travel"}, {3, "Bills"}, {-1, "Bills"}, {"x", "Bills"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position.toString().toStdString());
        TLMAccountsDocument converted;
        converted.newAccountsFileSetup();
        // With position 1 the file's own order would select Bills; in name order it is Rent.
        // Positions 3 and -1 lie outside the list, and like the text "x" they fall back to the
        // first summary.
        converted.load_PreDatabase({{"accountSummaries", summaries}, {"selectedAccountSummary", c.position}});
        QStringList names;
        for (const auto &summary : converted.summaries())
            names << summary->name();
        EXPECT_EQ(names, QStringList({"Bills", "Rent", "Travel"}));
        ASSERT_NE(converted.selectedSummary(), nullptr);
        EXPECT_EQ(converted.selectedSummary()->name(), c.selected);
    }
}

TEST_F(LegacyFile, SummariesSmartFoldersAndSchedules)
{
    // Given as B, A, C, so the positions checked below are not those in the file. The filter data
    // appears as an array, as a single number and not at all.
    const QVariantList summaries{QVariantMap{{"name", "B"},
                                             {"filterData", QVariantList{1, "x", 2}},
                                             {"groupEntryDetailsByAccount", true}},
                                 QVariantMap{{"name", "A"}, {"groupEntryDetailsByAccount", false}},
                                 QVariantMap{{"name", "C"}, {"filterData", 7}}};
    // One condition holds a number and the other a text; both should come out as text.
    const QVariantMap group{
        {"conditions", QVariantList{QVariantMap{{"data", 100}}, QVariantMap{{"data", "text"}}}}};
    const QVariantList smartFolders{QVariantMap{{"name", "Big"}, {"conditionGroups", QVariantList{group}}}};
    // The schedule names entry 4 of Savings, an account that has no entries here.
    const QVariantMap schedule{{"number", 1},
                               {"date", 20240201},
                               {"amount", -850.0},
                               {"description", "Rent"},
                               {"toFrom", "Landlord"},
                               {"entryFlags", 5},
                               {"linkedAccount", 2},
                               {"linkedEntry", 4},
                               {"committedDates", QVariantList{20231101, 20231201, 20240101}}};
    const QVariantMap file{
        {"accounts", QVariantList{account(1, "Checking", {}, {{"schedules", QVariantList{schedule}}}),
                                  account(2, "Savings", {})}},
        {"accountSummaries", summaries},
        {"selectedAccountSummary", 5},
        {"smartFolders", smartFolders}};

    document.load_PreDatabase(file);

    // In name order, as adding keeps them.
    ASSERT_EQ(document.summaries().size(), 3);
    EXPECT_EQ(document.summaries()[0]->name(), "A");
    EXPECT_EQ(document.selectedSummary(), document.summaries().first().get()) << "5 is outside the list";
    // Position 1 is B, whose grouping flag was true; A, with false, gets style 0.
    EXPECT_EQ(document.summaries()[1]->groupEntriesStyle(), 1);
    EXPECT_EQ(document.summaries()[0]->groupEntriesStyle(), 0);
    // An array becomes its items joined by commas, numbers and text alike, while the single number
    // 7 in C becomes "7".
    EXPECT_EQ(document.summaries()[1]->filterData(), "1,x,2");
    EXPECT_EQ(document.summaries()[2]->filterData(), "7");
    EXPECT_FALSE(QVUIIDIsNull(document.summaries()[2]->idee()));
    ASSERT_EQ(document.smartFolders().size(), 1);
    const auto &filter = *document.smartFolders().first();
    ASSERT_EQ(filter.conditionGroups().size(), 1);
    EXPECT_FALSE(QVUIIDIsNull(filter.conditionGroups().first()->idee()));
    ASSERT_EQ(filter.conditionGroups().first()->conditions().size(), 2);
    EXPECT_EQ(filter.conditionGroups().first()->conditions()[0]->data(), "100");
    EXPECT_EQ(filter.conditionGroups().first()->conditions()[1]->data(), "text");

    const auto &schedules = accountNamed("Checking").schedules();
    ASSERT_EQ(schedules.size(), 1);
    // Unlike an entry, which loses both halves of a broken link, a schedule keeps its account when
    // the entry cannot be found.
    EXPECT_EQ(schedules.first()->linkedAccount(), accountNamed("Savings").idee());
    EXPECT_TRUE(QVUIIDIsNull(schedules.first()->linkedEntry()));
    const auto &committed = schedules.first()->committedEntries();
    ASSERT_EQ(committed.size(), 3);
    QList<int32_t> dates;
    // A set, so that two records sharing a number would leave fewer than three.
    QSet<int32_t> numbers;
    for (const auto &record : committed) {
        dates << record.committedDate();
        EXPECT_TRUE(QVUIIDIsNull(record.entry()));
        // A null identifier still has a number, and that is what tells one null from another.
        numbers << record.entry().number;
    }
    // The dates keep the order of the file.
    EXPECT_EQ(dates, QList<int32_t>({20231101, 20231201, 20240101}));
    EXPECT_EQ(numbers.size(), 3) << "each null identifier is one of its own";
}

TEST_F(LegacyFile, TheOlderPreferencesFindTheirAccounts)
{
    // Account 2 is Savings; account 9 is not in the file.
    const QVariantList preferences{QVariantMap{{"accountNumber", 2}, {"expanded", true}},
                                   QVariantMap{{"accountNumber", 9}}};
    // The settings are put in place before the load, which looks them up by the file's account
    // numbers.
    TLMPreferences::updateData().insert(
        "2.5", QVariantMap{{"accountPreferences", preferences}, {"selectedAccountNumber", 2}});
    const QVariantMap file{
        {"accounts", QVariantList{account(1, "Checking", {}), account(2, "Savings", {})}},
        {"allAccountsFilter", QVariantMap{{"allAccountsFilterData", 12}, {"allAccountsFilterType", 3}}}};

    {
        // Set inside a block so that the setting is in force for this load and gone before the
        // second document is read.
        TestPreferences saving;
        saving.saveFilterSettingsValue = true;
        document.load_PreDatabase(file);
    }

    // The preference for the missing account stays in the list, with a null account.
    ASSERT_EQ(document.accountPreferences().size(), 2);
    EXPECT_EQ(document.accountPreferences()[0]->account(), accountNamed("Savings").idee());
    EXPECT_TRUE(QVUIIDIsNull(document.accountPreferences()[1]->account()));
    // The number 2 is translated into a position: Checking is at 0 and Savings at 1. The result is
    // written back into the update data.
    EXPECT_EQ(TLMPreferences::updateData().value("2.5").toMap().value("selectedAccountIndex").toInt(), 1);
    // The number 12 in the file becomes text.
    EXPECT_EQ(document.allAccountsFilterData(), "12");
    EXPECT_EQ(document.allAccountsFilterType(), 3);

    // Without the preference to keep them, the All Accounts settings are not read.
    TLMAccountsDocument other;
    other.newAccountsFileSetup();
    other.load_PreDatabase(file);
    EXPECT_EQ(other.allAccountsFilterType(), 0);
}

TEST_F(LegacyFile, ValuesOfTheWrongKindCountAsAbsent)
{
    // Returns a copy of Checking's first entry, so changes to it have to go back through
    // setFirstEntry.
    const auto firstEntry = [](QVariantMap &file) -> QVariantMap {
        return file["accounts"].toList()[0].toMap()["entries"].toList()[0].toMap();
    };
    // Unpacks the list, the account and its entries as copies, changes the innermost, and stores
    // them again from the inside out.
    const auto setFirstEntry = [](QVariantMap &file, const QVariantMap &changed) {
        QVariantList accounts = file["accounts"].toList();
        QVariantMap checking = accounts[0].toMap();
        QVariantList entries = checking["entries"].toList();
        entries[0] = changed;
        checking["entries"] = entries;
        accounts[0] = checking;
        file["accounts"] = accounts;
    };
    const auto changeEntry = [&](const QVariantMap &values) {
        // Captured by copy because `values` refers to a temporary that is gone by the time the
        // loop runs the function.
        return [=](QVariantMap &file) {
            QVariantMap changed = firstEntry(file);
            changed.insert(values);
            setFirstEntry(file, changed);
        };
    };
    // The low 32 bits of this number are 0, and the file has a type 0. A reader that cut the value
    // down would find "Zero" instead of nothing.
    const QVariant beyond32Bits = qlonglong(1) << 32;
    const struct
    {
        const char *name;
        // Damages a fresh copy of the two-account file before it is loaded.
        std::function<void(QVariantMap &)> change;
        // Runs after the load and reads the fixture's document, which is why the loop uses that
        // one again and resets it between cases.
        std::function<void()> expect;
    } cases[] = {
        {"a dictionary where a type's number belongs", changeEntry({{"type", QVariantMap{{"number", 1}}}}),
         [&] { EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 1)->type())); }},
        {"a number beyond 32 bits where a type's number belongs", changeEntry({{"type", beyond32Bits}}),
         [&] { EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 1)->type())); }},
        {"an array where a category's number belongs", changeEntry({{"category", QVariantList{2}}}),
         [&] { EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 1)->category())); }},
        {"a dictionary where the entry flags belong", changeEntry({{"entryFlags", QVariantMap()}}),
         [&] { EXPECT_EQ(entryOf("Checking", 1)->entryFlags(), 0); }},
        {"an identifier where the other half's number belongs",
         changeEntry({{"entryFlags", 5}, {"linkedEntry", dataWithUIID(QVUIIDMake(0, 10001))}}),
         [&] { EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 1)->linkedEntry())); }},
        {"an account number beyond 32 bits",
         [&](QVariantMap &file) {
             QVariantList accounts = file["accounts"].toList();
             QVariantMap savings = accounts[1].toMap();
             // Cut down to 32 bits this would be 2, the very number that Checking's lastToAccount
             // and its entry 3 refer to, so a careless reader would still link them.
             savings["number"] = (qlonglong(1) << 32) + 2;
             accounts[1] = savings;
             file["accounts"] = accounts;
         },
         [&] {
             EXPECT_TRUE(QVUIIDIsNull(accountNamed("Checking").lastToAccount()));
             EXPECT_TRUE(QVUIIDIsNull(entryOf("Checking", 3)->linkedAccount()));
         }},
        {"an identifier where an older account's other half belongs",
         [](QVariantMap &file) {
             QVariantList accounts = file["accounts"].toList();
             // An identifier in its stored form as bytes, where the old keys should hold plain
             // numbers.
             const QByteArray idee = dataWithUIID(QVUIIDMake(0, 10001));
             accounts[1] =
                 account(2, "Savings",
                         {entry(1, {{"entryFlags", 4}, {"transferEntry", idee}, {"transferAccount", idee}})},
                         {{"version", 5}});
             file["accounts"] = accounts;
         },
         [&] {
             EXPECT_TRUE(QVUIIDIsNull(entryOf("Savings", 1)->linkedEntry()));
             EXPECT_TRUE(QVUIIDIsNull(entryOf("Savings", 1)->linkedAccount()));
         }},
        {"an array among the accounts",
         [](QVariantMap &file) {
             QVariantList accounts = file["accounts"].toList();
             // Placed in front, so the real accounts move by one position and must still be read.
             accounts.prepend(QVariantList{1, 2});
             file["accounts"] = accounts;
         },
         [&] { EXPECT_EQ(document.accounts().size(), 2); }},
        {"a rate no currency takes",
         [](QVariantMap &file) {
             // Neither 0 nor -2 is accepted as a rate. The code EUR is kept and the rate becomes
             // 1.0.
             file["currency"] = QVariantMap{{"code", "EUR"}, {"rate", 0}};
             file["currencies"] = QVariantList{QVariantMap{{"code", "EUR"}, {"rate", -2}}};
         },
         [&] {
             EXPECT_TRUE(actual().isEmpty()) << "the currency takes its default rate, no error";
             // Asserted because the next two lines dereference it.
             ASSERT_NE(document.currency(), nullptr);
             EXPECT_EQ(document.currency()->code(), "EUR");
             EXPECT_EQ(document.currency()->rate(), 1.0);
         }},
        {"a number where the password belongs", [](QVariantMap &file) { file["password"] = 5; },
         [&] { EXPECT_TRUE(document.authenticated()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMPreferences::updateData().clear();
        errors().removeAllErrors();
        // Without this the accounts of the previous case would remain, and the lookups by name
        // could find those instead.
        document.accounts().clear();
        // The password and the authenticated state go back as well, since the last case checks
        // that a password of the wrong kind leaves the document open.
        document.setPassword({});
        document.setAuthenticated(true);
        QVariantMap file = twoAccounts();
        c.change(file);

        document.load_PreDatabase(file);

        // The load never stops: both accounts are there, the rest of the file read as ever.
        EXPECT_EQ(accountNamed("Savings").entries().size(), 1);
        // The cases that alter an entry of Checking change entry 1, so entry 2 with its split
        // lines shows whether the neighbouring data was still read properly.
        EXPECT_EQ(entryOf("Checking", 2)->entryFlags(), 0x301);
        c.expect();
    }
}

TEST(LegacyFileCategories, AreFlattenedInPreOrder)
{
    // Three levels deep, with an array between A and B that is no category and has to be skipped.
    const QVariantList tree{
        legacyCategory(1, "A",
                       {legacyCategory(2, "A1", {legacyCategory(3, "A1a")}), legacyCategory(4, "A2")}),
        QVariantList{9}, legacyCategory(5, "B")};
    QStringList names;
    for (const QVariant &each : TLMAccountsDocument::load_PreDatabase_Categories(tree))
        names << each.toMap().value("name").toString();
    EXPECT_EQ(names, QStringList({"A", "A1", "A1a", "A2", "B"}));
    // Counts descendants at any depth, not just direct children: A1, A1a and A2 make 3.
    EXPECT_EQ(TLMAccountsDocument::load_PreDatabase_CategoryChildren(tree[0].toMap()).size(), 3);
    EXPECT_TRUE(TLMAccountsDocument::load_PreDatabase_CategoryChildren(legacyCategory(5, "B")).isEmpty());
}

// Adds a folder for files on disk and control over the currencies, for the step that converts a
// first-generation file into a copy.
class FirstGeneration : public LegacyFile
{
protected:
    // Replaces the whole currency list. An ASSERT in here leaves this helper but not the test that
    // called it.
    void useCurrencies(const QList<std::pair<const char *, double>> &rates)
    {
        document.currencies().clear();
        for (const auto &[code, rate] : rates) {
            auto currency = std::make_shared<TLMCurrency>();
            currency->setCode(QString::fromLatin1(code));
            // setRate() reports whether it takes the value, so a rate it refused would not go
            // unnoticed in the setup.
            ASSERT_TRUE(currency->setRate(rate));
            document.currencies().append(currency);
        }
    }
    // In list order, which lets a test compare the rates with those it set.
    QList<double> rates()
    {
        QList<double> found;
        for (const auto &currency : document.currencies())
            found << currency->rate();
        return found;
    }
    // Uses EXPECT because ASSERT needs a function returning void. The path is returned even when
    // writing failed.
    QString write(const QVariant &content)
    {
        const QString path = folder.filePath("Accounts");
        EXPECT_TRUE(QVPropertyListWriteXMLToFile(content, path, true));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(FirstGeneration, TheCopyHoldsCurrentAccountsAndTheRatesAreRebasedOnTheLocalCurrency)
{
    // The local currency is USD in these tests. Dividing by its rate of 2 turns EUR 1.0 into 0.5
    // and USD 2.0 into 1.0.
    useCurrencies({{"EUR", 1.0}, {"USD", 2.0}});
    const QVariantMap old{{"version", 3}, {"name", "Checking"}, {"entries", QVariantList()}};
    // The text among the accounts should be dropped, while the unrelated key "other" should be
    // carried over.
    const QString path = write(QVariantMap{{"accounts", QVariantList{old, "not an account"}}, {"other", 1}});
    const QByteArray before = readTestFile(path);

    // Returns the path of the converted copy, or an empty string when there is none.
    const QString copy = document.upgrade1xTo2x(path);

    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(readTestFile(path), before) << "the file is only read";
    EXPECT_EQ(rates(), QList<double>({0.5, 1.0}));
    const QVariantMap converted = QVPropertyListFromFile(copy).toMap();
    EXPECT_EQ(converted.value("other").toInt(), 1);
    const QVariantList accounts = converted.value("accounts").toList();
    // One account is left of the two items in the list.
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].toMap().value("version").toInt(), TLMAccount::currentVersion);
    EXPECT_EQ(accounts[0].toMap().value("name").toString(), "Checking");
    // The copy records the local currency as a dictionary with its code and its new rate.
    EXPECT_EQ(converted.value("currency").toMap().value("code").toString(), "USD");
    EXPECT_EQ(converted.value("currency").toMap().value("rate").toDouble(), 1.0);
}

TEST_F(FirstGeneration, RatesThatCannotBeRebasedAreLeftAsTheyAre)
{
    const struct
    {
        const char *name;
        QList<std::pair<const char *, double>> currencies;
        // Whether the copy gets a "currency" key: it does when the local currency is in the list,
        // even if the rates could not be divided by its own.
        bool storesCurrency;
        const char *log;
    } cases[] = {
        {"no currency of the local code",
         {{"EUR", 0.5}, {"GBP", 0.25}},
         false,
         "No currency USD with a rate to rebase on: the rates are left as they are."},
        {"rates out of range once divided",
         {{"EUR", 1e300}, {"USD", 1e-300}},
         true,
         "The rates rebased on USD are out of range: they are left as they are."},
    };
    // One file serves both cases, as the upgrade only reads it.
    const QString path = write(QVariantMap{{"accounts", QVariantList{QVariantMap{{"version", 3}}}}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useCurrencies(c.currencies);
        // Read after useCurrencies() has set this case's rates, which are the ones that must
        // survive.
        const QList<double> before = rates();
        TestLogCapture log;

        const QString copy = document.upgrade1xTo2x(path);

        // In the second case 1e300 / 1e-300 would be 1e600, past the largest double. USD alone
        // could have become 1, but the rates change together or not at all.
        EXPECT_EQ(rates(), before);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
        ASSERT_FALSE(copy.isEmpty()) << "the accounts are converted all the same";
        EXPECT_EQ(QVPropertyListFromFile(copy).toMap().contains("currency"), c.storesCurrency);
        EXPECT_TRUE(actual().isEmpty());
    }
}

TEST_F(FirstGeneration, AFileWithoutAccountsGivesNoCopy)
{
    const struct
    {
        const char *name;
        QVariant content; // null: no property list
        // %1 is filled in with the path before comparing. A file that cannot be read and a
        // dictionary without accounts are logged differently.
        const char *log;
    } cases[] = {
        {"no property list", QVariant(), "Unable to read data from %1"},
        {"no dictionary", QVariantList{1}, "Unable to read data from %1"},
        {"no accounts", QVariantMap{{"currency", "USD"}}, "Unable to read Accounts from %1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same path in each case, so each one overwrites the file of the case before.
        const QString path = folder.filePath("Accounts");
        if (c.content.isNull())
            ASSERT_TRUE(writeTestFile(path, "plain text"));
        else
            write(c.content);
        TestLogCapture log;
        // An empty path tells the caller that there is no copy to go on with; the log is where the
        // reason is found.
        EXPECT_TRUE(document.upgrade1xTo2x(path).isEmpty());
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.log).arg(path)))
            << log.lines().join('\n').toStdString();
    }
}

} // namespace
