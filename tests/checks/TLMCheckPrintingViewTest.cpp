// The check printing view's arithmetic: pages and the checks each holds, the turned first sheet,
// text sizes, protected amounts, the fill line after the amount in words and split-line tables.

#include "CheckPrintFixture.h"

#include "checks/TLMCheckElementLayout.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"

#include <QImage>
#include <QPainter>

namespace {

// Checks the printing view and the free layout functions beside it, partly by the numbers they
// return and partly by the pixels they leave on an image. Templates and elements are built as
// dictionaries from variant maps, then handed to a view that is asked for pages and transforms or
// told to draw. The full-page drawings flip the painter so that y grows upward as on paper, while
// the image is read with y downward, so a template height y is found near row 792 - y. Expected
// text widths are measured with the font in use rather than written down as fixed numbers.
TLMCheckDictionaryRef dictionary(const QVariantMap &values)
{
    return TLMCheckDictionary::fromVariantMap(values);
}

class CheckPrintingView : public CheckPrintFixture
{
};

TEST_F(CheckPrintingView, PaginatesFullAndPartlyUsedSheets)
{
    const struct
    {
        const char *name;
        int entries;
        bool partial;
        int onPartial;
        int pages;
        // Each pair is the index of the page's first entry and the number of entries on it. With
        // seven entries and two on the partial sheet, page 1 takes entries 0 and 1, page 2 takes 2
        // to 4 and page 3 takes 5 and 6.
        QList<std::pair<int, int>> checksOfPages;
    } cases[] = {
        {"no entries", 0, false, 0, 0, {}},
        {"seven entries", 7, false, 0, 3, {{0, 3}, {3, 3}, {6, 1}}},
        {"two on a partial sheet", 7, true, 2, 3, {{0, 2}, {2, 3}, {5, 2}}},
        {"all on a partial sheet", 7, true, 7, 1, {{0, 7}}},
        {"a partial sheet of none is a full one", 7, true, 0, 3, {{0, 3}, {3, 3}, {6, 1}}},
        {"a partial sheet below none is a full one", 4, true, -2, 2, {{0, 3}, {3, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMCheckPrintingView view;
        view.setCheckTemplate(&threePerPage());
        view.setCheckEntries(checks(c.entries));
        view.setPrintPartialFirstPage(c.partial);
        view.setNumberOfChecksOnPartialFirstPage(c.onPartial);
        // Neither -1 is an expected result, so both values must have been written by the call.
        // Without entries the call still succeeds, with a last page of 0 that lies before the
        // first.
        int first = -1, last = -1;
        ASSERT_TRUE(view.knowsPageRange(first, last));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, c.pages);
        EXPECT_EQ(view.frameSize(), QSizeF(612, 792 * c.pages));
        // The pages are stacked in one tall frame with y up, page 1 on top. With three pages, page
        // 1 starts at y = 792 * 2 = 1584 and page 3 at 0.
        for (int page = 1; page <= c.pages; ++page) {
            EXPECT_EQ(view.checksOfPage(page), c.checksOfPages.at(page - 1)) << page;
            EXPECT_EQ(view.rectForPage(page), QRectF(0, 792.0 * (c.pages - page), 612, 792)) << page;
        }
    }
}

TEST_F(CheckPrintingView, DeclinesToPaginateWithoutATemplateOrChecksPerPage)
{
    TLMCheckPrintingView view;
    view.setCheckEntries(checks(2));
    // Seven is a marker: a refused call must leave the first page as it was.
    int first = 7, last = 7;
    EXPECT_FALSE(view.knowsPageRange(first, last));
    EXPECT_EQ(first, 7);
    // Without a template the view draws white where it is asked to, and nothing else.
    QImage image(20, 20, QImage::Format_RGB32);
    // The red ground shows where the view has painted: column 5 lies inside the rectangle to draw
    // and turns white, column 15 lies outside it and must stay red.
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        view.drawRect(painter, QRectF(0, 0, 10, 20));
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::red));

    // A deep copy, so that taking away the checks does not change the template that threePerPage()
    // hands out.
    TLMCheckDictionaryRef none = threePerPage().deepCopy();
    none->setValue("Checks Down", 0);
    view.setCheckTemplate(none.get());
    EXPECT_FALSE(view.knowsPageRange(first, last));
    // Test mode gives one page even for the template that was just refused, whatever the number of
    // entries.
    view.setTestMode(true);
    ASSERT_TRUE(view.knowsPageRange(first, last));
    EXPECT_EQ(last, 1);
}

TEST_F(CheckPrintingView, TurnsAPartlyUsedFirstSheetFedSideways)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&threePerPage());
    view.setCheckEntries(checks(7));
    view.setPrintPartialFirstPage(true);
    view.setNumberOfChecksOnPartialFirstPage(2);
    const struct
    {
        int orientation;
        QPointF shift; // in the turned system
    } cases[] = {{0, {-792, -288}}, {1, {-792, -234}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        view.setPartialFirstPageOrientation(c.orientation);
        // For orientation 0 the point (100, 540) lands at (540 - 288, -(100 - 792)) = (252, 692),
        // and for orientation 1 at (306, 692). The three points do not lie on one line, so
        // together they pin down turn, scale and shift.
        const QTransform transform = view.pageTransform(1, QRectF(0, 0, 612, 792), QSizeF(612, 792));
        // A template point (x, y) lands at (y + ty, -(x + tx)).
        for (const QPointF point : {QPointF(0, 0), QPointF(100, 540), QPointF(612, 792)})
            EXPECT_EQ(transform.map(point), QPointF(point.y() + c.shift.y(), -(point.x() + c.shift.x())));
    }
    view.setPartialFirstPageOrientation(7);
    EXPECT_EQ(view.pageTransform(1, QRectF(0, 0, 612, 792), QSizeF(612, 792)),
              QTransform::fromTranslate(0, 0))
        << "an orientation it does not know prints upright";
}

