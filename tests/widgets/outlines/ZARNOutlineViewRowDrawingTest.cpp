// The outline draws its rows itself, asking the selection once per paint: every picture must be
// the one Qt's own row drawing makes of the same rows, selection, focus and columns.

#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Qt's drawing of every row and the selection model's own answer for the kit's highlight.
class QtDrawnOutline : public ZARNOutlineView
{
public:
    // A row past the end gives an invalid item and counts as not selected, so the highlight can
    // ask about any row number. The row passed in counts the shown rows, while the selection model
    // wants the row under its parent: with r2 open, shown row 3 is row 0 under r2.
    bool isRowSelected(int row) const override
    {
        const QModelIndex item = itemAtRow(row);
        return item.isValid() && selectionModel()->isRowSelected(item.row(), item.parent());
    }

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Naming QTreeView skips any row drawing the outline class has, while the rest of the view
        // stays the same, so the two pictures can differ only in how the rows are drawn.
        QTreeView::drawRow(painter, option, index);
    }
};

// The rows, the header labels and the widths set in the scrolled look all rely on this count. The
// looks name columns up to 4, so a smaller value would leave them pointing at no cell.
constexpr int columnCount = 5;

// Counts the questions for flags, which Qt's row drawing asks twice of a selected cell.
struct DrawingCountingModel : QStandardItemModel
{
    // Mutable because flags() is const. Whoever asks is counted, so the number means something
    // only between a reset and the render that follows it.
    mutable int flagQuestions = 0;
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        ++flagQuestions;
        return QStandardItemModel::flags(index);
    }
};

// Twelve top rows of five columns; rows 2 and 5 have two children each, and child 0 of row 2 a
// child of its own. Row 7's "amount" cell is disabled and row 9's "memo" cell cannot be selected.
void fillDrawingModel(QStandardItemModel &model)
{
    model.setColumnCount(columnCount);
    model.setHorizontalHeaderLabels({"name", "memo", "amount", "date", "payee"});
    // The new items have no owner until appendRow hands them to a parent item or to the model. The
    // texts tell the cells apart: row "r2.0" holds "r2.0 c0" to "r2.0 c4".
    const auto rowOf = [](const QString &name) {
        QList<QStandardItem *> cells;
        for (int column = 0; column < columnCount; ++column)
            cells.append(new QStandardItem(QStringLiteral("%1 c%2").arg(name).arg(column)));
        return cells;
    };
    for (int top = 0; top < 12; ++top) {
        const QList<QStandardItem *> cells = rowOf(QStringLiteral("r%1").arg(top));
        if (top == 2 || top == 5)
            for (int child = 0; child < 2; ++child) {
                // Children hang on the first cell of their parent row, since a tree view shows
                // only the children of column 0. The row r2.0 gets its own child before it is
                // appended to r2.
                const QList<QStandardItem *> childCells = rowOf(QStringLiteral("r%1.%2").arg(top).arg(child));
                if (top == 2 && child == 0)
                    childCells[0]->appendRow(rowOf(QStringLiteral("r2.0.0")));
                cells[0]->appendRow(childCells);
            }
        if (top == 7)
            cells[2]->setFlags(cells[2]->flags() & ~Qt::ItemIsEnabled);
        if (top == 9)
            cells[1]->setFlags(cells[1]->flags() & ~Qt::ItemIsSelectable);
        model.appendRow(cells);
    }
}

// One way to set up the outline. setUp runs on a window already shown, and once for each of the
// two outlines, so it must build everything from the view and model it is given and keep nothing
// between runs.
struct Look
{
    const char *name;
    std::function<void(ZARNOutlineView &, QStandardItemModel &)> setUp;
    // The region painted, in the viewport; the whole viewport when empty.
    QRegion region;
};

struct Picture
{
    QImage image;
    int flagQuestions = 0;
};

// Takes over the outline: the layout makes it a child of the window, which deletes it on return.
// The model is declared before the window and so outlives the view that reads it. Each call builds
// its own model and window, so nothing carries over from one picture to the next.
Picture picture(ZARNOutlineView *outline, const Look &look)
{
    DrawingCountingModel model;
    fillDrawingModel(model);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outline);
    outline->setModel(&model);
    outline->setAlternatingRowBackgroundColors({QColor(250, 250, 250), QColor(230, 236, 245)});
    window.resize(560, 420);
    window.show();
    std::ignore = QTest::qWaitForWindowExposed(&window);
    // Comes after the window is exposed because focus, scroll positions and cell rectangles need a
    // window that is shown and laid out. The events processed next let pending layout finish
    // before the render.
    look.setUp(*outline, model);
    QApplication::processEvents();
    QImage image(outline->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta is none of the rows' colours, so a pixel that only one of the two drawings leaves
    // unpainted shows up as a difference.
    image.fill(Qt::magenta);
    const QRegion region = look.region.isEmpty() ? QRegion(outline->viewport()->rect()) : look.region;
    // Selecting, focusing and laying out ask for flags too. Starting from zero here leaves only
    // the questions of the one render below.
    model.flagQuestions = 0;
    outline->viewport()->render(&image, QPoint(), region);
    return {image, model.flagQuestions};
}

