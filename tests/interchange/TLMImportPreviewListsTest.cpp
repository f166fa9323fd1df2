// The lists the preview offers while entries are changed: the preferred to/from lists by the
// account's style, with preview entries the user changed counted after the account's, and the next
// check number with the preview's checks counted before they are committed.

#include "ImportPreviewTestDocument.h"

namespace {

using ImportPreviewLists = ImportPreviewDocument;

// A check number of 0 means no check: the number key is left out rather than stored as zero.
QVariantMap listPayment(int32_t date, double amount, const char *payee, int32_t checkNumber = 0)
{
    QVariantMap record = importRecord(date, amount, payee);
    record.insert(TLMImportToFromKey, QString::fromLatin1(payee));
    if (checkNumber > 0)
        record.insert(TLMImportNumberKey, checkNumber);
    return record;
}

TEST_F(ImportPreviewLists, PreferredListsCountOnlyTheChangedPreviewEntries)
{
    struct Case
    {
        const char *name;
        int32_t style;
        int32_t someCount;
        // No value means that the preview gives no list at all, which differs from an empty list.
        // The unknown style expects this.
        std::optional<QStringList> tos;
    };
    // "Shop" comes from the account and "Acme" from the changed preview entry. "Untouched" sits in
    // the preview too, but appears in no row because its entry was not modified.
    const Case cases[] = {
        {"All", 0, 0, QStringList{"Acme", "Shop"}},
        // The changed preview entry is the newest; one contributing entry ends the list.
        {"Some", 1, 1, QStringList{"Acme"}},
        {"Specific", 2, 0, QStringList{"Zed"}},
        {"Unknown style", 7, 0, std::nullopt},
    };
    importAll({listPayment(20240101, -5, "Shop")});
    checking().setPreferredTos({"Zed"});
    auto made = preview({listPayment(20240201, -6, "Acme"), listPayment(20240202, -7, "Untouched")});
    // Changed a minute after it was made.
    made->entries().at(0)->setModifiedDates(made->entries().at(0)->createdDate() + 60);
    ASSERT_EQ(made->modifiedEntries().size(), 1);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        checking().setToFromStyle(row.style);
        checking().setToFromSomeSelectionCount(row.someCount);
        // The rows share one account, so the list cached under the previous row's style has to be
        // dropped before the next is asked for.
        checking().invalidateCachedPreferredTos();
        EXPECT_EQ(made->preferredTos(), row.tos);
    }
}

// The lists are asked for once before the change, so a preview that kept its first answer would
// fail here. Both the preferred lists and the full lists must then offer the new payee and
// description.
TEST_F(ImportPreviewLists, AnEntryChangedInThePreviewIsOfferedByTheNextList)
{
    checking().setToFromStyle(0);
    checking().setDescriptionsStyle(0);
    auto made = preview({listPayment(20240201, -6, "Acme")});
    EXPECT_FALSE(made->preferredTos()->contains("Bakery"));
    const auto &entry = made->entries().at(0);
    entry->setToFrom(QStringLiteral("Bakery"));
    entry->setDescription(QStringLiteral("Bread"));
    // Setting the payee and description is followed by a later modification time, which is what
    // makes the entry count as changed.
    entry->setModifiedDates(entry->createdDate() + 60);
    EXPECT_TRUE(made->preferredTos()->contains("Bakery"));
    EXPECT_TRUE(made->preferredDebitDescriptions()->contains("Bread"));
    EXPECT_TRUE(made->toFroms_All().contains("Bakery"));
    EXPECT_TRUE(made->descriptions_All().contains("Bread"));
}

TEST_F(ImportPreviewLists, NextCheckNumberOfThePreviewsChecks)
{
    struct Case
    {
        const char *name;
        int32_t starting;
        int32_t last;
        QList<int32_t> checks;
        int32_t next;
    };
    // With last number 100 and checks 100, 101 and 103, the search finds 102 free. With last
    // number 200 and checks 100 and 101 the answer is 102, one above the highest check and not
    // 201.
    const Case cases[] = {
        {"Starting number above the last", 100, 0, {}, 100},
        {"First gap after the last", 1, 100, {100, 101, 103}, 102},
        {"No gap", 1, 100, {100, 101, 102}, 103},
        {"Last above every check", 1, 200, {100, 101}, 102},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        checking().setStartingCheckNumber(row.starting);
        QVariantList records;
        int32_t day = 20240101;
        // Each check gets a day of its own, so date order and number order agree.
        for (const int32_t number : row.checks)
            records.append(listPayment(day++, -1, "Payee", number));
        auto made = preview(records);
        made->setLastCheckNumber(row.last);
        EXPECT_EQ(made->nextAvailableCheckNumber(), row.next);
    }
}

TEST_F(ImportPreviewLists, APreviewCheckCountsBeforeItIsCommitted)
{
    importAll({listPayment(20240101, -1, "Payee", 100), listPayment(20240102, -1, "Payee", 101),
               listPayment(20240103, -1, "Payee", 103)});
    checking().setStartingCheckNumber(1);
    auto made = preview({listPayment(20240104, -1, "Payee", 102)});
    // From 100 the account alone has a gap at 102. The preview's check fills it, so the next free
    // number is 104, although the highest is still the account's 103.
    made->setLastCheckNumber(100);
    EXPECT_EQ(made->highestCheckNumber(), 103);
    EXPECT_EQ(made->nextAvailableCheckNumber(), 104);
}

} // namespace