TEST_F(CheckPrintingView, CheckElementsAreNeverDrawnBelowTheirMinimumSize)
{
    const auto withSize = dictionary({{"Font Size", 13.0}});
    const auto withoutSize = dictionary({});
    const struct
    {
        const char *name;
        QVariantMap element;
        // A reference to one of the two dictionaries above, which are declared before the table
        // and so outlive it.
        const TLMCheckDictionary &checkTemplate;
        bool checkElement;
        double size;
    } cases[] = {
        {"smaller than the template's, no minimum", {{"Font Size", 10.0}}, *withSize, true, 13},
        {"smaller with its own minimum",
         {{"Font Size", 10.0}, {"Minimum Font Size", 8.0}},
         *withSize,
         true,
         10},
        {"below its own minimum", {{"Font Size", 7.0}, {"Minimum Font Size", 8.0}}, *withSize, true, 8},
        {"on the page", {{"Font Size", 10.0}}, *withSize, false, 10},
        {"no sizes anywhere", {}, *withoutSize, true, 13},
        {"larger than the template's", {{"Font Size", 20}}, *withSize, true, 20},
    };
    // The template's size is the floor for a check element, unless the element has a minimum of
    // its own, which then replaces that floor: 10 alone is raised to 13, 10 with a minimum of 8
    // stays 10, and 7 with that minimum becomes 8. An element on the page keeps its 10 under the
    // same template. When neither dictionary holds a size, 13 comes from the function itself.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMCheckElementFontSize(*dictionary(c.element), c.checkTemplate, c.checkElement), c.size);
    }
}

TEST_F(CheckPrintingView, AnElementFontThatIsNotInstalledFallsBackToTheTemplatesFont)
{
    // Takes whatever family an empty name resolves to, so the table does not depend on which fonts
    // a machine has.
    const QString installed = TLMCheckFont({}, 12).family();
    const auto checkTemplate = dictionary({{"Font Name", installed}});
    const struct
    {
        const char *name;
        QVariantMap element;
        QString family;
    } cases[] = {
        {"its own installed font", {{"Font Name", installed}}, installed},
        {"a font that is not installed", {{"Font Name", "No Such Font At All"}}, installed},
        {"no font of its own", {}, installed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMCheckElementFontFamily(*dictionary(c.element), *checkTemplate), c.family);
    }
    EXPECT_EQ(TLMCheckFont("No Such Font At All", 9).family(), installed) << "the user's font";
}

TEST_F(CheckPrintingView, AProtectedAmountGetsUpToThreeStars)
{
    const QFontMetricsF metrics(TLMCheckFont({}, 12), ZARNPointsPaintDevice());
    const double width = metrics.horizontalAdvance("1,234.56");
    const double star = metrics.horizontalAdvance("*");
    // The widths are measured for the amount without the spaces that the input has on both sides,
    // so the results also show that the spaces are dropped. The 200 spare points of the last case
    // would hold far more than three stars, which makes three the limit and not the room.
    const struct
    {
        const char *name;
        double elementWidth;
        const char *text;
    } cases[] = {
        {"slightly wider than the text", width + 5, "1,234.56"},
        {"room for one", width + 10 + star / 2, "*1,234.56"},
        {"wide", width + 200, "***1,234.56"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMProtectedAmountText(" 1,234.56 ", metrics, c.elementWidth), c.text);
    }
}

