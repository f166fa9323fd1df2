// Row views of view-based tables: the background and selection they draw, the decorated text of
// the controls in a selected row and its exact restoration, the pop-up button of rows, and the
// corner button that gives way to column edges.

#include "widgets/rowviews/QVTableRowView.h"
#include "tests/support/TestPaintedRegion.h"
#include "widgets/buttons/QVCornerViewPopUpButton.h"
#include "widgets/rowviews/QVTableRowViewCell.h"
#include "widgets/rowviews/QVTableRowViewPopUpButton.h"
#include "widgets/tables/ZARNTableViewDelegateProxy.h"
#include "widgets/tables/ZARNTableViewRowViewSource.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A cell widget of the test's own: it draws its text through the row-view decoration and keeps
// what it last drew.
class TestCell : public QWidget, public QVTableRowViewCell
{
public:
    explicit TestCell(const QVTableRowViewCellText &text) : cellContents(text) {}

    int backgroundStyle() const override { return style; }
    void setBackgroundStyle(int backgroundStyle) override { style = backgroundStyle; }
    QVTableRowViewCellText cellText() const override { return cellContents; }
    void setCellText(const QVTableRowViewCellText &text) override { cellContents = text; }
    QFont cellFont() const override { return font(); }

    // The copy is taken inside the paint callback, so it still shows the decorated text after the
    // cell has got its own text back. Comparing it with cellText() is how the tests tell what was
    // drawn from what is kept.
    QVTableRowViewCellText lastDrawn;
    // Starts at -1, so a cell that was never painted can't pass for one drawn with style 0.
    int drawnStyle = -1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The cell is passed twice, as the widget and as the cell interface whose text and style
        // can be swapped. The callback must read cellContents and style when it runs; values
        // copied before this call would miss a swap made for the drawing.
        drawDecoratedIfNeeded(this, *this, [&] {
            lastDrawn = cellContents;
            drawnStyle = style;
            drawText(painter, rect(), cellContents, font(), Qt::black);
        });
    }

private:
    QVTableRowViewCellText cellContents;
    int style = 0;
};

// Only the first three characters, "Gro", have a format, in red italics. A restoration that lost
// the range, its length or one of its attributes would no longer compare equal to this text.
QVTableRowViewCellText payeeText()
{
    QTextLayout::FormatRange red;
    red.start = 0;
    red.length = 3;
    red.format.setForeground(QColor(Qt::red));
    red.format.setFontItalic(true);
    return {QStringLiteral("Groceries"), {red}};
}

// Cells of the "name" column are TestCells, of the "kind" column row pop-up buttons; every row
// has a row view in `background`.
struct RowDelegate : ZARNTableViewDelegate, ZARNTableViewViewSource, ZARNTableViewRowViewSource
{
    // Read again for each row view made. Yellow differs from the colours set on the tables below,
    // so a yellow pixel shows that the row view's own background was drawn.
    QColor background = Qt::yellow;

    QWidget *tableViewViewForTableColumn(ZARNTableView *, const ZARNTableColumn &column, qint64 row) override
    {
        if (column.identifier == QLatin1String("name")) {
            auto *cell = new TestCell(payeeText());
            // The row number is part of the name, so RowFixture::cell(1) finds its widget by
            // looking for "name1".
            cell->setObjectName(QStringLiteral("name%1").arg(row));
            cell->setAccessibleName(QStringLiteral("Payee"));
            return cell;
        }
        if (column.identifier == QLatin1String("kind")) {
            auto *button = new QVTableRowViewPopUpButton;
            button->setObjectName(QStringLiteral("kind%1").arg(row));
            button->setAccessibleName(QStringLiteral("Kind"));
            button->addItems({QStringLiteral("Expense"), QStringLiteral("Income")});
            return button;
        }
        // The "amount" column gets no widget.
        return nullptr;
    }
    QVTableRowView *tableViewRowViewForRow(ZARNTableView *, qint64) override
    {
        auto *rowView = new QVTableRowView;
        rowView->setBackgroundColor(background);
        return rowView;
    }
};

// The order of the members matters: the window is destroyed before the delegate and the model,
// since members go in reverse order, and it deletes its child table while both still exist.
struct RowFixture
{
    QStandardItemModel model;
    RowDelegate delegate;
    QWidget window;
    ZARNViewBasedTableView *table = new ZARNViewBasedTableView(&window);

