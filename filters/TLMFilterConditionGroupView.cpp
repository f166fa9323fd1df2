/*
 * Shows the conditions of one group as a stack of rows inside a box framed by eight image pieces.
 * Row i stands for condition i, so an insert or a removal changes both lists at the same index. A
 * new group goes through refreshUI, which makes the rows and the frame anew; a single insert or
 * removal goes through resizeBox, which tells the editor before and after the height changes. The
 * frame follows any resize through resizeEvent.
 */
#include "filters/TLMFilterConditionGroupView.h"

#include "filters/TLMFilterConditionView.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

// The space above the first row. Of the 4 in emptyHeight, the other 2 remain below the last row.
constexpr int rowMargin = 2;

// The frame's pieces, each with its place in the box's design, y up from the bottom edge: x and y
// are 0 at the left and bottom, 1 past the corner, 2 at the far corner; a stretched side spans
// between the corners.
struct FramePiece
{
    const char *image;
    int column, row;
};
// placeFrame pairs this table with framePieces by index, so drawFrame must make its labels in this
// order.
constexpr FramePiece framePieceImages[] = {
    {"translucentscoop_top-left", 0, 2},  {"translucentscoop_top", 1, 2},
    {"translucentscoop_top-right", 2, 2}, {"translucentscoop_left", 0, 1},
    {"translucentscoop_right", 2, 1},     {"translucentscoop_bottom-left", 0, 0},
    {"translucentscoop_bottom", 1, 0},    {"translucentscoop_bottom-right", 2, 0},
};

// The top-left image gives the size of all four corners and the thickness of the sides.
QSize cornerSize()
{
    const QSizeF size = ZARNNSImageAdditions::size(
        ZARNNSImageAdditions::imageNamed(QStringLiteral("translucentscoop_top-left")));
    return size.toSize();
}

// The box's design counts y up from its bottom edge; Qt counts down from its top.
QRect boxRect(int boxHeight, int x, int y, int width, int height)
{
    // In a box 29 high, a piece 5 high at y 0 lands at Qt's y 24, flush with the bottom.
    return QRect(x, boxHeight - y - height, width, height);
}

} // namespace

TLMFilterConditionGroupView::TLMFilterConditionGroupView(const QRect &frame,
                                                         std::shared_ptr<TLMFilterConditionGroup> group,
                                                         TLMFilterConditionGroupHost *filterView,
                                                         QWidget *parent)
    : QWidget(parent), group(std::move(group)), editor(filterView)
{
    setObjectName(QStringLiteral("filterConditionGroupView"));
    setGeometry(frame);
    refreshUI();
}

void TLMFilterConditionGroupView::setConditionGroup(std::shared_ptr<TLMFilterConditionGroup> newGroup)
{
    group = std::move(newGroup);
    refreshUI();
}

void TLMFilterConditionGroupView::refreshUI()
{
    for (TLMFilterConditionView *row : std::as_const(rows)) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    rows.clear();
    if (group) {
        for (const auto &condition : group->conditions())
            rows.append(new TLMFilterConditionView(
                QRect(0, 0, TLMFilterConditionView::rowWidth, TLMFilterConditionView::rowHeight), condition,
                this, this));
    }
    // A lone row cannot be removed.
    if (rows.size() == 1)
        rows.first()->hideRemoveButton();
    else if (rows.size() > 1)
        rows.first()->showRemoveButton();
    // The height is settled before the pieces are made: Qt puts off the resize event of a hidden
    // widget, and drawFrame places its pieces by the size it finds.
    arrangeViews();
    drawFrame();
}

// Sets the height outright from the number of rows, 4 + 2 * rowHeight for two, and unlike
// resizeBox tells the editor nothing.
void TLMFilterConditionGroupView::arrangeViews()
{
    placeRows();
    resize(TLMFilterConditionView::rowWidth,
           emptyHeight + TLMFilterConditionView::rowHeight * int(rows.size()));
    update();
}