TEST_F(CheckPrintingView, TheAmountInWordsIsFollowedByAFillLineWhenRoomRemains)
{
    // Draws a page whose only element is the amount in words, in a box of the given width. Test
    // mode supplies the amount, so no entries are set; its words are the ones measured below.
    const auto draw = [](double elementWidth) {
        auto checkTemplate = dictionary({{"Paper Size", "{612, 792}"},
                                         {"First Check Position", "{0, 540}"},
                                         {"Check Size", "{612, 252}"},
                                         {"Checks Down", 1},
                                         {"Font Size", 12.0}});
        checkTemplate->setElements(TLMCheckDictionary::checkElementsKey,
                                   {dictionary({{"Kind", "Expanded Amount"},
                                                {"Position", "{10, 100}"},
                                                {"Size", QStringLiteral("{%1, 20}").arg(elementWidth)}})});
        TLMCheckPrintingView view;
        view.setCheckTemplate(checkTemplate.get());
        view.setTestMode(true);
        QImage image(612, 792, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 792)); // y up, as on paper
        view.drawRect(painter, QRectF(0, 0, 612, 792));
        return image;
    };
    const QFontMetricsF metrics(TLMCheckFont({}, 12), ZARNPointsPaintDevice());
    const double textWidth = metrics.horizontalAdvance("Twelve Thousand Three Hundred Forty-Five & 67/100");
    // The line's y, counted down from the top of the image.
    const int lineY = 792 - int(540 + 100 + 20 - metrics.height() / 2);
    // Looks one row to each side of the computed one, to allow for rounding. With a text height of
    // 14 the line lies at y = 660 - 7 = 653, which is row 139, and rows 138 to 140 are searched.
    const auto darkAround = [&](const QImage &image, int x) {
        for (int y = lineY - 1; y <= lineY + 1; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        return false;
    };
    // The box starts at x = 10 and has 100 points to spare, so the probe 50 points after the words
    // can only meet the line.
    const QImage wide = draw(textWidth + 100);
    EXPECT_TRUE(darkAround(wide, int(10 + textWidth + 50)));
    // Eleven spare points are too few for a line. The probe 4 points after the words is still
    // inside the box, where even a short line would show.
    const QImage tight = draw(textWidth + 11);
    EXPECT_FALSE(darkAround(tight, int(10 + textWidth + 4)));
}

// The page in test mode, drawn y up onto an image of the paper, one pixel a point.
QImage drawTestPage(TLMCheckDictionary &checkTemplate)
{
    TLMCheckPrintingView view;
    view.setCheckTemplate(&checkTemplate);
    view.setTestMode(true);
    QImage image(612, 792, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 792));
    view.drawRect(painter, QRectF(0, 0, 612, 792));
    return image;
}

// Counts from the first column up to, but not including, the last. The limit of 200 is lighter
// than the 128 used for the fill line, so half-dark pixels count as well.
int darkPixelsInRow(const QImage &image, int y, int from, int to)
{
    int dark = 0;
    for (int x = from; x < to; ++x)
        dark += qGray(image.pixel(x, y)) < 200;
    return dark;
}

TEST_F(CheckPrintingView, TestModeOutlinesEachCheckDashedAndThePageSolid)
{
    const QImage image = drawTestPage(threePerPage());
    // The checks' dashed edges between the three positions, 6 points on and 2 off; the first
    // check's top edge lies on the page's solid outline.
    for (const int edge : {252, 504}) {
        SCOPED_TRACE(edge);
        int dark = 0;
        // An edge lies on the boundary between two pixel rows and may be drawn in either, so the
        // darker row counts.
        for (int y = edge - 1; y <= edge; ++y)
            dark = std::max(dark, darkPixelsInRow(image, y, 200, 400));
        // Dashes of 6 on and 2 off darken about 150 of the 200 pixels. The limits of 115 and 175
        // leave room for where the pattern starts, yet rule out both a missing line and a solid
        // one, which would give 200.
        EXPECT_GT(dark, 200 * 5 / 8 - 10);
        EXPECT_LT(dark, 200 * 7 / 8);
    }
    EXPECT_EQ(darkPixelsInRow(image, 0, 200, 400), 200) << "the page's outline is solid";
}

