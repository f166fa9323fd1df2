// The quick drawing of text cells, rendered beside Fusion's own drawing of the same item and
// compared pixel for pixel over a table of cells.

#include "widgets/drawing/ZARNItemTextDrawing.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Holds a Fusion style, a view that uses it and the texts kept between drawings, and builds the
// cells that both ways of drawing are given. A test changes one cell option and passes the same
// option to each drawing.
struct Cells
{
    // Declared before the view so that it is destroyed after it: setStyle does not take ownership,
    // and the view must not outlive its style.
    std::unique_ptr<QStyle> fusion{QStyleFactory::create(QStringLiteral("Fusion"))};
    QTableView view;

    Cells() { view.setStyle(fusion.get()); }

    // A left-aligned, vertically centred cell of text in the view's palette and font.
    QStyleOptionViewItem cell(const QString &text, const QRect &rect = QRect(7, 3, 120, 22)) const
    {
        QStyleOptionViewItem option;
        // Fills in the view's palette, state, direction, font metrics and rectangle, so it has to
        // come before the lines that replace some of these.
        option.initFrom(&view);
        option.widget = &view;
        option.rect = rect;
        option.text = text;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = Qt::ElideRight;
        option.font = view.font();
        // These are the metrics of the view's font. A case that changes option.font later leaves
        // them as they are, but both drawings receive the same option.
        option.fontMetrics = QFontMetrics(option.font);
        // The view is never shown and so has no active window; without this flag the cells would
        // be drawn in the inactive colours.
        option.state |= QStyle::State_Active;
        return option;
    }

    // Texts kept from cell to cell, as a view's delegate keeps them.
    mutable ZARNItemTextDrawing::LaidOutTexts kept;

