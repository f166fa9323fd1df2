// The matrix's key cell: how Tab and Backtab walk it through the cells that can take the focus
// and then leave the matrix, and where the focus frame is drawn.

#include "widgets/buttons/QVMatrix.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A line edit, a 3-column matrix of six cells, and a button after it.
struct MatrixFixture
{
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("Before"), &window);
    QVMatrix *matrix = new QVMatrix(3, &window);
    QPushButton *after = new QPushButton(QStringLiteral("After"), &window);

    MatrixFixture()
    {
        matrix->setObjectName(QStringLiteral("matrix"));
        matrix->setAccessibleName(QStringLiteral("Choices"));
        before->setObjectName(QStringLiteral("before"));
        after->setObjectName(QStringLiteral("after"));
        for (int i = 0; i < 6; ++i) {
            auto *cell = new QPushButton(QString::number(i));
            cell->setAccessibleName(QStringLiteral("Cell %1").arg(i));
            matrix->addCell(cell);
        }
        before->setGeometry(10, 10, 80, 24);
        matrix->setGeometry(10, 40, 300, 80);
        after->setGeometry(10, 130, 80, 24);
        QWidget::setTabOrder(before, matrix);
        QWidget::setTabOrder(matrix, after);
        window.resize(330, 170);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void disable(int index) { matrix->cells().at(index)->setEnabled(false); }
    // Presses Tab (or Backtab) in the focused widget; answers the key cell while the matrix keeps
    // the focus, else -1 when it left to `after`, -2 when it left to `before`.
    int press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        if (after->hasFocus())
            return -1;
        if (before->hasFocus())
            return -2;
        return matrix->keyCellIndex();
    }
};

} // namespace

TEST(QVMatrix, TabWalksTheFocusableCellsThenLeaves)
{
    MatrixFixture f;
    f.disable(1);
    f.matrix->setCellTransparent(3, true);
    f.matrix->setCellRefusesFirstResponder(5, true);
    f.before->setFocus();
    std::vector<int> forwards;
    for (int i = 0; i < 4; ++i)
        forwards.push_back(f.press(Qt::Key_Tab));
    EXPECT_EQ(forwards, std::vector<int>({0, 2, 4, -1}))
        << "disabled, transparent and refusing cells skipped";

    std::vector<int> backwards;
    for (int i = 0; i < 4; ++i)
        backwards.push_back(f.press(Qt::Key_Backtab));
    EXPECT_EQ(backwards, std::vector<int>({4, 2, 0, -2}));
}

TEST(QVMatrix, CellsThatCannotTakeTheFocusNeverBecomeTheKeyCell)
{
    MatrixFixture f;
    f.disable(0);
    f.disable(5);
    f.matrix->setKeyCell(0);
    EXPECT_EQ(f.matrix->keyCellIndex(), -1);
    f.matrix->setKeyCell(2);
    EXPECT_EQ(f.matrix->keyCellIndex(), 2);

    // A key cell that became unable to hold the focus moves inwards from its end on entry.
    struct Case
    {
        int keyCell;
        int afterEntry;
    };
    for (const Case &c : {Case{0, 1}, Case{5, 4}, Case{3, 3}}) {
        MatrixFixture g;
        g.matrix->setKeyCell(c.keyCell);
        g.disable(c.keyCell);
        g.matrix->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(g.matrix->keyCellIndex(), c.afterEntry) << "key cell " << c.keyCell;
    }

    MatrixFixture h;
    h.matrix->setKeyCell(5);
    EXPECT_EQ(h.matrix->selectNextKeyCell(), nullptr) << "no wrap-around";
    EXPECT_EQ(h.matrix->keyCellIndex(), 5);
    h.matrix->setTabKeyTraversesCells(false);
    h.matrix->setKeyCell(0);
    h.matrix->setFocus();
    EXPECT_EQ(h.press(Qt::Key_Tab), -1) << "without traversal Tab leaves at once";
}

TEST(QVMatrix, FocusFrameAroundTheKeyCellOnly)
{
    MatrixFixture f;
    f.matrix->setFocus();
    f.matrix->setKeyCell(4);
    int pressed = 0;
    QObject::connect(f.matrix->cells().at(4), &QPushButton::clicked, [&] { ++pressed; });
    QTest::keyClick(f.matrix, Qt::Key_Space);
    QTest::qWait(200);
    EXPECT_EQ(pressed, 1) << "Space presses the key cell";

    const QImage focused = f.matrix->grab().toImage();
    f.after->setFocus();
    const QImage unfocused = f.matrix->grab().toImage();
    const auto differsAround = [&](int index) {
        const QRect frame = f.matrix->cells().at(index)->geometry().adjusted(-1, -1, 1, 1);
        for (int x = frame.left(); x <= frame.right(); ++x)
            if (focused.pixel(x, frame.top()) != unfocused.pixel(x, frame.top()))
                return true;
        return false;
    };
    EXPECT_TRUE(differsAround(4));
    EXPECT_FALSE(differsAround(1));
}