void TLMFilterConditionGroupView::placeRows()
{
    int y = rowMargin;
    for (TLMFilterConditionView *row : std::as_const(rows)) {
        row->move(0, y);
        row->show();
        y += row->height();
    }
}

void TLMFilterConditionGroupView::insertNewConditionAtIndex(qsizetype index)
{
    if (!group)
        return;
    // With three rows, 9 becomes 3 and appends. A row that is not in the list asks with -1 + 1 = 0
    // and so inserts at the top.
    index = std::clamp<qsizetype>(index, 0, rows.size());
    auto condition = std::make_shared<TLMFilterCondition>();
    group->conditions().insert(index, condition);
    if (!rows.isEmpty())
        rows.first()->showRemoveButton();
    auto *row = new TLMFilterConditionView(
        QRect(0, 0, TLMFilterConditionView::rowWidth, TLMFilterConditionView::rowHeight), condition, this,
        this);
    rows.insert(index, row);
    resizeBox(height() + row->height());
}

void TLMFilterConditionGroupView::removeConditionAtIndex(qsizetype index)
{
    if (!group || index < 0 || index >= rows.size())
        return;
    // The row may be the one whose button asked: it goes once the event is over.
    TLMFilterConditionView *row = rows.takeAt(index);
    row->hide();
    row->deleteLater();
    group->removeConditionAtIndex(index);
    if (rows.size() == 1)
        rows.first()->hideRemoveButton();
    // The row is only scheduled for deletion, so its height can still be read.
    resizeBox(height() - row->height());
}

void TLMFilterConditionGroupView::resizeBox(int newHeight)
{
    const QSize previous = size();
    const QSize next(width(), newHeight);
    // The editor hears the wanted size while the box still has the old one, and gets the old size
    // once the box has changed, so it can work out the difference both times.
    if (editor)
        editor->conditionGroupViewWillResize(this, next);
    resize(next);
    placeRows();
    if (editor)
        editor->conditionGroupViewDidResize(this, previous);
    update();
}

void TLMFilterConditionGroupView::conditionDidChange(TLMFilterConditionView *)
{
    if (editor)
        editor->conditionGroupDidChange(this);
}

qsizetype TLMFilterConditionGroupView::indexOfConditionView(const TLMFilterConditionView *row) const
{
    return rows.indexOf(const_cast<TLMFilterConditionView *>(row));
}

TLMAccount *TLMFilterConditionGroupView::filterAccount() const
{
    return editor ? editor->filterAccount() : nullptr;
}

void TLMFilterConditionGroupView::drawFrame()
{
    for (QLabel *piece : std::as_const(framePieces))
        delete piece;
    framePieces.clear();
    for (const FramePiece &each : framePieceImages) {
        auto *piece = new QLabel(this);
        piece->setPixmap(
            QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QLatin1String(each.image)).value(0)));
        piece->setScaledContents(true);
        // The pieces are siblings of the rows: mouse events pass through them, and lower() puts
        // them behind the rows' controls.
        piece->setAttribute(Qt::WA_TransparentForMouseEvents);
        piece->lower();
        piece->show();
        framePieces.append(piece);
    }
    placeFrame();
}

void TLMFilterConditionGroupView::placeFrame()
{
    const QSize corner = cornerSize();
    const int cw = corner.width();
    const int ch = corner.height();
    const int w = width();
    const int h = height();
    const int xs[] = {0, cw, w - cw};
    const int widths[] = {cw, w - 2 * cw, cw};
    const int ys[] = {0, ch, h - ch};
    const int heights[] = {ch, h - 2 * ch, ch};
    // Before the first drawFrame the list is empty and nothing is placed. A box lower than two
    // corners would give the sides a negative height, which is raised to 0.
    for (qsizetype i = 0; i < framePieces.size(); ++i) {
        const FramePiece &each = framePieceImages[i];
        framePieces[i]->setGeometry(
            boxRect(h, xs[each.column], ys[each.row], widths[each.column], std::max(0, heights[each.row])));
    }
}

void TLMFilterConditionGroupView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFrame();
}