    // The cell drawn by the style, or the quick way with texts laid out anew or kept.
    enum Drawing { style, quick, quickKept };
    // Draws one cell into a new image. The calls for one comparison differ only in the drawing
    // argument, so a difference between the images comes from the drawing itself.
    QImage render(const QStyleOptionViewItem &option, Drawing drawing, qreal ratio,
                  const std::function<void(QPainter &)> &prepare) const
    {
        // The canvas is 150 by 30 in logical units whatever the ratio: 300 by 60 pixels at 2, and
        // 225 by 45 at 1.5.
        QImage image((QSizeF(150, 30) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Has to be set before the painter begins, so that the cell's logical coordinates are
        // scaled to the pixels.
        image.setDevicePixelRatio(ratio);
        // An opaque ground that is not white, so that translucent brushes and the soft edges of
        // letters blend with something that shows.
        image.fill(QColor(250, 240, 225));
        QPainter painter(&image);
        if (prepare)
            prepare(painter);
        if (drawing == style)
            fusion->drawControl(QStyle::CE_ItemViewItem, &option, &painter, option.widget);
        else
            ZARNItemTextDrawing::draw(&painter, option, fusion.get(), drawing == quickKept ? &kept : nullptr);
        return image;
    }
};

// Equal images, or where and how much they differ.
::testing::AssertionResult samePixels(const QImage &quick, const QImage &styled)
{
    // Compares the contents, so equal images need no search. The loops below run only to describe
    // a failure.
    if (quick == styled)
        return ::testing::AssertionSuccess();
    // The loops read both images at the same coordinates, which needs equal sizes.
    if (quick.size() != styled.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    int differing = 0;
    // Starts empty, and uniting it with one pixel gives that pixel. Differences at (3, 2) and (5,
    // 4) alone would be reported as (3, 2) 3x3.
    QRect where;
    for (int y = 0; y < quick.height(); ++y)
        for (int x = 0; x < quick.width(); ++x)
            if (quick.pixel(x, y) != styled.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    return ::testing::AssertionFailure() << differing << " pixels differ within (" << where.x() << ", "
                                         << where.y() << ") " << where.width() << "x" << where.height();
}

// Forty-five characters for a cell 120 wide, so the elide mode decides what is seen of them.
constexpr auto longText = "Groceries and household supplies for the week";
// A char16_t literal, read with fromUtf16, while longText is read with fromLatin1.
constexpr auto rightToLeftText =
    u"\u05D7\u05E9\u05D1\u05D5\u05DF \u05D7\u05E9\u05DE\u05DC \u05DC\u05D7\u05D5\u05D3\u05E9 "
    u"\u05D9\u05E0\u05D5\u05D0\u05E8 \u05D5\u05E4\u05D1\u05E8\u05D5\u05D0\u05E8";

} // namespace

TEST(ZARNItemTextDrawing, DrawsTextCellsToThePixelAsTheStyleDoes)
{
    Cells cells;
    using Change = std::function<void(QStyleOptionViewItem &)>;
    // Captures by value, because the function it returns is used after the argument is gone.
    const auto aligned = [](Qt::Alignment alignment) {
        return Change([=](QStyleOptionViewItem &o) { o.displayAlignment = alignment; });
    };
    // Also puts in the long text, since an elide mode makes no difference to a text that fits.
    const auto elided = [](Qt::TextElideMode mode) {
        return Change([=](QStyleOptionViewItem &o) {
            o.text = QString::fromLatin1(longText);
            o.textElideMode = mode;
        });
    };
    // Adds the flag and leaves the rest of the state, so other cases can call it before or after
    // their own changes.
    const auto selected = [](QStyleOptionViewItem &o) { o.state |= QStyle::State_Selected; };
    const struct
    {
        const char *name;
        Change change;
        // Most cases use ratio 1 and an untouched painter, so both members have defaults and can
        // be left out.
        qreal ratio = 1;
        std::function<void(QPainter &)> prepare = {};
    } cases[] = {
        {"left", [](QStyleOptionViewItem &) {}},
        {"right", aligned(Qt::AlignRight | Qt::AlignVCenter)},
        {"centre", aligned(Qt::AlignCenter)},
        {"centre in an odd width",
         [](QStyleOptionViewItem &o) {
             // Centring in an odd width can leave half a pixel over, so both drawings have to
             // round it the same way.
             o.displayAlignment = Qt::AlignCenter;
             o.rect.setWidth(121);
             o.text = QStringLiteral("1,234.56");
         }},
        {"top", aligned(Qt::AlignLeft | Qt::AlignTop)},
        {"bottom right", aligned(Qt::AlignRight | Qt::AlignBottom)},
        {"elided right", elided(Qt::ElideRight)},
        {"elided left", elided(Qt::ElideLeft)},
        {"elided middle", elided(Qt::ElideMiddle)},
        {"too wide, not elided", elided(Qt::ElideNone)},
        {"just fits",
         [](QStyleOptionViewItem &o) {
             const QStyle *style = o.widget->style();
             // The margin is the frame margin plus one, on both sides. With a frame margin of 2
             // that is 6, so a text 61.3 wide gets a cell of 62 + 6 = 68, the narrowest whole
             // width that holds it.
             const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1);
             o.rect.setWidth(int(std::ceil(QFontMetricsF(o.font).horizontalAdvance(o.text))) + margin);
         }},
        {"empty", [](QStyleOptionViewItem &o) { o.text.clear(); }},
        {"empty selected",
         [&](QStyleOptionViewItem &o) {
             o.text.clear();
             selected(o);
         }},
        {"empty selected without a display, on a background",
         [&](QStyleOptionViewItem &o) {
             o.text.clear();
             // Clears HasDisplay too, so the style is not told of any text, while the background
             // and the selection are still asked for.
             o.features = {};
             o.backgroundBrush = QBrush(Qt::darkGreen, Qt::Dense4Pattern);
             selected(o);
         }},
        {"empty selected on a background, inside a narrower clip",
         [&](QStyleOptionViewItem &o) {
             // The clip covers x 30 to 79 and y 0 to 15, less than the cell on each side but the
             // top. A drawing that replaced the painter's clip instead of narrowing it would paint
             // outside.
             o.text.clear();
             o.backgroundBrush = QColor(200, 220, 90);
             selected(o);
         },
         1, [](QPainter &painter) { painter.setClipRect(QRect(30, 0, 50, 16)); }},
        {"selected", selected},
        {"selected, decoration selected",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             // Widens the selection from the text to the whole item, which decides how much of the
             // background stays in view.
             o.showDecorationSelected = true;
             o.backgroundBrush = QColor(200, 220, 90);
         }},
        {"selected in a translucent highlight, decoration selected, on a background",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             o.showDecorationSelected = true;
             o.backgroundBrush = QColor(200, 220, 90);
             // With an alpha of 100 out of 255 the highlight lets through what lies under it. An
             // opaque one would hide whether the background had been painted first.
             o.palette.setBrush(QPalette::Highlight, QColor(0, 0, 200, 100));
         }},
        {"selected in a translucent highlight, on a background",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             o.backgroundBrush = QColor(200, 220, 90);
             // The same colours as in the case before but without showDecorationSelected, so the
             // two ways of laying a selection over a background are both compared.
             o.palette.setBrush(QPalette::Highlight, QColor(0, 0, 200, 100));
         }},
        {"selected without a highlight brush",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             // A selected cell whose highlight has no brush: its selection must leave no filled
             // area.
             o.palette.setBrush(QPalette::Highlight, Qt::NoBrush);
         }},
        {"background", [](QStyleOptionViewItem &o) { o.backgroundBrush = QColor(40, 90, 200, 120); }},
        {"patterned background",
         [](QStyleOptionViewItem &o) {
             // Where a pattern starts depends on the painter's brush origin. Moving the cell from
             // (7, 3) to (8, 4) brings out a drawing that starts it from another point than the
             // style does.
             o.backgroundBrush = QBrush(Qt::darkGreen, Qt::Dense4Pattern);
             o.rect.translate(1, 1);
         }},
        {"selected on a background",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             o.backgroundBrush = QColor(200, 220, 90);
         }},
        {"bold", [](QStyleOptionViewItem &o) { o.font.setBold(true); }},
        {"italic underlined",
         [](QStyleOptionViewItem &o) {
             o.font.setItalic(true);
             o.font.setUnderline(true);
         }},
        {"font taller than the cell", [](QStyleOptionViewItem &o) { o.font.setPixelSize(30); }},
        {"right to left",
         [](QStyleOptionViewItem &o) {
             // The alignment is still AlignLeft, which in a right-to-left item means the right
             // side, so the mirroring is tested along with the order of the letters.
             o.direction = Qt::RightToLeft;
             o.text = QString::fromUtf16(rightToLeftText);
         }},
        {"right to left, right aligned, elided",
         [](QStyleOptionViewItem &o) {
             // Joins right-to-left and Latin text and elides the middle, so the place of the cut
             // depends on the order of the characters and on their widths.
             o.direction = Qt::RightToLeft;
             o.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
             o.text = QString::fromUtf16(rightToLeftText) + QString::fromLatin1(longText);
             o.textElideMode = Qt::ElideMiddle;
         }},
        {"disabled", [](QStyleOptionViewItem &o) { o.state &= ~QStyle::State_Enabled; }},
        {"inactive selected",
         [&](QStyleOptionViewItem &o) {
             selected(o);
             // Without this flag the colours come from the palette's inactive group.
             o.state &= ~QStyle::State_Active;
         }},
        {"focus", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_HasFocus; }},
        {"focus without text",
         [](QStyleOptionViewItem &o) {
             // With no text there is no text width to go by, yet both drawings must agree on the
             // focus frame.
             o.text.clear();
             o.state |= QStyle::State_HasFocus;
         }},
        {"focus, centred, decoration selected",
         [](QStyleOptionViewItem &o) {
             o.displayAlignment = Qt::AlignCenter;
             o.showDecorationSelected = true;
             o.state |= QStyle::State_HasFocus;
         }},
        {"focus selected",
         [&](QStyleOptionViewItem &o) {
             // The frame lies over a highlight here, so its look against the selection is compared
             // as well.
             selected(o);
             o.state |= QStyle::State_HasFocus;
         }},
        {"device pixel ratio 2", elided(Qt::ElideMiddle), 2},
        {"device pixel ratio 1.5, selected", selected, 1.5},
        {"inside a narrower clip", elided(Qt::ElideRight), 1,
         [](QPainter &painter) { painter.setClipRect(QRect(30, 0, 50, 16)); }},
        {"translated", aligned(Qt::AlignRight | Qt::AlignVCenter), 1,
         [](QPainter &painter) { painter.translate(3.5, -2); }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionViewItem option = cells.cell(QStringLiteral("Rent, March"));
        test.change(option);
        // The pixels are promised to match only for cells that drawsLikeStyle accepts. A refusal
        // ends the whole test, later cases included.
        ASSERT_TRUE(ZARNItemTextDrawing::drawsLikeStyle(option, cells.fusion.get()));
        // Drawn once by the style and used as the reference for the quick drawing, both without
        // kept texts and with them.
        const QImage styled = cells.render(option, Cells::style, test.ratio, test.prepare);
        EXPECT_TRUE(samePixels(cells.render(option, Cells::quick, test.ratio, test.prepare), styled));
        // Laid out for this cell, then kept: another cell's text is never taken for it.
        for (int time = 0; time < 2; ++time)
            EXPECT_TRUE(samePixels(cells.render(option, Cells::quickKept, test.ratio, test.prepare), styled));
    }

    // The same cells of a disabled view.
    cells.view.setEnabled(false);
    // The kept texts still come from the enabled view, where the same words were drawn. They must
    // now come out in the disabled colours, since cell() takes its state from the view.
    for (const auto &change : {Change(selected), elided(Qt::ElideLeft)}) {
        QStyleOptionViewItem option = cells.cell(QStringLiteral("Rent, March"));
        change(option);
        EXPECT_TRUE(samePixels(cells.render(option, Cells::quickKept, 1, {}),
                               cells.render(option, Cells::style, 1, {})));
    }
}

