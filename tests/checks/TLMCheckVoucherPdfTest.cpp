// A voucher check of the shipped template printed to PDF for an entry of a real account: the bank
// name, the payee over the lines of the check address, and the split-line table without its zero
// lines, categories named from the document.

#include "CheckPrintFixture.h"

#include "model/accounts/TLMAccount.h"
#include "model/checks/TLMCheckAddress.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "support/TestAccountsDocument.h"

namespace {

class CheckVoucherPdf : public CheckPrintFixture
{
protected:
    TestAccountsDocument document;
    TLMAccount account;

    std::shared_ptr<TLMAccountEntry> entryWithAddress(const QVUIID &address)
    {
        account.setName("First Harbor Bank");
        account.setAccountsController(&document);
        auto groceries = std::make_shared<TLMAccountEntryCategory>();
        groceries->setName("Groceries");
        groceries->setIdee(QVUIIDMake(5, 1));
        document.categories() = {groceries};
        auto home = std::make_shared<TLMCheckAddress>();
        home->setIdee(QVUIIDMake(6, 1));
        home->setAddress("12 Elm Street\nSpringfield, Ohio  45501");
        document.checkAddresses() = {home};

        auto entry = TLMAccountEntry::make();
        entry->setAccount(&account);
        entry->setIdee(QVUIIDMake(1, 1));
        entry->setToFrom("Ann Lee");
        entry->setDate(20260315);
        entry->setCheckAddress(address);
        entry->addSplitLineItemWithCategory(QVUIIDMake(5, 1), "Weekly shop", QString(), -40.5);
        entry->addSplitLineItemWithCategory(QVUIIDMake(5, 1), "Nothing owed", QString(), 0);
        entry->addSplitLineItemWithCategory(QVUIIDMake(9, 9), "Unknown category", QString(), -9.5);
        entry->setAmount(-50);
        return entry;
    }

    TestPdfText printVoucher(const std::shared_ptr<TLMAccountEntry> &entry, const char *name)
    {
        TLMCheckPrintingView view;
        view.setCheckTemplate(&voucher());
        view.setCheckEntries({TLMCheckChooserEntry::chooserEntryWithEntry(*entry)});
        return print(view, name);
    }
};

TEST_F(CheckVoucherPdf, PrintsTheAddressUnderThePayeeAndTheSplitLines)
{
    const auto entry = entryWithAddress(QVUIIDMake(6, 1));
    const TestPdfText text = printVoucher(entry, "voucher.pdf");
    ASSERT_EQ(text.pageCount(), 1) << text.error.toStdString();
    const QStringList lines = text.lines();
    const qsizetype payee = lines.indexOf("Ann Lee", 0);
    ASSERT_GE(lines.count("Ann Lee"), 2) << lines.join(" | ").toStdString();
    EXPECT_TRUE(lines.contains("12 Elm Street")) << lines.join(" | ").toStdString();
    // The address's second line follows its first (the text keeps "fi" as one letter).
    ASSERT_GE(lines.indexOf("12 Elm Street"), 0);
    EXPECT_TRUE(lines.value(lines.indexOf("12 Elm Street") + 1).endsWith("Ohio 45501"));
    EXPECT_GE(payee, 0);
    EXPECT_TRUE(lines.contains("First Harbor Bank"));
    EXPECT_TRUE(lines.contains("Fifty & 00/100"));
    // Each split line is a row: category, description and amount at one height, left to right.
    const auto word = [&](const QString &wanted) {
        for (const TestPdfWord &w : text.words)
            if (w.text == wanted)
                return w.box;
        ADD_FAILURE() << wanted.toStdString();
        return QRectF();
    };
    const QRectF groceries = word("Groceries"), weekly = word("Weekly"), first = word("40.50");
    const QRectF unknown = word("Unknown"), second = word("9.50");
    EXPECT_NEAR(weekly.top(), groceries.top(), 1);
    EXPECT_NEAR(first.top(), groceries.top(), 1);
    EXPECT_LT(groceries.right(), weekly.left());
    EXPECT_LT(weekly.right(), first.left());
    EXPECT_NEAR(second.top(), unknown.top(), 1);
    EXPECT_GT(unknown.top(), groceries.top()) << "the second row is below the first";
    // A category the document does not know leaves its cell empty: the description starts the row.
    EXPECT_NEAR(unknown.left(), weekly.left(), 1);
    EXPECT_NEAR(first.right(), second.right(), 1) << "amounts are right-aligned";
    EXPECT_FALSE(lines.join(' ').contains("Nothing owed"));
}

TEST_F(CheckVoucherPdf, WithoutAKnownAddressOnlyTheOptionalKindPrintsThePayee)
{
    const auto entry = entryWithAddress(QVUIIDMake(6, 99));
    const TestPdfText text = printVoucher(entry, "unknown.pdf");
    const QStringList lines = text.lines();
    EXPECT_FALSE(lines.contains("12 Elm Street"));
    // The voucher's "To Address" draws nothing; its two "To" elements print the payee.
    EXPECT_EQ(lines.count("Ann Lee"), 2) << lines.join(" | ").toStdString();
}

} // namespace
