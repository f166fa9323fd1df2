// Checks printed to PDF on the shipped three-per-page template: which checks each page holds, and
// every printed word inside the box of its element, moved exactly by the alignment offsets.

#include "CheckPrintFixture.h"

#include "model/checks/TLMAmountInWords.h"

namespace {

constexpr double tolerance = 1.0;

// The words of `page` that begin a text, found by their first word.
QList<TestPdfWord> wordsNamed(const TestPdfText &text, int page, const QString &word)
{
    QList<TestPdfWord> found;
    for (const TestPdfWord &candidate : text.wordsOnPage(page))
        if (candidate.text == word)
            found.append(candidate);
    return found;
}

bool inside(const QRectF &box, const QRectF &element)
{
    return box.left() >= element.left() - tolerance && box.right() <= element.right() + tolerance &&
           box.top() >= element.top() - tolerance && box.bottom() <= element.bottom() + tolerance;
}

class CheckPrintingPdf : public CheckPrintFixture
{
protected:
    // Each check's payee, amount, first word of the amount in words and check number, checked
    // against the boxes of the check in position `position` of page `page`.
    void expectCheckInPosition(const TestPdfText &text, int page, int position, int check,
                               const QPointF &offset = {})
    {
        SCOPED_TRACE(QStringLiteral("check %1 on page %2").arg(check + 1).arg(page).toStdString());
        const TLMCheckDictionary &t = threePerPage();
        const QPointF corner(0, 540 - position * 252.0);
        const auto expectIn = [&](const QString &kind, const QString &word, bool atLeftEdge) {
            const QRectF box = boxOnPage(*elementOfKind(t, kind), corner).translated(offset);
            // The payee also stands on the address lines: the word is looked for in its own box.
            QList<TestPdfWord> found;
            for (const TestPdfWord &candidate : wordsNamed(text, page, word))
                if (inside(candidate.box, box))
                    found.append(candidate);
            ASSERT_EQ(found.size(), 1) << kind.toStdString() << " " << word.toStdString();
            if (atLeftEdge)
                EXPECT_NEAR(found[0].box.left(), box.left(), tolerance) << kind.toStdString();
        };
        const double amount = 100.0 * (check + 1) + (check + 1) / 100.0;
        expectIn("To", QStringLiteral("Payee%1").arg(check + 1), true);
        expectIn("Amount", QString::number(amount, 'f', 2), false);
        expectIn("Check Number", QString::number(1001 + check), false);
        expectIn("Expanded Amount", TLMAmountInWords(amount).section(u' ', 0, 0), true);
        const QString cents = TLMAmountInWords(amount).section(u' ', -1);
        ASSERT_EQ(wordsNamed(text, page, cents).size(), 1) << cents.toStdString();
        EXPECT_TRUE(inside(wordsNamed(text, page, cents)[0].box,
                           boxOnPage(*elementOfKind(t, "Expanded Amount"), corner).translated(offset)));
    }
};

TEST_F(CheckPrintingPdf, SevenChecksFillTwoPagesAndTheTopOfAThird)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&threePerPage());
    view.setCheckEntries(checks(7));
    const TestPdfText text = print(view, "seven.pdf");
    ASSERT_TRUE(text.error.isEmpty()) << text.error.toStdString();
    ASSERT_EQ(text.pageCount(), 3);
    const int pageOf[] = {1, 1, 1, 2, 2, 2, 3};
    for (int check = 0; check < 7; ++check)
        expectCheckInPosition(text, pageOf[check], check % 3, check);
}

TEST_F(CheckPrintingPdf, TheAdjustmentsMoveEveryWordByExactlyThatMuch)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&threePerPage());
    view.setCheckEntries(checks(2));
    const TestPdfText plain = print(view, "plain.pdf");
    view.setHorizontalAdjustment(3);
    view.setVerticalAdjustment(-2);
    const TestPdfText moved = print(view, "moved.pdf");
    ASSERT_EQ(plain.words.size(), moved.words.size());
    ASSERT_FALSE(plain.words.isEmpty());
    for (qsizetype i = 0; i < plain.words.size(); ++i) {
        SCOPED_TRACE(plain.words[i].text.toStdString());
        EXPECT_EQ(moved.words[i].text, plain.words[i].text);
        EXPECT_NEAR(moved.words[i].box.left() - plain.words[i].box.left(), 3, 0.05);
        EXPECT_NEAR(moved.words[i].box.top() - plain.words[i].box.top(), 2, 0.05);
    }
    expectCheckInPosition(moved, 1, 1, 1, QPointF(3, 2));
}

TEST_F(CheckPrintingPdf, APartlyUsedUprightFirstSheetTakesTheFirstPositions)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&threePerPage());
    view.setCheckEntries(checks(7));
    view.setPrintPartialFirstPage(true);
    view.setNumberOfChecksOnPartialFirstPage(2);
    view.setPartialFirstPageOrientation(2);
    const TestPdfText text = print(view, "partial.pdf");
    ASSERT_EQ(text.pageCount(), 3);
    const struct
    {
        int check, page, position;
    } placed[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 0}, {3, 2, 1}, {4, 2, 2}, {5, 3, 0}, {6, 3, 1}};
    for (const auto &p : placed)
        expectCheckInPosition(text, p.page, p.position, p.check);
}

TEST_F(CheckPrintingPdf, TestModeDrawsOnePageOfSampleChecks)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&threePerPage());
    view.setCheckEntries(checks(7));
    view.setTestMode(true);
    const TestPdfText text = print(view, "test.pdf");
    ASSERT_EQ(text.pageCount(), 1);
    EXPECT_EQ(wordsNamed(text, 1, "99999").size(), 3);
    EXPECT_EQ(wordsNamed(text, 1, "12,345.67").size(), 3);
    EXPECT_TRUE(wordsNamed(text, 1, "Payee1").isEmpty());
    // The sample address stands on its own line under the sample payee.
    EXPECT_EQ(text.lines().count("Some City, Some State 45678"), 3) << text.lines().join(" | ").toStdString();
}

} // namespace