TEST(ZARNItemTextDrawing, LeavesToTheStyleWhatItDoesNotDrawItself)
{
    Cells cells;
    using Change = std::function<void(QStyleOptionViewItem &)>;
    // Each change adds one thing to a cell that is accepted without it, as the first test shows,
    // so the refusal can only come from that change.
    const struct
    {
        const char *name;
        Change change;
    } cases[] = {
        {"icon", [](QStyleOptionViewItem &o) { o.features |= QStyleOptionViewItem::HasDecoration; }},
        {"check box", [](QStyleOptionViewItem &o) { o.features |= QStyleOptionViewItem::HasCheckIndicator; }},
        {"wrapped", [](QStyleOptionViewItem &o) { o.features |= QStyleOptionViewItem::WrapText; }},
        {"editing", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_Editing; }},
        {"decoration below",
         [](QStyleOptionViewItem &o) { o.decorationPosition = QStyleOptionViewItem::Bottom; }},
        {"two lines", [](QStyleOptionViewItem &o) { o.text += QChar::LineSeparator + o.text; }},
        {"new line", [](QStyleOptionViewItem &o) { o.text += u'\n' + o.text; }},
        {"tab", [](QStyleOptionViewItem &o) { o.text += u'\t' + o.text; }},
        {"text variants", [](QStyleOptionViewItem &o) { o.text += QChar(0x9c) + o.text; }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // Built anew for each case, so that no change carries over to the next.
        QStyleOptionViewItem option = cells.cell(QStringLiteral("Rent, March"));
        test.change(option);
        EXPECT_FALSE(ZARNItemTextDrawing::drawsLikeStyle(option, cells.fusion.get()));
    }
    // A style sheet that only sets the items' height leaves them to the application's Fusion.
    QTreeView sized;
    // The palette and font stay those of the other view; only the widget is exchanged, because the
    // style sheet is looked up through it.
    QStyleOptionViewItem sizedCell = cells.cell(QStringLiteral("Rent"));
    sizedCell.widget = &sized;
    for (const auto &[sheet, quick] : {std::pair("QTreeView::item { height: 24px; }", true),
                                       std::pair("QTreeView::item { height: 24px; color: red; }", false),
                                       std::pair("QTreeView::item { background: red; }", false)}) {
        SCOPED_TRACE(sheet);
        // Replaces the sheet of the round before, so the rules do not add up.
        sized.setStyleSheet(QString::fromLatin1(sheet));
        // Under a sheet, sized.style() is the style that applies the sheet and passes the rest on
        // to the application's style. Even the sheet that sets only a height is therefore accepted
        // only where that style is Fusion.
        EXPECT_EQ(ZARNItemTextDrawing::drawsLikeStyle(sizedCell, sized.style()),
                  quick && QApplication::style()->name() == QStringLiteral("fusion"));
    }
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    EXPECT_FALSE(ZARNItemTextDrawing::drawsLikeStyle(cells.cell(QStringLiteral("Rent")), windows.get()));
    // No style at all gives a plain no, so callers may ask without checking the pointer first.
    EXPECT_FALSE(ZARNItemTextDrawing::drawsLikeStyle(cells.cell(QStringLiteral("Rent")), nullptr));
}