    RowFixture()
    {
        model.setColumnCount(3);
        const char *identifiers[] = {"name", "kind", "amount"};
        // The delegate chooses a widget by these identifiers, so they are stored in the header
        // data before the table gets the model.
        for (int column = 0; column < 3; ++column)
            model.setHeaderData(column, Qt::Horizontal, QString::fromLatin1(identifiers[column]),
                                ZARNTableColumn::identifierRole);
        for (int row = 0; row < 3; ++row)
            model.appendRow({new QStandardItem, new QStandardItem, new QStandardItem(QStringLiteral("1"))});
        table->setObjectName(QStringLiteral("splits"));
        table->setAccessibleName(QStringLiteral("Splits"));
        table->setDelegate(&delegate);
        table->setModel(&model);
        // The widths add up to 350 in a table 400 wide. This leaves a strip to the right of the
        // last column as long as that column isn't stretched.
        table->setColumnWidth(0, 120);
        table->setColumnWidth(1, 110);
        table->setColumnWidth(2, 120);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(26);
        table->setGeometry(0, 0, 400, 150);
        window.resize(400, 150);
        window.show();
        // The look of a selected row depends on whether its window is active, so the fixture makes
        // its own window the active one.
        QApplication::setActiveWindow(&window);
    }
    // Gives null when no cell of that row exists, as findChild does.
    TestCell *cell(int row) const { return window.findChild<TestCell *>(QStringLiteral("name%1").arg(row)); }
    // Grabs the viewport and not the whole table, so the picture leaves out the header and shares
    // its coordinates with visualRect() and amountPoint().
    QImage picture() const { return table->viewport()->grab().toImage(); }
    // A point of the amount column clear of its text.
    QPoint amountPoint(int row, int dy = 0) const
    {
        // The point lies 10 pixels inside the right edge of the column; dy moves it up (negative)
        // or down from the middle of the row.
        const QRect rect = table->visualRect(model.index(row, 2));
        return {rect.right() - 10, rect.center().y() + dy};
    }
};

// A single range without the white colour, the bold weight or the shadow is enough to fail. Text
// without ranges counts as plain, which the loop alone would let through.
bool isDecorated(const QVTableRowViewCellText &text)
{
    if (text.formats.isEmpty())
        return false;
    for (const QTextLayout::FormatRange &range : text.formats)
        if (range.format.foreground().color() != QColor(Qt::white) ||
            range.format.fontWeight() != QFont::Bold ||
            !range.format.boolProperty(QVTableRowViewCell::shadowProperty))
            return false;
    return true;
}

} // namespace

TEST(QVTableRowView, SelectedRowsDecorateTheirCellsAndPutTheTextBack)
{
    RowFixture f;
    f.table->selectRow(1);
    // grab() paints the table and its child widgets before it returns, so lastDrawn is up to date
    // for the checks below.
    const QImage shown = f.table->grab().toImage();
    // The picture is written only when the variable names a folder, for looking at the result by
    // eye; the checks don't depend on it.
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        shown.save(QString::fromLocal8Bit(folder) + "/selectedrow.png");

    EXPECT_TRUE(isDecorated(f.cell(1)->lastDrawn)) << "white, bold and shadowed in the selected row";
    EXPECT_EQ(f.cell(1)->lastDrawn.text, QStringLiteral("Groceries"));
    EXPECT_EQ(f.cell(1)->drawnStyle, 0) << "drawn with the normal background style";
    EXPECT_FALSE(isDecorated(f.cell(0)->lastDrawn));
    EXPECT_EQ(f.cell(0)->lastDrawn, payeeText());
    EXPECT_EQ(f.cell(1)->cellText(), payeeText()) << "the exact text and formats are back";

    f.table->clearSelection();
    // Without a new painting lastDrawn would still hold the decorated text from the selected
    // state.
    f.table->grab();
    EXPECT_EQ(f.cell(1)->lastDrawn, payeeText()) << "deselected, drawn as it is";

    // Row 2 isn't selected, so the decoration expected here can come only from the cell's own
    // style.
    f.cell(2)->setBackgroundStyle(1);
    f.table->grab();
    EXPECT_TRUE(isDecorated(f.cell(2)->lastDrawn)) << "a background style other than 0 decorates anywhere";
    EXPECT_EQ(f.cell(2)->backgroundStyle(), 1);

    // This cell has no parent and keeps style 0, so neither a selected row nor a style gives a
    // reason to decorate it.
    TestCell alone(payeeText());
    alone.resize(100, 20);
    alone.grab();
    EXPECT_EQ(alone.lastDrawn, payeeText()) << "outside a table nothing is decorated";
}

