/*
 * Checks the dictionary form of TLMAccount in both directions: asDictionary writes it,
 * initWithDictionary reads it, and asSyncableDictionary gives a form with the large lists empty.
 * The round trip and the syncable test start from an account that fill() has loaded with values.
 * The other tests hand the reader small dictionaries with a malformed field or a currency the
 * document does not have, then compare the account with a default one and count the captured log
 * lines. A document, where one is needed, travels inside the dictionary as a pointer.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

using namespace QVUIIDAdditions;

namespace {

// Types, smart folders and the summary all use creator 3, so (3,1) is both the type "ATM" and the
// smart folder "A". That works because identifiers need to be unique only within their own list
// here.
std::shared_ptr<TLMAccountEntryType> type(const QString &name, int number)
{
    auto result = std::make_shared<TLMAccountEntryType>();
    result->setName(name);
    result->setIdee(QVUIIDMake(3, number));
    return result;
}

std::shared_ptr<TLMFilter> smartFolder(const QString &name, int number)
{
    auto result = std::make_shared<TLMFilter>();
    result->setName(name);
    result->setIdee(QVUIIDMake(3, number));
    return result;
}

// An account with a value other than the default in every field the dictionary carries.
void fill(TLMAccount &account)
{
    // A field added to the dictionary needs a line in this function too. Without one the round
    // trip would compare a default with a default and could not notice that the field was lost.
    account.setName(QStringLiteral("Checking"));
    account.setIdee(QVUIIDMake(7, 42));
    account.setHidden(true);
    account.setExcludedFromAllAccounts(true);
    account.setSchedulesDisabled(true);
    account.setIcon(QByteArray("png-small"));
    account.setHighResolutionIcon(QByteArray("png-large"));
    account.setEntries({std::make_shared<TLMAccountEntry>(QVariantMap{
        {QStringLiteral("amount"), -12.5}, {QStringLiteral("description"), QStringLiteral("Rent")}})});
    const auto atm = type(QStringLiteral("ATM"), 1);
    const auto check = type(QStringLiteral("Check"), 2);
    // Given as Check, ATM, whereas the account read back is expected to list ATM first.
    account.setTypes({check, atm});
    account.setInactiveTypes({type(QStringLiteral("Old"), 3)});
    // Both defaults are objects from the list just set, as the selected summary below is one of
    // the summaries. After reading, they are looked up again and checked by name or code, since
    // the objects are new.
    account.setDefaultDebitType(check);
    account.setDefaultDepositType(atm);
    account.addSchedule(std::make_shared<TLMAccountSchedule>());
    auto summary = std::make_shared<TLMAccountSummary>();
    summary->setName(QStringLiteral("Spending"));
    summary->setIdee(QVUIIDMake(3, 9));
    account.setSummaries({summary});
    account.setSelectedSummary(summary);
    account.setCachedBalance(99.25);
    account.setStartingBalance(10.5);
    auto currency = std::make_shared<TLMCurrency>();
    currency->setCode(QStringLiteral("EUR"));
    account.setCurrency(currency);
    // The account holds the digest, not the text, and the dictionary carries the same digest
    // bytes.
    account.setPassword(TLMAccount::passwordDigest(QStringLiteral("secret")));
    account.setDescriptionsStyle(2);
    account.setToFromStyle(0);
    account.setDescriptionsSomeSelectionCount(7);
    account.setToFromSomeSelectionCount(8);
    account.setPreferredDebitDescriptions({QStringLiteral("Food")});
    account.setPreferredDepositDescriptions({QStringLiteral("Pay")});
    account.setPreferredTos({QStringLiteral("Shop")});
    account.setPreferredFroms({QStringLiteral("Work")});
    account.setEntryFilterType(3);
    account.setEntryFilterData(QStringLiteral("rent"));
    account.setEntryDateFilterStartDate(20030101);
    account.setReconcileReconciledFilterType(101);
    account.setReconcileFilterData(QStringLiteral("pay"));
    account.setOFXImportZeroAmountsAsDeposits(true);
    account.setOFXImport_SwapOptions_Memo(1);
    account.setQIFImportEncoding(30);
    account.setQIFImportDecimalSeparator(QStringLiteral(","));
    account.setQIFImportSplitLineItems(false);
    account.setTextImportDataLayout({3, 1, 2});
    account.setTextImportEntryKindRuleFieldIndex(3);
    account.setTextImportEntryKindRuleValue(QStringLiteral("DR"));
    account.setTextExportEncoding(10);
    account.setTextExportExportType(2);
    account.setLastFromAccount(QVUIIDMake(7, 5));
    account.setLastToAccount(QVUIIDMake(7, 6));
    // B with number 2 goes in before A with number 1, so the order matches neither names nor
    // numbers. Only a reader that follows smartFoldersOrder, here "3-2,3-1", gives B first again.
    account.addSmartFolder(smartFolder(QStringLiteral("B"), 2));
    account.addSmartFolder(smartFolder(QStringLiteral("A"), 1));
    account.setModifiedDate(123456.5);
    account.setReconciledDate(20030415);
    account.setReconciledBalance(40.25);
    account.setCheckPrintingTemplateID(QStringLiteral("template-1"));
}

QStringList typeNames(const TLMAccountEntryTypeList &types)
{
    QStringList result;
    for (const auto &each : types)
        result.append(each->name());
    return result;
}

// Writes, reads and writes again, then compares the two dictionaries key by key. Fields that hold
// objects, or that the reader does not take over, are removed from both and checked one by one.
TEST(AccountDictionary, ARoundTripKeepsEveryField)
{
    TLMAccount original;
    fill(original);
    QVariantMap dictionary = original.asDictionary();
    EXPECT_EQ(dictionary.value(QStringLiteral("password")).toByteArray(),
              TLMAccount::passwordDigest(QStringLiteral("secret")));
    EXPECT_EQ(dictionary.value(QStringLiteral("textImportDataLayout")).toString(), QStringLiteral("3,1,2"));
    EXPECT_EQ(dictionary.value(QStringLiteral("smartFoldersOrder")).toString(), QStringLiteral("3-2,3-1"));

    TLMAccount copy;
    copy.initWithDictionary(dictionary);
    // Read back, the dictionary is the same but for the fields the reader leaves on purpose.
    QVariantMap again = copy.asDictionary();
    // The copy has 1 here whatever the original wrote, so the key is checked alone and then left
    // out of the comparison.
    EXPECT_EQ(again.value(QStringLiteral("startingCheckNumber")).toInt(), 1);
    for (const char *key :
         {"entries", "types", "schedules", "summaries", "selectedSummary", "currency", "defaultDebitType",
          "defaultDepositType", "smartFolders", "startingCheckNumber"}) {
        dictionary.remove(QString::fromLatin1(key));
        again.remove(QString::fromLatin1(key));
    }
    // The loop below walks only the first dictionary and would miss a key found only in the
    // second. QVariantMap returns its keys sorted, so the two lists can be compared directly.
    EXPECT_EQ(again.keys(), dictionary.keys());
    for (auto field = dictionary.cbegin(); field != dictionary.cend(); ++field)
        EXPECT_EQ(again.value(field.key()), field.value()) << field.key().toStdString();

    // The dictionary carries a password digest, so the account read from it starts locked. In the
    // malformed cases below there is no usable password and authenticated() stays true.
    EXPECT_FALSE(copy.authenticated());
    EXPECT_EQ(typeNames(copy.types()), (QStringList{QStringLiteral("ATM"), QStringLiteral("Check")}));
    EXPECT_EQ(copy.defaultDebitType()->name(), QStringLiteral("Check"));
    EXPECT_EQ(copy.defaultDepositType()->name(), QStringLiteral("ATM"));
    EXPECT_EQ(copy.schedules().size(), 1);
    // The schedule has to point at the account that read it, not at the one that wrote it.
    EXPECT_EQ(copy.schedules().value(0)->account(), &copy);
    ASSERT_EQ(copy.summaries().size(), 1);
    EXPECT_EQ(copy.selectedSummary()->name(), QStringLiteral("Spending"));
    EXPECT_EQ(copy.currency()->code(), QStringLiteral("EUR"));
    EXPECT_EQ(copy.textImportDataLayout(), (QList<int>{3, 1, 2}));
    EXPECT_EQ(copy.textImportEntryKindRuleFieldIndex(), 3);
    ASSERT_EQ(copy.smartFolders().size(), 2);
    EXPECT_EQ(copy.smartFolders().value(0)->name(), QStringLiteral("B"));
    EXPECT_EQ(copy.smartFolders().value(1)->name(), QStringLiteral("A"));
    ASSERT_EQ(copy.entries().size(), 1);
    EXPECT_EQ(copy.entries().value(0)->asDictionary(), original.entries().value(0)->asDictionary());
}

// The lists are empty in the result only. The counts taken from the account after the call must
// still be those from fill(): one entry, two types, two smart folders, one schedule and one
// summary.
TEST(AccountDictionary, TheSyncableFormLeavesOutTheListsAndPutsThemBack)
{
    TLMAccount account;
    fill(account);
    const QVariantMap dictionary = account.asSyncableDictionary();
    // A missing key and an empty list both give size 0 here, so either form passes.
    for (const char *key : {"entries", "summaries", "schedules", "folders", "smartFolders", "types"})
        EXPECT_EQ(dictionary.value(QString::fromLatin1(key)).toList().size(), 0) << key;
    // The inactive types are not among the lists left out.
    EXPECT_EQ(dictionary.value(QStringLiteral("inactiveTypes")).toList().size(), 1);
    EXPECT_EQ(account.entries().size(), 1);
    EXPECT_EQ(account.types().size(), 2);
    EXPECT_EQ(account.smartFolders().size(), 2);
    EXPECT_EQ(account.schedules().size(), 1);
    EXPECT_EQ(account.summaries().size(), 1);
}

// Each case spoils one field and expects exactly one log line. All the checks run for every case,
// which also shows that a bad field does not disturb the others.
TEST(AccountDictionary, ADictionaryOfAnyShapeGivesDefaultsAndLogLines)
{
    struct Case
    {
        const char *key;
        QVariant value;
    };
    // The faults sit at different depths: a value of the wrong type, a list of the right type with
    // a wrong element (types holding 3), and numbers that cannot be used, such as infinity or
    // 1e12, which is beyond a 32-bit int.
    const Case cases[] = {
        {"name", 5},
        {"idee", QStringLiteral("7-42")},
        {"hidden", QStringLiteral("yes")},
        {"balance", std::numeric_limits<double>::infinity()},
        {"entries", QStringLiteral("none")},
        {"types", QVariantList{3}},
        {"summaries", QVariantMap{}},
        {"password", 12},
        {"preferredTos", QVariantList{1}},
        {"textImportDataLayout", 7},
        {"QIFImportEncoding", -4},
        {"descriptionsStyle", 1e12},
        {"reconciledDate", QStringLiteral("yesterday")},
        {"smartFolders", QVariantList{QVariant(QVariantList{})}},
        {"modDate", std::numeric_limits<double>::quiet_NaN()},
    };
    // Set before defaults is built, so that a modified date taken from the current time is equal
    // in defaults and in each account made later in the loop.
    const TestClock clock{QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)};
    const TLMAccount defaults;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // A new capture for each case, so the count of lines starts at zero every time.
        TestLogCapture log;
        // Version 28 is the current one, so no upgrade step runs and adds log lines of its own.
        QVariantMap dictionary{{QStringLiteral("version"), 28}, {QString::fromLatin1(c.key), c.value}};
        TLMAccount account;
        account.setEntries({});
        account.initWithDictionary(dictionary);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(account.name(), defaults.name());
        EXPECT_TRUE(account.authenticated());
        EXPECT_EQ(account.cachedBalance(), 0.0);
        EXPECT_EQ(account.descriptionsStyle(), defaults.descriptionsStyle());
        EXPECT_EQ(account.textImportDataLayout(), defaults.textImportDataLayout());
        EXPECT_EQ(account.QIFImportEncoding(), defaults.QIFImportEncoding());
        EXPECT_EQ(account.modifiedDate(), defaults.modifiedDate());
        EXPECT_TRUE(account.types().isEmpty());
        EXPECT_TRUE(account.smartFolders().isEmpty());
    }

    TestLogCapture log;
    QVariantMap wrongCurrency{{QStringLiteral("currency"), QStringLiteral("EUR")}};
    TLMAccount account;
    account.initWithDictionary(wrongCurrency);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Currency is in the wrong format in -[TLMAccount initWithDictionary:]")));
    // Without a document the fallback is a currency with the code USD; with one, as the next test
    // shows, it is a currency object from the document's list.
    EXPECT_EQ(account.currency()->code(), QStringLiteral("USD"));
}

TEST(AccountDictionary, AnUnknownCurrencyJoinsTheDocumentsList)
{
    TestAccountsDocument document;
    auto dollar = std::make_shared<TLMCurrency>();
    document.currencies().append(dollar);
    // A bare pointer without ownership: the document has to outlive the dictionaries and the
    // accounts read from them.
    const QVariant documentValue = QVariant::fromValue(static_cast<void *>(&document));

    QVariantMap euro{
        {QStringLiteral("version"), 28},
        {QStringLiteral("accountsController"), documentValue},
        {QStringLiteral("currency"), QVariantMap{{QStringLiteral("code"), QStringLiteral("EUR")}}}};
    TLMAccount account;
    account.initWithDictionary(euro);
    EXPECT_EQ(account.accountsController(), &document);
    EXPECT_EQ(account.currency()->code(), QStringLiteral("EUR"));
    ASSERT_EQ(document.currencies().size(), 2);
    // The account shares the very object appended to the list, so the document and the account
    // cannot drift apart.
    EXPECT_EQ(document.currencies().value(1), account.currency());

    // Starts after the first account was read, so the single line expected below belongs to the
    // malformed currency.
    TestLogCapture log;
    QVariantMap wrong{{QStringLiteral("version"), 28},
                      {QStringLiteral("accountsController"), documentValue},
                      {QStringLiteral("currency"), 5}};
    TLMAccount other;
    other.initWithDictionary(wrong);
    EXPECT_EQ(other.currency(), dollar);
    EXPECT_EQ(log.lines().size(), 1);
}

} // namespace
