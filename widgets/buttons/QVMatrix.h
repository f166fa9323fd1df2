// A grid of button cells that keeps one key cell: Tab and Backtab move the key cell through the
// cells that can take the focus before the focus leaves the matrix, and the focus frame is drawn
// around the key cell alone. Space presses the key cell. Cells are laid out row by row: cell k lies
// at row k / numberOfColumns, column k % numberOfColumns. The matrix takes the focus for its cells;
// the buttons themselves never hold it.
#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;
class QGridLayout;

class QVMatrix : public QWidget
{
    Q_OBJECT
public:
    explicit QVMatrix(int numberOfColumns = 1, QWidget *parent = nullptr);

    // Appends a cell; the matrix takes the button.
    void addCell(QAbstractButton *cell);
    QList<QAbstractButton *> cells() const;
    int numberOfColumns() const { return columns; }

    // A transparent cell draws nothing (it is hidden) and, like a disabled cell or one that refuses
    // the focus, can never be the key cell.
    bool isCellTransparent(int index) const;
    void setCellTransparent(int index, bool transparent);
    bool cellRefusesFirstResponder(int index) const;
    void setCellRefusesFirstResponder(int index, bool refuses);
    bool canCellTakeFocus(int index) const;

    // -1 when there is none.
    int keyCellIndex() const { return keyIndex; }
    QAbstractButton *keyCell() const;
    // Ignores a cell that cannot take the focus.
    void setKeyCell(int index);
    // The next (previous) cell that can take the focus becomes the key cell and is answered; null
    // at the end (start), the key cell staying. No wrap-around.
    QAbstractButton *selectNextKeyCell();
    QAbstractButton *selectPreviousKeyCell();

    bool tabKeyTraversesCells() const { return tabTraverses; }
    void setTabKeyTraversesCells(bool traverses) { tabTraverses = traverses; }

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Cell
    {
        QAbstractButton *button;
        bool transparent = false;
        bool refusesFirstResponder = false;
    };
    std::vector<Cell> cellList;
    QGridLayout *grid = nullptr;
    int columns = 1;
    int keyIndex = -1;
    bool tabTraverses = true;
};
