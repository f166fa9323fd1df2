/*
 * Keeps one index, keyIndex, over a list of buttons and runs the keyboard, the mouse and the
 * painting by it. The index is written in setKeyCell alone: the Tab walkers, a button's pressed
 * signal and the arrival of the focus all go through it, so canCellTakeFocus is asked at every
 * move. Since the buttons get Qt::NoFocus, key events reach the matrix itself, which turns Space
 * into a click on the key cell.
 */
#include "widgets/buttons/QVMatrix.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>

// The count is held at 1 or more because addCell divides by it; 0 or a negative number gives a
// single column.
QVMatrix::QVMatrix(int numberOfColumns, QWidget *parent)
    : QWidget(parent), grid(new QGridLayout(this)), columns(qMax(1, numberOfColumns))
{
    setFocusPolicy(Qt::StrongFocus);
    grid->setContentsMargins(3, 3, 3, 3);
}

void QVMatrix::addCell(QAbstractButton *cell)
{
    // The size before appending is the new cell's index: with 3 columns, index 7 goes to row 7 / 3
    // = 2, column 7 % 3 = 1.
    const int index = int(cellList.size());
    cell->setParent(this);
    cell->setFocusPolicy(Qt::NoFocus);
    cellList.push_back(Cell{cell});
    grid->addWidget(cell, index / columns, index % columns);
    // Pressing a cell that refuses the focus still works as a press, but setKeyCell then leaves
    // the key cell where it was.
    connect(cell, &QAbstractButton::pressed, this, [this, cell] {
        for (int i = 0; i < int(cellList.size()); ++i)
            if (cellList[i].button == cell)
                setKeyCell(i);
    });
}

QList<QAbstractButton *> QVMatrix::cells() const
{
    QList<QAbstractButton *> buttons;
    for (const Cell &cell : cellList)
        buttons << cell.button;
    return buttons;
}

bool QVMatrix::isCellTransparent(int index) const
{
    return index >= 0 && index < int(cellList.size()) && cellList[index].transparent;
}

void QVMatrix::setCellTransparent(int index, bool transparent)
{
    if (index < 0 || index >= int(cellList.size()))
        return;
    cellList[index].transparent = transparent;
    // Kept in the grid so the other cells stay where they are.
    QSizePolicy policy = cellList[index].button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cellList[index].button->setSizePolicy(policy);
    cellList[index].button->setVisible(!transparent);
}

bool QVMatrix::cellRefusesFirstResponder(int index) const
{
    return index >= 0 && index < int(cellList.size()) && cellList[index].refusesFirstResponder;
}

void QVMatrix::setCellRefusesFirstResponder(int index, bool refuses)
{
    if (index >= 0 && index < int(cellList.size()))
        cellList[index].refusesFirstResponder = refuses;
}

bool QVMatrix::canCellTakeFocus(int index) const
{
    if (index < 0 || index >= int(cellList.size()))
        return false;
    const Cell &cell = cellList[index];
    return cell.button->isEnabled() && !cell.refusesFirstResponder && !cell.transparent;
}

QAbstractButton *QVMatrix::keyCell() const
{
    return keyIndex >= 0 && keyIndex < int(cellList.size()) ? cellList[keyIndex].button : nullptr;
}

void QVMatrix::setKeyCell(int index)
{
    if (!canCellTakeFocus(index))
        return;
    keyIndex = index;
    update();
}

QAbstractButton *QVMatrix::selectNextKeyCell()
{
    // Without a key cell the walk starts at 0, otherwise one past it: from cell 1, with cell 2
    // disabled, it lands on 3.
    for (int index = keyIndex < 0 ? 0 : keyIndex + 1; index < int(cellList.size()); ++index)
        if (canCellTakeFocus(index)) {
            setKeyCell(index);
            return keyCell();
        }
    return nullptr;
}

QAbstractButton *QVMatrix::selectPreviousKeyCell()
{
    for (int index = keyIndex < 0 ? int(cellList.size()) - 1 : keyIndex - 1; index >= 0; --index)
        if (canCellTakeFocus(index)) {
            setKeyCell(index);
            return keyCell();
        }
    return nullptr;
}

// Answering true keeps the focus on the matrix while the key cell moves; a null from the walkers
// lets it go on to the next widget. QWidget passes a child's request up to its parent, hence the
// hasFocus() test.
bool QVMatrix::focusNextPrevChild(bool next)
{
    if (tabTraverses && hasFocus() && (next ? selectNextKeyCell() : selectPreviousKeyCell()))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void QVMatrix::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const int count = int(cellList.size());
    if (keyIndex < 0) {
        // Entered backwards, the last cell that can take the focus; otherwise the first.
        if (event->reason() == Qt::BacktabFocusReason)
            selectPreviousKeyCell();
        else
            selectNextKeyCell();
    } else if (!canCellTakeFocus(keyIndex)) {
        // A key cell that can no longer hold the focus moves inwards from the end it sits on.
        if (keyIndex == count - 1)
            selectPreviousKeyCell();
        else if (keyIndex == 0)
            selectNextKeyCell();
    }
    update();
}

void QVMatrix::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void QVMatrix::keyPressEvent(QKeyEvent *event)
{
    // Asked again here because the key cell may have been disabled or hidden since it was chosen.
    if (event->key() == Qt::Key_Space && keyCell() && canCellTakeFocus(keyIndex)) {
        keyCell()->animateClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QVMatrix::paintEvent(QPaintEvent *)
{
    // The cells draw themselves; the matrix adds the focus frame around its key cell only.
    if (!hasFocus() || !keyCell())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = palette().color(QPalette::Active, QPalette::Highlight);
    ring.setAlphaF(0.8f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    // The frame lies 1 outside the button and its pen is 2 wide, so it reaches 2 beyond it, within
    // the grid's margin of 3.
    painter.drawRoundedRect(QRectF(keyCell()->geometry()).adjusted(-1, -1, 1, 1), 3, 3);
}