TEST(QVTableRowView, CellsAreMarkedForRepaintOnlyWhenTheSelectionFlips)
{
    RowFixture f;
    f.table->grab();
    QVTableRowView *rowView = f.table->rowViewAtRow(1);
    ASSERT_NE(rowView, nullptr);
    // Counts the repaint requests the window gets.
    struct RequestCounter : QObject
    {
        int requests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Adds 1 for an update request and 0 for other events. Returning false lets the event
            // go on to the window, which still repaints. Qt sends these requests to the top-level
            // window, hence the filter on f.window and not on the row view.
            requests += event->type() == QEvent::UpdateRequest;
            return false;
        }
    } counter;
    f.window.installEventFilter(&counter);
    // The first processEvents() uses up repaints left over from earlier steps before the count is
    // set to 0. The second delivers what viewWillDraw() has just asked for, so the result covers
    // that one call.
    const auto requestsAfterWillDraw = [&] {
        QCoreApplication::processEvents();
        counter.requests = 0;
        rowView->viewWillDraw();
        QCoreApplication::processEvents();
        return counter.requests;
    };
    EXPECT_EQ(requestsAfterWillDraw(), 0) << "no flip, no repaint";
    // Selected behind the view's back, so that only the row view notices.
    {
        // With its signals blocked the selection model changes its state but tells nobody, so the
        // table can't ask for a repaint itself. The inner braces end the blocking before the next
        // count.
        const QSignalBlocker quiet(f.table->selectionModel());
        f.table->selectionModel()->select(f.model.index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    EXPECT_GT(requestsAfterWillDraw(), 0) << "the flip marks the row's widgets";
    EXPECT_TRUE(rowView->wasSelectedInLastDraw());
    // The previous call has stored the new state, which wasSelectedInLastDraw() returned above, so
    // this call finds no difference.
    EXPECT_EQ(requestsAfterWillDraw(), 0) << "and only once";
    f.window.removeEventFilter(&counter);
}

TEST(QVTableRowView, AMovedSelectionRepaintsWholeRowsBeyondTheLastColumn)
{
    RowFixture f;
    // A stretched last column would fill the strip this test looks at.
    f.table->horizontalHeader()->setStretchLastSection(false);
    f.table->selectRow(0);
    f.table->grab();
    // Repaints still pending from the first selection are delivered before the recorder is
    // installed; otherwise they could be taken for the effect of moving the selection.
    QCoreApplication::processEvents();
    // Collects what the table's rows area is asked to draw again.
    TestPaintedRegion recorder;
    f.table->viewport()->installEventFilter(&recorder);
    f.table->selectRow(1);
    f.table->viewport()->repaint(QRect()); // nothing of its own: only the pending requests
    QCoreApplication::processEvents();
    f.table->viewport()->removeEventFilter(&recorder);
    const int beyond = f.table->viewport()->width() - 3;
    // Makes sure that the point is really past the last column; inside a column, its cell's
    // repaint would satisfy the check below.
    ASSERT_GT(beyond, f.table->columnViewportPosition(2) + f.table->columnWidth(2));
    // Row 0 loses the selection and row 1 gains it, so both must be painted again. The point is 5
    // pixels below the top of each row.
    for (const int row : {0, 1})
        EXPECT_TRUE(recorder.painted.contains(QPoint(beyond, f.table->rowViewportPosition(row) + 5))) << row;
}

TEST(QVTableRowView, RowPopUpButtonTitleTurnsWhiteInASelectedRow)
{
    RowFixture f;
    auto *button = f.window.findChild<QVTableRowViewPopUpButton *>(QStringLiteral("kind1"));
    ASSERT_NE(button, nullptr);
    // Counts pixels that are exactly white in the left half of the button; the right half is left
    // out.
    const auto whitePixels = [&] {
        const QImage image = button->grab().toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                white += image.pixelColor(x, y) == QColor(Qt::white);
        return white;
    };
    // The unselected button may contain white pixels too, so the selected one is compared with
    // this count and not with 0.
    const int plain = whitePixels();
    f.table->selectRow(1);
    EXPECT_GT(whitePixels(), plain);
    // The text has no format ranges after drawing, so the white title was not left behind in the
    // button.
    EXPECT_EQ(button->cellText(), (QVTableRowViewCellText{QStringLiteral("Expense"), {}}));
}

TEST(QVTableRowView, BackgroundsFollowTheTablesTwoColours)
{
    struct Case
    {
        const char *name;
        QList<QColor> colors;
        QColor row0;
        QColor row1;
    };
    // With two colours, row 0 is red and row 1 green. With three, the list isn't used and both
    // rows show the yellow of the row view.
    for (const Case &c : {Case{"two colours", {Qt::red, Qt::green}, Qt::red, Qt::green},
                          Case{"three colours", {Qt::red, Qt::green, Qt::blue}, Qt::yellow, Qt::yellow}}) {
        // A new fixture for each case keeps the colours of the previous one out.
        RowFixture f;
        f.table->setAlternatingRowColors(true);
        f.table->setAlternatingRowBackgroundColors(c.colors);
        const QImage picture = f.picture();
        EXPECT_EQ(picture.pixelColor(f.amountPoint(0)), c.row0) << c.name;
        EXPECT_EQ(picture.pixelColor(f.amountPoint(1)), c.row1) << c.name;
    }
    RowFixture f;
    EXPECT_EQ(f.picture().pixelColor(f.amountPoint(0)), QColor(Qt::yellow)) << "the row view's own colour";
}

TEST(QVTableRowView, SelectionIsAGradientWhenActiveAndFlatGreyWhenNot)
{
    RowFixture f;
    f.table->selectRow(1);
    QVTableRowView *rowView = f.table->rowViewAtRow(1);
    ASSERT_NE(rowView, nullptr);
    EXPECT_EQ(rowView->row(), 1);

    const QImage active = f.picture();
    const QRect rowRect = f.table->visualRect(f.model.index(1, 2));
    // The two points lie a few pixels inside the upper and lower edges, clear of the outline. For
    // a row 26 high they are 10 above and 9 below the middle.
    const QColor top = active.pixelColor(f.amountPoint(1, -rowRect.height() / 2 + 3));
    const QColor bottom = active.pixelColor(f.amountPoint(1, rowRect.height() / 2 - 4));
    EXPECT_NE(top, bottom) << "a gradient from top to bottom";
    EXPECT_TRUE(rowView->selectionShouldDrawActive());

    QWidget other;
    other.show();
    // Takes the active state away from the table's window while row 1 stays selected, so only the
    // way the selection is drawn changes.
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(rowView->selectionShouldDrawActive());
    const QImage inactive = f.picture();
    // 0.7 of 255 is 178.5, rounded to 179. The next line samples 3 pixels higher and expects the
    // same value, which a gradient would not give.
    EXPECT_EQ(qGray(inactive.pixel(f.amountPoint(1))), 179) << "flat grey 0.7";
    EXPECT_EQ(qGray(inactive.pixel(f.amountPoint(1, -3))), 179);
    // Taken from the topmost pixel line of the row, where the outline runs; 0.56 of 255 is 142.8,
    // rounded to 143.
    EXPECT_EQ(qGray(inactive.pixel(QPoint(f.amountPoint(1).x(), rowRect.top()))), 143) << "the 0.56 outline";
}

// The table is given only the proxy, so cyan can reach the picture only if the request for a row
// view is passed on to the target.
TEST(QVTableRowView, AProxysTargetGivesTheRowViews)
{
    struct Target : ZARNTableViewDelegateProxyTarget, ZARNTableViewRowViewSource
    {
        QWidget *viewBasedTableView(ZARNTableView *, const ZARNTableColumn &, qint64) override
        {
            return nullptr;
        }
        QVTableRowView *tableViewRowViewForRow(ZARNTableView *, qint64) override
        {
            auto *rowView = new QVTableRowView;
            rowView->setBackgroundColor(Qt::cyan);
            return rowView;
        }
    } target;
    ZARNTableViewDelegateProxy proxy;
    proxy.setTarget(&target);
    RowFixture f;
    // Taken with the fixture's own delegate first, so the cyan below shows that row views made
    // earlier are replaced when the delegate changes.
    EXPECT_EQ(f.picture().pixelColor(f.amountPoint(0)), QColor(Qt::yellow));
    f.table->setDelegate(&proxy);
    EXPECT_EQ(f.picture().pixelColor(f.amountPoint(0)), QColor(Qt::cyan)) << "the new delegate's row views";
    ASSERT_NE(f.table->rowViewAtRow(0), nullptr);
    EXPECT_EQ(f.table->rowViewAtRow(0)->tableView(), f.table);
    // The model has rows 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(f.table->rowViewAtRow(3), nullptr) << "no row there";
    f.table->setDelegate(nullptr);
}

TEST(QVTableRowView, SelectionShapesFollowTheHighlightStyle)
{
    const QRectF rect(0, 0, 100, 20);
    struct Case
    {
        quint32 style;
        bool cornerFilled;
    };
    // The cases show which style wins: 1 fills the corners even when combined with 2, and 0 gives
    // the same square corners as 1. The centre of the rectangle is inside each of the shapes.
    for (const Case &c : {Case{1, true}, Case{2, false}, Case{4, false}, Case{0, true}, Case{1 | 2, true}}) {
        const QPainterPath path = QVTableRowView::selectionPath(rect, c.style);
        EXPECT_EQ(path.contains(QPointF(0.5, 0.5)), c.cornerFilled) << c.style;
        EXPECT_TRUE(path.contains(QPointF(50, 10)));
    }
    // Round ends reach further in from the corner than rounded corners.
    EXPECT_FALSE(QVTableRowView::selectionPath(rect, 2).contains(QPointF(2, 2)));
    // Both checks use the same point. A round end on a height of 20 has radius 10 and its centre
    // at (10, 10); (2, 2) is about 11.3 away and falls outside. The smaller curve of style 4
    // leaves it inside.
    EXPECT_TRUE(QVTableRowView::selectionPath(rect, 4).contains(QPointF(2, 2)));
}

TEST(QVCornerViewPopUpButton, GivesWayToColumnEdges)
{
    RowFixture f;
    auto *corner = new QVCornerViewPopUpButton;
    corner->setObjectName(QStringLiteral("columnsButton"));
    corner->setAccessibleName(QStringLiteral("Columns"));
    corner->addItemWithTitle(QStringLiteral("Amount"));
    corner->setHeader(f.table->horizontalHeader());
    f.table->addScrollBarWidget(corner, Qt::AlignTop);
    f.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView *header = f.table->horizontalHeader();
    // The start of section 1 is the edge between the first two columns. It is mapped to global
    // coordinates because isNearColumnEdge() takes a global point.
    const QPoint edge = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(1), 5));
    EXPECT_TRUE(corner->isNearColumnEdge(edge));
    // The reach is 4 pixels: 4 still counts as near, 5 no longer does. At 40 pixels the point is
    // well inside the 110 wide column, far from both its edges.
    EXPECT_TRUE(corner->isNearColumnEdge(edge + QPoint(4, 0)));
    EXPECT_FALSE(corner->isNearColumnEdge(edge + QPoint(5, 0)));
    EXPECT_FALSE(corner->isNearColumnEdge(edge + QPoint(40, 0)));

    // Laid on the last column's edge, the button refuses clicks and fades; away from it, it works.
    header->resizeSection(2, header->viewport()->width() - header->sectionViewportPosition(2));
    // Lets pending layout and paint events run before positions are mapped between the two
    // widgets.
    QTest::qWait(20);
    const QPoint onEdge = corner->mapFromGlobal(header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(2) + header->sectionSize(2), 5)));
    // Two pixels past the edge is within the reach of 4, as the assertion after it confirms before
    // the opacity and the click are checked.
    QTest::mouseMove(corner, QPoint(onEdge.x() + 2, corner->height() / 2));
    ASSERT_TRUE(corner->isNearColumnEdge(corner->mapToGlobal(QPoint(onEdge.x() + 2, 0))));
    EXPECT_EQ(corner->targetOpacity(), 0.0) << "fading out";
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(onEdge.x() + 2, corner->height() / 2));
    EXPECT_FALSE(corner->menu()->isVisible()) << "the click is refused";
    // Close to the button's right side, the pointer is out of reach of the edge, so the same click
    // now opens the menu.
    QTest::mouseMove(corner, QPoint(corner->width() - 2, corner->height() / 2));
    EXPECT_EQ(corner->targetOpacity(), 1.0);
    QTest::mouseClick(corner, Qt::LeftButton, {}, QPoint(corner->width() - 2, corner->height() / 2));
    EXPECT_TRUE(corner->menu()->isVisible());
    // An open popup would otherwise stay in the way of later mouse events.
    corner->menu()->close();
}
