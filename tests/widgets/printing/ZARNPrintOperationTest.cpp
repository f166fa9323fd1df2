// The print operation: pages mapped onto the paper inside the margins with y up, written into PDF
// files a point to a point, through named printers, and failures answered as failures.
#include "widgets/printing/ZARNPrintOperation.h"
#include "platform/QVPrintInfo.h"
#include "support/TestPdfText.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Pages of one text each, "Top n" at the page's top left and "Bottom n" at its bottom left, and
// "Sheet" at the paper's lower left corner (y up) over every page.
class WordsView : public ZARNPrintableView
{
public:
    explicit WordsView(int pages) : pages(pages) {}
    bool knowsPageRange(int &first, int &last) override
    {
        ++paginations;
        first = 1;
        last = pages;
        return true;
    }
    // Pages are stacked with y up, so page 1 is the highest. With two pages, page 1 covers y 500
    // to 1000 and page 2 covers 0 to 500.
    QRectF rectForPage(int page) override { return {0, double(pages - page) * 500, 400, 500}; }
    void drawRect(QPainter &painter, const QRectF &rect) override
    {
        // The page number comes from the running operation rather than from rect, so this view can
        // only be drawn while an operation is current.
        const int page = ZARNPrintOperation::currentOperation()->currentPage();
        drawnPages.append(page);
        ZARNTextStyle style;
        style.font = QApplication::font();
        style.font.setPointSizeF(10);
        // With y up, the top band is the last 20 points of the rectangle. For page 1 of 2 it runs
        // from y 980 to 1000.
        ZARNDrawAttributedStringTransformed(painter, QStringLiteral("Top%1").arg(page), style,
                                            QRectF(rect.x(), rect.y() + rect.height() - 20, 200, 20));
        ZARNDrawAttributedStringTransformed(painter, QStringLiteral("Bottom%1").arg(page), style,
                                            QRectF(rect.x(), rect.y(), 200, 20));
    }
    void drawPageBorderWithSize(QPainter &painter, const QSizeF &) override
    {
        ZARNTextStyle style;
        style.font = QApplication::font();
        style.font.setPointSizeF(10);
        // The box is placed in paper coordinates, not page coordinates, so the word must land at
        // the sheet's corner whatever the margins are.
        ZARNDrawAttributedStringTransformed(painter, QStringLiteral("Sheet"), style, QRectF(0, 0, 100, 20));
    }
    int pages;
    int paginations = 0;
    QList<int> drawnPages;
};

// Sizes are in points. The margins leave 612 - 72 = 540 by 792 - 144 = 648, so a page of 400 by
// 500 fits inside them at full size.
QVariantMap settings(const QString &pdf)
{
    return {{QVPrintInfo::paperWidthKey, 612.0}, {QVPrintInfo::paperHeightKey, 792.0},
            {QVPrintInfo::leftMarginKey, 36.0},  {QVPrintInfo::rightMarginKey, 36.0},
            {QVPrintInfo::topMarginKey, 72.0},   {QVPrintInfo::bottomMarginKey, 72.0},
            {QVPrintInfo::pdfFileKey, pdf}};
}

class PrintOperationTest : public ::testing::Test
{
protected:
    // Both hooks are static and would outlast the test that set them, so they are emptied after
    // each test, even one that stopped at a failed ASSERT.
    void TearDown() override
    {
        ZARNPrintOperation::setAvailablePrintersForTesting({});
        ZARNPrintOperation::setPdfOpenFailureForTesting({});
    }
    QTemporaryDir folder;
};

} // namespace

