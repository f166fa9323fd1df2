// File ▸ Print of the register into PDF files, read back with their words' places.
#include "RegisterPrintFixture.h"

#include "foundation/dates/TLMSharedDateFormatters.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

// Prints an account's register to PDF and checks the result through the words and boxes read back
// from the file. Each test opens a document with numbered entries, then either calls printToPdf or
// works inside a withPrintPanel callback, where the panel can be inspected before it saves or
// cancels. The checks cover page geometry, row order across pages, a failed write, the state while
// the panel is up, and the all-accounts list. Distances are in PDF points, measured from the top
// left of the page.
class RegisterPrintTest : public RegisterPrintFixture
{
};

// Trims the ends and turns each run of whitespace into one space, so expected and extracted text
// compare equal whatever the gaps between words.
QString normalized(const QString &text)
{
    return text.simplified();
}

} // namespace

TEST_F(RegisterPrintTest, LetterPageHasItsBandsAtTheMarginsAndTheRowsInTheirColumns)
{
    openWithEntries(45);
    const TestPdfText pdf = printToPdf(pdfPath("register.pdf"));
    ASSERT_GE(pdf.pageCount(), 2);
    // 612 by 792 points is US Letter, 8.5 by 11 inches at 72 points to the inch; the positions
    // below are worked out from these two numbers.
    EXPECT_EQ(pdf.pageSizes.value(0), QSizeF(612, 792));

    // The title band's top: no word stands above the top margin, and the titles start right below it.
    double top = 1e9;
    // Takes the smallest top edge on the page. The start value of 1e9 makes a page without words
    // fail the upper bound below.
    for (const TestPdfWord &word : pdf.wordsOnPage(1))
        top = std::min(top, word.box.top());
    EXPECT_GE(top, 54 - 0.5);
    EXPECT_LE(top, 54 + 8);

    // The footer: its line of text stands in the 20-point band on the bottom margin, centred
    // between the margins, and reads name, total, balance, date and page.
    const QList<TestPdfWord> pageWords = pdf.find(QStringLiteral("Page"));
    // One footer word per page, so first() and last() below can stand for the first and the last
    // page.
    ASSERT_EQ(pageWords.size(), pdf.pageCount());
    const QString expected = QStringLiteral("Checking • Total: %1 • Balance: %2 • %3 • Page 1")
                                 .arg(money(window->FilteredBalance()), money(checking->cachedBalance()),
                                      TLMSharedShortDateFormatter()->stringFromDate(QVCurrentDate()));
    EXPECT_EQ(normalized(pdf.lineText(pageWords.first())), normalized(expected));
    const QRectF footer = pdf.lineBox(pageWords.first());
    // The band runs from 792 - 54 - 20 = 718 to 792 - 54 = 738, with half a point allowed for
    // rounding; 306 is half the page width.
    EXPECT_GE(footer.top(), 792 - 54 - 20 - 0.5);
    EXPECT_LE(footer.bottom(), 792 - 54 + 0.5);
    EXPECT_NEAR(footer.center().x(), 306, 2);
    EXPECT_EQ(pdf.lineText(pageWords.last()).section(u' ', -1), QString::number(pdf.pageCount()));

    // Each row: its date, payee, amount and balance left to right under their titles, inside the
    // page's margins.
    const auto titleX = [&](const char *title) {
        const QList<TestPdfWord> found = pdf.find(QLatin1String(title));
        return found.isEmpty() ? -1.0 : found.first().box.center().x();
    };
    const double payeeTitle = titleX("To/From");
    const double amountTitle = titleX("Amount");
    const double balanceTitle = titleX("Balance");
    ASSERT_LT(titleX("Date"), payeeTitle);
    ASSERT_LT(payeeTitle, amountTitle);
    ASSERT_LT(amountTitle, balanceTitle);
    for (int n = 1; n <= 45; ++n) {
        // The search stops one short of the end because the predicate reads the following word.
        // Comparing the whole number keeps "Payee 4" from matching "Payee 45", and the footer
        // assertion above guarantees that the list isn't empty.
        const auto payee = std::find_if(pdf.words.begin(), pdf.words.end() - 1, [&](const TestPdfWord &word) {
            const TestPdfWord &next = *(&word + 1);
            return word.text == u"Payee" && next.text == QString::number(n) && next.line == word.line;
        });
        ASSERT_NE(payee, pdf.words.end() - 1) << "Payee " << n;
        QList<TestPdfWord> row;
        // Collects the row by height: words whose centres lie within 2 points of the payee's
        // belong to it, and sorting by x then gives the reading order.
        for (const TestPdfWord &word : pdf.wordsOnPage(payee->page))
            if (std::abs(word.box.center().y() - payee->box.center().y()) < 2)
                row.append(word);
        std::sort(row.begin(), row.end(),
                  [](const TestPdfWord &a, const TestPdfWord &b) { return a.box.x() < b.box.x(); });
        // Guards the access to first(), last() and at(1) below.
        ASSERT_GE(row.size(), 4) << n;
        EXPECT_GE(row.first().box.left(), 54 - 0.5) << n;
        EXPECT_LE(row.last().box.right(), 612 - 54 + 0.5) << n;
        EXPECT_TRUE(row.first().text.contains(u'/')) << "the date first, row " << n;
        EXPECT_EQ(row.at(1).text, QStringLiteral("Payee")) << n;
        EXPECT_LT(row.at(1).box.left(), payeeTitle) << n;
        // Odd entries are positive and even ones negative: 3 gives money(3), 4 gives money(-4).
        // Only the part before the first space is kept, since it is compared with a single word.
        const QString amount = money(n % 2 ? n : -n).section(u' ', 0, 0);
        const auto amountWord =
            std::find_if(row.begin(), row.end(), [&](const TestPdfWord &w) { return w.text == amount; });
        ASSERT_NE(amountWord, row.end()) << qPrintable(amount);
        // The amount's right edge must fall between the centres of the "To/From" and "Balance"
        // titles.
        EXPECT_GT(amountWord->box.right(), payeeTitle) << n;
        EXPECT_LT(amountWord->box.right(), balanceTitle) << n;
    }
    // Nothing the print did reaches the document's settings: its margins stay as they were.
    EXPECT_NE(document->printInfo().value(QVPrintInfo::topMarginKey).toDouble(), 54.0);
}

