// The preview sheets' completion lists: the preview's payees and categories under the lists'
// headers, a cache that answers the same list for the same text, and a list made again after a
// reset offering what a preview entry was changed to.

#include "ImportPreviewTestDocument.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "interchange/TLMImportPreviewCompletion.h"

namespace {

using ImportPreviewCompletion = ImportPreviewDocument;

// The payee goes in twice, as importRecord's text argument and as the to/from value that the lists
// offer. An empty category leaves the key out.
QVariantMap completionPayment(int32_t date, double amount, const char *payee, const char *category = "")
{
    QVariantMap record = importRecord(date, amount, payee);
    record.insert(TLMImportToFromKey, QString::fromLatin1(payee));
    if (*category)
        record.insert(TLMImportCategoryKey, QString::fromLatin1(category));
    return record;
}

// Builds an expected header line: %1 takes the typed text and %2 the mark for an item that can't
// be chosen. Using the same mark as the lists keeps the comparison exact.
QString header(const char *format, const char *text)
{
    return QString::fromLatin1(format).arg(QString::fromLatin1(text),
                                           QVComboBoxCellAdditions::disabledItemMark);
}

TEST_F(ImportPreviewCompletion, ListsTheCandidatesUnderTheirHeadersAndCachesThem)
{
    checking().setToFromStyle(0);
    auto made = preview(
        {completionPayment(20240201, -6, "Acme", "Auto:Fuel"), completionPayment(20240202, -7, "Bacme")});
    // A modification time a minute after creation marks the entries as changed by the user.
    // Entries left untouched are not counted in the preview's preferred lists.
    for (const auto &entry : made->entries())
        entry->setModifiedDates(entry->createdDate() + 60);
    TLMImportPreviewCompletion completion(*made);
    QList<QVariantMap> lines{{{"toFrom", "Cacme"}, {"category", "Home:Garden"}}};
    // Until an entry is set for editing there is nothing to complete for, so the list is empty,
    // without even a header.
    EXPECT_TRUE(completion.entrySheetList(TLMCompletionDetail::toFrom, QStringLiteral("ac")).isEmpty());
    // The split lines are passed by address, so they must live as long as the completion uses
    // them.
    completion.setEditEntry(made->entries().at(0).get(), &lines);

    const QStringList list = completion.entrySheetList(TLMCompletionDetail::toFrom, QStringLiteral("ac"));
    // Case is ignored: "ac" starts "Acme" and lies inside "Bacme" and "Cacme". The last comes from
    // the split line being edited, not from an entry.
    EXPECT_EQ(list, QStringList({header("Items starting with \"%1\"%2", "ac"), "Acme",
                                 header("Items containing \"%1\"%2", "ac"), "Bacme", "Cacme"}));
    EXPECT_EQ(completion.entrySheetList(TLMCompletionDetail::toFrom, QStringLiteral("ac")), list);
    EXPECT_EQ(completion.cache(TLMCompletionDetail::toFrom).lastText, QStringLiteral("ac"));
    // Text that matches nothing still gives one line, the header saying so, rather than an empty
    // list.
    EXPECT_EQ(completion.entrySheetList(TLMCompletionDetail::toFrom, QStringLiteral("zz")),
              QStringList{header("No items matching \"%1\"%2", "zz")});

    // The imported category and a split line's new one are offered with their parents.
    const QStringList categories =
        completion.entrySheetList(TLMCompletionDetail::category, QStringLiteral("Home::"));
    EXPECT_TRUE(categories.contains("Home:Garden"));
    EXPECT_TRUE(categories.contains("Home"));
    EXPECT_TRUE(completion.entrySheetList(TLMCompletionDetail::category, QString()).contains("Auto:Fuel"));
}

TEST_F(ImportPreviewCompletion, AChangedEntryIsOfferedAfterAReset)
{
    checking().setToFromStyle(0);
    auto made = preview({completionPayment(20240201, -6, "Acme")});
    const auto &entry = made->entries().at(0);
    entry->setModifiedDates(entry->createdDate() + 60);
    TLMImportPreviewCompletion completion(*made);
    QList<QVariantMap> lines;
    completion.setEditEntry(entry.get(), &lines);
    // This first request matters: it makes the list for the empty text before the payee changes.
    // The later request uses the same text, so without the reset it could be answered from the
    // cache, without "Bakery".
    EXPECT_FALSE(completion.entrySheetList(TLMCompletionDetail::toFrom, QString()).contains("Bakery"));
    entry->setToFrom(QStringLiteral("Bakery"));
    completion.reset(TLMCompletionDetail::toFrom);
    EXPECT_TRUE(completion.entrySheetList(TLMCompletionDetail::toFrom, QString()).contains("Bakery"));
}

} // namespace