TEST_F(PrintOperationTest, PagesLandInsideTheMarginsYUpPointForPoint)
{
    WordsView view(2);
    const QString pdf = folder.filePath(QStringLiteral("words.pdf"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, settings(pdf));
    operation->setShowsPrintPanel(false);
    ASSERT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    EXPECT_EQ(view.drawnPages, (QList<int>{1, 2}));
    // The operation is current only during its run. drawRect relies on it being set, and nothing
    // may remain set afterwards.
    EXPECT_EQ(ZARNPrintOperation::currentOperation(), nullptr);

    const TestPdfText text = TestReadPdfText(pdf);
    ASSERT_TRUE(text.error.isEmpty()) << qPrintable(text.error);
    ASSERT_EQ(text.pageCount(), 2);
    EXPECT_EQ(text.pageSizes.first(), QSizeF(612, 792));
    for (int page = 1; page <= 2; ++page) {
        const QList<TestPdfWord> top = text.find(QStringLiteral("Top%1").arg(page));
        const QList<TestPdfWord> bottom = text.find(QStringLiteral("Bottom%1").arg(page));
        ASSERT_EQ(top.size(), 1);
        ASSERT_EQ(bottom.size(), 1);
        EXPECT_EQ(top.first().page, page);
        EXPECT_NEAR(top.first().box.left(), 36, 1.5);
        // Boxes read back from the PDF are measured downwards from the top of the paper, so the
        // top margin of 72 is the expected value itself. The tolerance of 4 leaves room between
        // the edge of the text band and the word's box.
        EXPECT_NEAR(top.first().box.top(), 72, 4);
        // The page is 500 points high: its bottom band ends 500 points below the top margin.
        EXPECT_LE(bottom.first().box.bottom(), 72 + 500 + 0.5);
        // The band is 20 points high, so it starts 480 points below the margin. The word must lie
        // between 552 and 572, which would not hold if the page were scaled or flipped.
        EXPECT_GE(bottom.first().box.top(), 72 + 480 - 0.5);
    }
    const QList<TestPdfWord> sheet = text.find(QStringLiteral("Sheet"));
    ASSERT_EQ(sheet.size(), 2);
    // The border text ignores the margins: its left edge is at 0, not 36, and its 20-point box
    // fills the lowest strip of the paper, 772 to 792 from the top.
    EXPECT_NEAR(sheet.first().box.left(), 0, 1.5);
    EXPECT_GE(sheet.first().box.top(), 792 - 20 - 0.5);
}

TEST_F(PrintOperationTest, ARangePrintsItsPagesAlone)
{
    WordsView view(5);
    const QString pdf = folder.filePath(QStringLiteral("range.pdf"));
    QVariantMap info = settings(pdf);
    info.insert(QVPrintInfo::printAllPagesKey, false);
    info.insert(QVPrintInfo::firstPageKey, 2);
    info.insert(QVPrintInfo::lastPageKey, 3);
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
    operation->setShowsPrintPanel(false);
    ASSERT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    // The pages keep their numbers from the whole document. A range of 2 to 3 is drawn as 2 and 3,
    // not counted again from 1, while the file holds just two sheets.
    EXPECT_EQ(view.drawnPages, (QList<int>{2, 3}));
    EXPECT_EQ(TestReadPdfText(pdf).pageCount(), 2);
}

TEST_F(PrintOperationTest, NamedPrintersWriteTheirOwnFilesAndAMissingOneFails)
{
    const QString office = folder.filePath(QStringLiteral("office.pdf"));
    // The hook captures the path by reference, so it may be called only while this test body runs.
    ZARNPrintOperation::setAvailablePrintersForTesting([&] {
        return QList<ZARNPrinterChoice>{{QStringLiteral("Office"), true, office}};
    });
    WordsView view(1);
    QVariantMap info = settings(QString());
    info.insert(QVPrintInfo::printerNameKey, QStringLiteral("Office"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
    operation->setShowsPrintPanel(false);
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    // The path of office.pdf is given only in the printer's entry, so a page found there shows
    // that the printer was looked up by its name.
    EXPECT_EQ(TestReadPdfText(office).pageCount(), 1);

    // The same operation runs a second time under a name that matches no entry. Exactly one error
    // afterwards also shows that the successful first run left none behind.
    operation->setPrintInfoValue(QVPrintInfo::printerNameKey, QStringLiteral("Gone"));
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::failed);
    EXPECT_EQ(operation->errors().size(), 1);
}

TEST_F(PrintOperationTest, APdfThatCannotBeWrittenFailsWithItsReason)
{
    // The hook answers every path with the errno value for denied permission. The failure is thus
    // the same for a user whom file permissions would not stop.
    ZARNPrintOperation::setPdfOpenFailureForTesting([](const QString &) { return EACCES; });
    WordsView view(1);
    const QString pdf = folder.filePath(QStringLiteral("locked.pdf"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, settings(pdf));
    operation->setShowsPrintPanel(false);
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::failed);
    ASSERT_EQ(operation->errors().size(), 1);
    EXPECT_TRUE(operation->errors().first().contains(pdf));
    // Opening the file has to fail before the first page is drawn, and it must leave no empty file
    // behind.
    EXPECT_TRUE(view.drawnPages.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintOperationTest, ThePanelHidesWhatItIsNotOfferedAndCancelKeepsTheSettings)
{
    WordsView view(3);
    const auto operation =
        ZARNPrintOperation::printOperationWithView(&view, settings(QStringLiteral("/x.pdf")));
    ZARNPrintPanel panel(operation.get());
    panel.setOptions(ZARNPrintPanel::showsPageRange);
    QList<bool> shown;
    // runOperation blocks while the panel is open, so the checks are queued beforehand and run
    // from the panel's own event loop. They have to run there, because isVisible is false for
    // children of a panel that is not shown.
    QTimer::singleShot(0, &panel, [&] {
        for (const char *name :
             {"printPanel_Copies_Field", "printPanel_FromPage_Field", "printPanel_Scale_Field",
              "printPanel_Orientation_PopUp", "printPanel_PageSetup_Button", "printPanel_Preview"})
            shown << panel.findChild<QWidget *>(QLatin1String(name))->isVisible();
        panel.findChild<QSpinBox *>(QStringLiteral("printPanel_FromPage_Field"))->setValue(2);
        panel.findChild<QAbstractButton *>(QStringLiteral("printPanel_Cancel_Button"))->click();
    });
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::cancelled);
    // The answers follow the order of the names above. Of the fields, only the page range was
    // offered; the preview is visible without an option being set for it here.
    EXPECT_EQ(shown, (QList<bool>{false, true, false, false, false, true}));
    // settings() never inserts this key, so it could only be present if the 2 typed into the panel
    // had been written back in spite of Cancel.
    EXPECT_FALSE(operation->printInfo().contains(QVPrintInfo::firstPageKey));
}

TEST(TransformedTextDrawing, DrawsOnlyTheLinesThatFitFromTheTop)
{
    QImage image(200, 100, QImage::Format_RGB32);
    // 72 dots per inch come to about 2835 per metre, which makes one point one pixel. The 10-point
    // font and the box can then be compared directly with image rows.
    image.setDotsPerMeterX(qRound(72 / 0.0254));
    image.setDotsPerMeterY(qRound(72 / 0.0254));
    image.fill(Qt::white);
    ZARNTextStyle style;
    style.font = QApplication::font();
    style.font.setPointSizeF(10);
    {
        // The inner scope ends the painter before the pixels of the image are read.
        QPainter painter(&image);
        // y up: the box (10, 40, 180, 25) spans rows 35 to 60 of the image.
        painter.translate(0, 100);
        // After both steps a height y lands on row 100 - y, so the box's edges at 40 and 65 become
        // rows 60 and 35.
        painter.scale(1, -1);
        ZARNDrawAttributedStringTransformed(painter, QStringLiteral("first line\nsecond line\nthird line"),
                                            style, QRectF(10, 40, 180, 25));
    }
    int inkTop = 100;
    int inkBottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 128) {
                // Only pixels in the darker half count as ink, so faint smoothed edges do not
                // widen the measured range.
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkTop, 35);
    EXPECT_LE(inkBottom, 60);
    // One 10-point line fits in 25 points, two do not: the ink is one line high.
    EXPECT_LT(inkBottom - inkTop, 14);
}