void selectOutlineRows(ZARNOutlineView &outline, std::initializer_list<int> rows)
{
    for (int row : rows)
        outline.selectionModel()->select(outline.itemAtRow(row),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The window has to be active for the view to hold the focus, hence the wait before the current
// cell is set. NoUpdate moves the current cell and leaves the selection alone, so a look can focus
// a cell without selecting it.
void focusOn(ZARNOutlineView &outline, int row, int column)
{
    outline.activateWindow();
    outline.setFocus();
    std::ignore = QTest::qWaitForWindowActive(outline.window());
    outline.selectionModel()->setCurrentIndex(outline.itemAtRow(row).siblingAtColumn(column),
                                              QItemSelectionModel::NoUpdate);
}

} // namespace

// Each look is drawn twice, by the outline and by Qt, and must pass two checks: equal pixels, and
// fewer questions for flags. Equal pixels alone would also pass if the outline simply let Qt draw
// its rows.
TEST(ZARNOutlineViewRowDrawingTest, rowsLookAsQtDrawsThem)
{
    const quint32 kitStyle = ZARNTableDefaultHighlight::initialStyle;
    const quint32 qtStyle = ZARNTableDefaultHighlight::rectangularSelection;
    const QRect band(0, 40, 560, 90);
    const QList<Look> looks = {
        {"every other row, alternate colours",
         [](ZARNOutlineView &outline, QStandardItemModel &) {
             outline.setAlternatingRowColors(true);
             selectOutlineRows(outline, {0, 2, 4, 6, 8, 10});
         },
         {}},
        {"expanded children, a selected parent and child, focus on a cell",
         [](ZARNOutlineView &outline, QStandardItemModel &model) {
             outline.expandAll();
             // With everything open the rows are r0, r1, r2, r2.0, r2.0.0, r2.1, r3, r4, r5, r5.0
             // and so on, so 2, 4 and 9 are r2, its grandchild r2.0.0 and r5.0.
             selectOutlineRows(outline, {2, 4, 9});
             focusOn(outline, 4, 1);
             Q_UNUSED(model);
         },
         {}},
        {"the selection drawn by Qt's style, single cells, disabled and unselectable cells",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &model) {
             outline.setHighlightStyle(qtStyle);
             outline.expand(model.index(5, 0));
             // Opening r5 moves the later rows down by two: 7 is r5.1, 11 is r9 with its
             // unselectable memo, and 12 is r10. The disabled amount of r7 is drawn in row 9,
             // which stays unselected.
             selectOutlineRows(outline, {7, 11, 12});
             outline.selectionModel()->select(outline.itemAtRow(1).siblingAtColumn(3),
                                              QItemSelectionModel::Select);
             // A block of two rows by two columns, memo and amount of r3 and r4. Both corners need
             // the same parent, which holds because these rows are top rows.
             outline.selectionModel()->select(QItemSelection(outline.itemAtRow(3).siblingAtColumn(1),
                                                             outline.itemAtRow(4).siblingAtColumn(2)),
                                              QItemSelectionModel::Select);
             focusOn(outline, 7, 2);
         },
         {}},
        {"hidden and moved columns, the tree column moved, the first column spanned",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &model) {
             outline.setHighlightStyle(qtStyle);
             outline.expandAll();
             outline.hideColumn(3);
             // Positions count the hidden column too. Moving name to position 2 gives memo,
             // amount, name, date, payee; moving payee to the front then gives payee, memo,
             // amount, name and the hidden date.
             outline.header()->moveSection(outline.header()->visualIndex(0), 2);
             outline.header()->moveSection(outline.header()->visualIndex(4), 0);
             // Spans are given by the row under a parent, not by the shown row: these are r1 and
             // r5.0. Row 1 is selected below as well, so one row is both spanned and selected.
             outline.setFirstColumnSpanned(1, QModelIndex(), true);
             outline.setFirstColumnSpanned(0, model.index(5, 0), true);
             selectOutlineRows(outline, {1, 3, 8});
         },
         {}},
        {"right to left, alternate colours, the focus on the whole row",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &model) {
             outline.setHighlightStyle(qtStyle);
             outline.setLayoutDirection(Qt::RightToLeft);
             outline.setAlternatingRowColors(true);
             outline.setAllColumnsShowFocus(true);
             outline.expand(model.index(2, 0));
             outline.setFirstColumnSpanned(4, QModelIndex(), true);
             // Only r2 is open, so rows 0, 3 and 5 are r0, r2.0 and r3. The spanned top row r4 is
             // shown as row 6 and stays unselected.
             selectOutlineRows(outline, {0, 3, 5});
             focusOn(outline, 3, 2);
         },
         {}},
        {"scrolled across, a clip band of a few columns and rows",
         [kitStyle](ZARNOutlineView &outline, QStandardItemModel &) {
             outline.setHighlightStyle(kitStyle);
             outline.setAlternatingRowColors(true);
             // Five columns of 180 make 900 pixels, more than the 560 of the window.
             for (int column = 0; column < columnCount; ++column)
                 outline.setColumnWidth(column, 180);
             outline.horizontalScrollBar()->setValue(130);
             selectOutlineRows(outline, {1, 2, 3, 6});
             focusOn(outline, 2, 3);
         },
         QRegion(QRect(200, 30, 150, 70))},
        {"a region of two rects, the whole-row focus moved past the first column",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &) {
             outline.setHighlightStyle(qtStyle);
             outline.setAllColumnsShowFocus(true);
             outline.header()->moveSection(0, 3);
             // Nothing is expanded, so these are r2 and r5, and the region takes in just part of
             // the rows. The name column now stands at position 3, after memo, amount and date.
             selectOutlineRows(outline, {2, 5});
             focusOn(outline, 5, 4);
         },
         QRegion(band) + QRegion(QRect(10, 200, 60, 50))},
        {"an open editor holding the focus",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &) {
             outline.setHighlightStyle(qtStyle);
             selectOutlineRows(outline, {4, 6});
             focusOn(outline, 6, 1);
             // The editor sits in the amount cell while the current cell is the memo beside it.
             // Giving the editor the focus takes it from the view itself, though the window stays
             // active.
             outline.openPersistentEditor(outline.itemAtRow(6).siblingAtColumn(2));
             if (QWidget *editor = outline.indexWidget(outline.itemAtRow(6).siblingAtColumn(2)))
                 editor->setFocus();
         },
         {}},
        {"cells selected one by one",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &model) {
             outline.setHighlightStyle(qtStyle);
             outline.setSelectionBehavior(QAbstractItemView::SelectItems);
             outline.expand(model.index(2, 0));
             // Without the Rows flag only the name cell of r2.0 is selected, while row 1 next to
             // it is selected across all its columns.
             outline.selectionModel()->select(outline.itemAtRow(3), QItemSelectionModel::Select);
             selectOutlineRows(outline, {1});
         },
         {}},
        {"a style sheet that only sizes the items, alternate colours",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &model) {
             // A style sheet makes Qt draw through its style sheet style, so the rows meet another
             // QStyle even though no colour is set.
             outline.setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
             outline.setHighlightStyle(qtStyle);
             outline.setAlternatingRowColors(true);
             outline.expand(model.index(2, 0));
             selectOutlineRows(outline, {1, 3, 6});
         },
         {}},
        {"the mouse over a selected row",
         [qtStyle](ZARNOutlineView &outline, QStandardItemModel &) {
             outline.setHighlightStyle(qtStyle);
             selectOutlineRows(outline, {2, 3});
             const QPoint point = outline.visualRect(outline.itemAtRow(3).siblingAtColumn(1)).center();
             // Sent straight to the viewport, as no real mouse moves in the test. The view takes
             // the item under the point as hovered, so the point must come from a row that is
             // already laid out.
             QHoverEvent hover(QEvent::HoverMove, point, outline.viewport()->mapToGlobal(point), point);
             QApplication::sendEvent(outline.viewport(), &hover);
         },
         {}},
    };
    for (const Look &look : looks) {
        const Picture ourPicture = picture(new ZARNOutlineView, look);
        const Picture qtPicture = picture(new QtDrawnOutline, look);
        const QImage &ours = ourPicture.image;
        const QImage &qts = qtPicture.image;
        // Set TALLOMIR_TEST_PICTURES to a folder to look at the pictures.
        if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty()) {
            ours.save(QString::fromLocal8Bit(folder) + "/rows-" + look.name + ".png");
            qts.save(QString::fromLocal8Bit(folder) + "/rows-" + look.name + "-qt.png");
        }
        EXPECT_TRUE(ours == qts) << look.name;
        // Drawn by the outline itself, not handed to Qt.
        EXPECT_LT(ourPicture.flagQuestions, qtPicture.flagQuestions) << look.name;
    }
}