TEST_F(RegisterPrintTest, TwoHundredRowsPrintOnThePagesThePreviewPromisedEachRowOnce)
{
    openWithEntries(200);
    int promised = 0;
    const QString path = pdfPath("long.pdf");
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // Read before saving, so the count is the one the preview showed and not one taken from
        // the finished file.
        promised = panel->preview()->lastPage();
        saveAsPdf(panel, path);
    });
    const TestPdfText pdf = TestReadPdfText(path);
    ASSERT_TRUE(pdf.error.isEmpty()) << qPrintable(pdf.error);
    EXPECT_GT(promised, 1);
    EXPECT_EQ(pdf.pageCount(), promised);
    QMap<QString, int> seen;
    for (const QString &line : pdf.lines()) {
        // The digits are matched greedily, so "Payee 200" counts for 200 and not for 20.
        static const QRegularExpression payee(QStringLiteral("Payee (\\d+)"));
        for (auto match = payee.globalMatch(line); match.hasNext();)
            ++seen[match.next().captured(1)];
    }
    // A number that was never seen gives 0, so a row lost at a page break fails just as one
    // printed twice does.
    for (int n = 1; n <= 200; ++n)
        EXPECT_EQ(seen.value(QString::number(n)), 1) << "Payee " << n;
}

TEST_F(RegisterPrintTest, APdfInAFolderThatCannotBeWrittenFailsShowsWhyAndStoresNothing)
{
    openWithEntries(3);
    // Makes opening the PDF fail with EACCES for every path, so the test doesn't depend on real
    // folder permissions.
    ZARNPrintOperation::setPdfOpenFailureForTesting([](const QString &) { return EACCES; });
    const QString path = pdfPath("locked/register.pdf");
    withPrintPanel([&](ZARNPrintPanel *panel) {
        // Changes a setting in the panel first, so the last check can tell whether a failed print
        // stored it.
        QTest::mouseClick(control<QAbstractButton>(panel, "entryPrint_VerticalGridLines_Button"),
                          Qt::LeftButton);
        saveAsPdf(panel, path);
    });
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("unableToPrint")});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(TLMPreferences::sharedPreferences()->entryPrintPrintVerticalGridLines());
}

TEST_F(RegisterPrintTest, SavingWaitsWhileThePanelIsUpAndTheMenuCountsItModal)
{
    openWithEntries(3);
    // Both flags start at the opposite of what is expected, so the test also fails if the callback
    // never runs.
    bool heldWhileUp = false;
    bool printOffWhileUp = true;
    withPrintPanel([&](ZARNPrintPanel *panel) {
        heldWhileUp = !document->canSaveOrSync();
        // Holds the menu's own answer: true means Print is enabled, hence the EXPECT_FALSE below.
        printOffWhileUp = window->validateFileMenuItem(TLMAccountsDocumentController::printTag);
        cancel(panel);
    });
    EXPECT_TRUE(heldWhileUp);
    EXPECT_FALSE(printOffWhileUp);
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_TRUE(window->validateFileMenuItem(TLMAccountsDocumentController::printTag));
}

TEST_F(RegisterPrintTest, AllAccountsPrintsItsOwnNameTotalAndBalance)
{
    openWithEntries(4);
    // A null account selects the list of all accounts, which the next assertion confirms before
    // anything is printed.
    window->selectAccount(nullptr, std::monostate());
    ASSERT_EQ(window->currentListController(), window->allAccountsEntries_OutlineViewController());
    const TestPdfText pdf = printToPdf(pdfPath("all.pdf"));
    const QList<TestPdfWord> page = pdf.find(QStringLiteral("Page"));
    ASSERT_EQ(page.size(), 1);
    // This local hides the money() helper used in the first test; the text comes from the document
    // currency's formatter.
    const QString money =
        document->currency()->formatter()->stringForObjectValue(document->allAccountsBalance());
    // Only the start of the footer is compared, which leaves out the date and page number.
    EXPECT_TRUE(normalized(pdf.lineText(page.first()))
                    .startsWith(normalized(QStringLiteral("All Accounts • Total: %1 • Balance: %2")
                                               .arg(document->currency()->formatter()->stringForObjectValue(
                                                        window->FilteredBalance()),
                                                    money))))
        << qPrintable(pdf.lineText(page.first()));
    // More than one hit is accepted, since 1 also stands in the footer as the page number.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(pdf.find(QString::number(n)).size() >= 1, true) << n;
}