TEST_F(CheckPrintingView, ImagesAreScaledAsTheirElementSays)
{
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const struct
    {
        const char *name;
        QVariant scaling;
        // The element's box covers columns 100 to 199 and rows 372 to 411, since 792 - 420 = 372.
        // Unscaled, the 10 by 10 picture is centred at (145, 387). In proportion it grows by the
        // smaller of 100 / 10 and 40 / 10, so it becomes 40 by 40 and starts at column 130.
        QRect drawn; // on the image, y down
    } cases[] = {
        {"none: its own size, centred", "none", QRect(145, 387, 10, 10)},
        {"proportional by default", QVariant(), QRect(130, 372, 40, 40)},
        {"an unknown scaling is proportional", "Sideways", QRect(130, 372, 40, 40)},
        {"stretched", "Stretched", QRect(100, 372, 100, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With no checks down the page, the picture is a page element and its position counts from
        // the paper's corner.
        auto checkTemplate = dictionary({{"Paper Size", "{612, 792}"}, {"Checks Down", 0}});
        QVariantMap element{{"Kind", "Image"}, {"Position", "{100, 380}"}, {"Size", "{100, 40}"}};
        // An invalid variant leaves the key out altogether, which tests the default apart from an
        // unknown value.
        if (c.scaling.isValid())
            element.insert("Image Scaling", c.scaling);
        auto made = dictionary(element);
        made->setValue("Data", red);
        checkTemplate->setElements(TLMCheckDictionary::pageElementsKey, {made});
        const QImage image = drawTestPage(*checkTemplate);
        QRect found;
        // The area searched reaches past the box on all sides, so a picture that is too large or
        // out of place is caught. Uniting the single pixels gives the bounding rectangle of the
        // red.
        for (int y = 300; y < 500; ++y)
            for (int x = 50; x < 250; ++x)
                if (image.pixelColor(x, y) == QColor(Qt::red))
                    found |= QRect(x, y, 1, 1);
        EXPECT_EQ(found, c.drawn);
    }
}

TEST_F(CheckPrintingView, ASplitLineTableFitsItsBoxOrShowsItsFirstRows)
{
    const QString family = TLMCheckFont({}, 12).family();
    // Cut to whole points, as the row height is. With a line height of 14 the tall box is 20 * 16
    // = 320 points, exactly enough for its 20 lines.
    const int lineHeight12 = int(QFontMetricsF(TLMCheckFont(family, 12), ZARNPointsPaintDevice()).height());
    const struct
    {
        const char *name;
        double height;
        double minimum;
        int lines;
        bool fitsAtTwelve;
    } cases[] = {
        {"a tall box keeps the size", 20.0 * (lineHeight12 + 2), 8, 20, true},
        {"a short box shrinks to the minimum", 60, 8, 20, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TLMSplitLineTableLayout layout = TLMFitSplitLineTable(c.lines, c.height, 12, c.minimum, family);
        EXPECT_EQ(layout.rowPitch, layout.lineHeight + 2);
        const int available = int(c.height);
        // The last row needs no gap below it. With a line height of 10 and a pitch of 12, a box of
        // 58 points holds 4 full pitches and has 10 left over, which is enough for a fifth row.
        EXPECT_EQ(layout.rows,
                  available / layout.rowPitch + (available % layout.rowPitch >= layout.lineHeight));
        if (c.fitsAtTwelve) {
            EXPECT_EQ(layout.fontSize, 12);
            EXPECT_GE(layout.rows, c.lines);
        } else {
            // Sixty points leave only 3 for each of the 20 lines, so the size stops at the minimum
            // and the remaining lines get no row.
            EXPECT_EQ(layout.fontSize, c.minimum);
            EXPECT_LT(layout.rows, c.lines);
        }
    }
    // The rows are limited by the lines here: a table without lines has none, although the box has
    // room.
    EXPECT_EQ(TLMFitSplitLineTable(0, 100, 12, 8, family).rows, 0);

    const QFontMetricsF metrics(TLMCheckFont(family, 12), ZARNPointsPaintDevice());
    const int amount = int(metrics.horizontalAdvance("12,345.67"));
    // Three equal amounts give the width of one plus 6, so the widths are not added up.
    EXPECT_EQ(TLMSplitLineAmountColumnWidth({"12,345.67", "12,345.67", "12,345.67"}, metrics), amount + 6);
    // Two text columns share what the amount column and 12 more points leave over. For an amount
    // 54 wide that is (540 - 72) / 2 = 234 each.
    EXPECT_EQ(TLMSplitLineTextColumnWidth(540, amount + 6), (540 - (amount + 6 + 12)) / 2);
}

} // namespace