TEST(ZARNItemTextDrawing, SkipsTheRowGroundOnlyWhereTheStyleDrawsNothing)
{
    Cells cells;
    // The view under a style sheet that only sizes its items draws as the application's style.
    QTreeView sized;
    sized.setStyleSheet(QStringLiteral("QTreeView::item { height: 24px; }"));
    // The sheet leaves the drawing to the application's style, which differs between platforms, so
    // the expectations for sized depend on it.
    const bool appIsFusion = QApplication::style()->name() == QStringLiteral("fusion");
    using Change = std::function<void(QStyleOptionViewItem &)>;
    const struct
    {
        const char *name;
        Change change;
        // What the cell should give under Fusion; for the view with the sheet it is joined with
        // appIsFusion.
        bool drawsNothing;
    } cases[] = {
        {"plain", [](QStyleOptionViewItem &) {}, true},
        {"alternate without a brush",
         [](QStyleOptionViewItem &o) {
             // The flag alone draws nothing: an alternate row is filled with the AlternateBase
             // brush, and here there is none.
             o.features |= QStyleOptionViewItem::Alternate;
             o.palette.setBrush(QPalette::AlternateBase, Qt::NoBrush);
         },
         true},
        {"alternate",
         [](QStyleOptionViewItem &o) {
             o.features |= QStyleOptionViewItem::Alternate;
             o.palette.setBrush(QPalette::AlternateBase, QColor(20, 120, 40));
         },
         false},
        {"alternate, a brush in the inactive group alone",
         [](QStyleOptionViewItem &o) {
             o.features |= QStyleOptionViewItem::Alternate;
             // Without a group, setBrush reaches all groups, so this has to come before the next
             // line, which gives a brush back to the inactive group alone. The cell is then made
             // inactive. Looking only at the active group would wrongly report that nothing is
             // drawn.
             o.palette.setBrush(QPalette::AlternateBase, Qt::NoBrush);
             o.palette.setBrush(QPalette::Inactive, QPalette::AlternateBase, QColor(20, 120, 40));
             o.state &= ~QStyle::State_Active;
         },
         false},
        {"selected",
         [](QStyleOptionViewItem &o) {
             o.state |= QStyle::State_Selected;
             o.showDecorationSelected = true;
             o.palette.setBrush(QPalette::Highlight, QColor(40, 80, 200));
         },
         false},
    };
    // Lets the given style draw its own row ground on an image filled like untouched. Equal images
    // then mean that the style painted nothing visible.
    const auto ground = [&](const QStyleOptionViewItem &option, const QStyle *style) {
        QImage image(150, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(250, 240, 225));
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, option.widget);
        return image;
    };
    QImage untouched(150, 30, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(QColor(250, 240, 225));
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QStyleOptionViewItem option = cells.cell(QStringLiteral("Rent"));
        test.change(option);
        EXPECT_EQ(ZARNItemTextDrawing::rowGroundDrawsNothing(option, cells.fusion.get()), test.drawsNothing);
        // The style agrees: nothing drawn where the ground is skipped, something where it is not.
        EXPECT_EQ(ground(option, cells.fusion.get()) == untouched, test.drawsNothing);
        // From here on the same option is judged for the view with the sheet. Its palette and
        // state stay as the case set them.
        option.widget = &sized;
        EXPECT_EQ(ZARNItemTextDrawing::rowGroundDrawsNothing(option, sized.style()),
                  test.drawsNothing && appIsFusion);
        // Checked in one direction only. A no is always allowed, since it just leaves the ground
        // to the style, while a yes must mean that nothing would have been drawn.
        if (ZARNItemTextDrawing::rowGroundDrawsNothing(option, sized.style())) {
            EXPECT_TRUE(ground(option, sized.style()) == untouched);
        }
    }
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // A plain cell, which under Fusion gives a yes, is refused here because of the style alone.
    EXPECT_FALSE(ZARNItemTextDrawing::rowGroundDrawsNothing(cells.cell(QStringLiteral("Rent")), windows.get()));
}
