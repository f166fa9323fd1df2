// Editing moves of the kit's table: the searches on their own, then Return, Tab and Backtab typed
// into real editors of a shown table.

#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/TestTableWindow.h"
#include "support/TestLogCapture.h"
#include "widgets/tables/ZARNTableEditedCell.h"
#include "widgets/tables/ZARNTableRowTextControl.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <set>

using ZARNTableEditingMoves::Cell;
using ZARNTableEditingMoves::targetCell;

namespace {

constexpr int returnKey = ZARNTableEditingMoves::returnMovement;
constexpr int tabKey = ZARNTableEditingMoves::tabMovement;
constexpr int backtabKey = ZARNTableEditingMoves::backtabMovement;

// The cells of a 3 × 3 table given as "column,row" pairs are editable.
ZARNTableEditingMoves::EditableCell cells(std::set<std::pair<int, int>> editable)
{
    // The set is captured by copy, so the predicate stays valid after the argument is gone. Pairs
    // hold the column first, the order in which the search passes its arguments.
    return [editable](int column, int row) { return editable.count({column, row}) > 0; };
}

} // namespace

TEST(ZARNTableEditingMoves, SearchesSkipWrapAndStop)
{
    const auto all = [](int, int) { return true; };
    const auto columnTwoOfRowOne = cells({{2, 1}});
    struct Case
    {
        const char *name;
        int movement;
        Cell edited;
        ZARNTableEditingMoves::EditableCell editable;
        std::optional<Cell> target;
    };
    // In 3 × 3 cells Tab from {2, 2} runs past the last column and the last row to {0, 0}. Return
    // stays in its column: from {0, 0} it passes the refused {0, 1} and takes {0, 2}. The edited
    // cell itself is the last candidate, so a lone editable cell is its own target, while a column
    // without one gives nullopt.
    const Case cases[] = {
        {"Return moves down", returnKey, {1, 0}, all, Cell{1, 1}},
        {"Return wraps to the top", returnKey, {1, 2}, all, Cell{1, 0}},
        {"Return skips cells", returnKey, {0, 0}, cells({{0, 0}, {0, 2}}), Cell{0, 2}},
        {"Return in an uneditable column ends", returnKey, {1, 0}, cells({{0, 1}}), std::nullopt},
        {"Tab moves right", tabKey, {0, 0}, all, Cell{1, 0}},
        {"Tab goes to the next row", tabKey, {2, 0}, all, Cell{0, 1}},
        {"Tab wraps to the first cell", tabKey, {2, 2}, all, Cell{0, 0}},
        {"Tab comes back to the only cell", tabKey, {2, 1}, columnTwoOfRowOne, Cell{2, 1}},
        {"Backtab moves left", backtabKey, {1, 1}, all, Cell{0, 1}},
        {"Backtab goes to the row above", backtabKey, {0, 1}, all, Cell{2, 0}},
        {"Backtab wraps to the last cell", backtabKey, {0, 0}, all, Cell{2, 2}},
        {"Backtab comes back to the only cell", backtabKey, {2, 1}, columnTwoOfRowOne, Cell{2, 1}},
        {"another movement goes nowhere", 0, {0, 0}, all, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(targetCell(c.movement, c.edited, 3, 3, c.editable), c.target) << c.name;
    // The last argument stands for an open list: Return stays on {1, 1} although {1, 2} is
    // editable. The expected Cell needs its parentheses, since the macro would split it at the
    // comma.
    EXPECT_EQ(targetCell(returnKey, {1, 1}, 3, 3, all, true), (Cell{1, 1})) << "an open list keeps the cell";
}

namespace {

// A table of three columns and three rows whose middle column its model refuses to edit.
struct EditingTable : TestTableWindow
{
    EditingTable()
        : TestTableWindow({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, TestTableCells(3))
    {
        // Column 1 stays closed in all three rows, so a move along a row goes between columns 0
        // and 2 unless a test clears this set.
        model.readOnlyColumns = {1};
    }
    QLineEdit *editor(int column, int row) const
    {
        // Tests count columns in the table's order, but the model is asked by logical index, so
        // the column is translated first. The cast gives null both for a cell without a widget and
        // for a widget that is no line edit.
        return qobject_cast<QLineEdit *>(
            table->indexWidget(model.index(row, table->columns().logicalIndex(column))));
    }
    // Types `text` into the editor of (column, row) and ends the edit with `key`.
    void typeAndEnd(int column, int row, const QString &text, Qt::Key key)
    {
        QLineEdit *field = editor(column, row);
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_NE(field, nullptr) << "no editor at " << column << "," << row;
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::processEvents(); // Return ends the edit by a queued call
        QApplication::processEvents();
    }
    // The cell being edited now, as (column, row); (-1, -1) when none.
    std::pair<int, int> editing() const
    {
        // The scan stops at the first editor it meets, row by row, and so counts on one open
        // editor at a time.
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < table->numberOfColumns(); ++column)
                if (editor(column, row))
                    return {column, row};
        return {-1, -1};
    }
};

} // namespace

TEST(ZARNTableEditing, ReturnCommitsThenContinuesDownTheColumnAndWraps)
{
    EditingTable form;
    ASSERT_TRUE(form.table->editColumn(0, 1));
    form.typeAndEnd(0, 1, QStringLiteral("first"), Qt::Key_Return);
    // Model rows are indexed row first, while the table's own calls take the column first: cell
    // (0, 1) is rows[1][0].
    EXPECT_EQ(form.model.rows[1][0], QStringLiteral("first"));
    EXPECT_EQ(form.editing(), std::make_pair(0, 2));
    EXPECT_EQ(form.selectedRows(), QList<int>{2});
    EXPECT_EQ(form.editor(0, 2)->selectedText(), QStringLiteral("r2c0")) << "the text is selected";

    form.typeAndEnd(0, 2, QStringLiteral("last"), Qt::Key_Return);
    EXPECT_EQ(form.model.rows[2][0], QStringLiteral("last"));
    EXPECT_EQ(form.editing(), std::make_pair(0, 0)) << "the last editable row continues at the top";
    EXPECT_TRUE(form.delegate.tabs.isEmpty()) << "Return never asks the delegate";
}

TEST(ZARNTableEditing, TabAndBacktabSkipCellsThatCannotBeEditedAndWrap)
{
    EditingTable form;
    ASSERT_FALSE(form.table->isEditableAtColumn(1, 0));
    ASSERT_FALSE(form.table->editColumn(1, 0)) << "the model refuses";
    ASSERT_TRUE(form.table->editColumn(0, 0));
    form.typeAndEnd(0, 0, QStringLiteral("x"), Qt::Key_Tab);
    EXPECT_EQ(form.model.rows[0][0], QStringLiteral("x"));
    EXPECT_EQ(form.editing(), std::make_pair(2, 0));

    // Escape closes the editor without moving on, so the next edit starts at (2, 2) with none
    // open.
    QTest::keyClick(form.editor(2, 0), Qt::Key_Escape);
    ASSERT_EQ(form.editing(), std::make_pair(-1, -1));
    ASSERT_TRUE(form.table->editColumn(2, 2));
    form.typeAndEnd(2, 2, QStringLiteral("end"), Qt::Key_Tab);
    EXPECT_EQ(form.editing(), std::make_pair(0, 0)) << "the last editable cell continues in the first";
    form.typeAndEnd(0, 0, QStringLiteral("back"), Qt::Key_Backtab);
    EXPECT_EQ(form.model.rows[0][0], QStringLiteral("back"));
    EXPECT_EQ(form.editing(), std::make_pair(2, 2)) << "Backtab from the first wraps to the last";
    // The Tabs left (0, 0) and (2, 2), which makes two entries; the Backtab adds none.
    EXPECT_EQ(form.delegate.tabs.size(), 2) << "only Tab asks the delegate";
}

TEST(ZARNTableEditing, TheDelegateDecidesWhatIsEditableAndWhereTabGoes)
{
    EditingTable form;
    // The model now accepts every column, so a refusal below can only come from the delegate.
    form.model.readOnlyColumns.clear();
    // Only column A of row 1 may be edited.
    form.delegate.shouldEdit = [](const ZARNTableColumn &column, qint64 row) -> std::optional<bool> {
        return column.identifier == QStringLiteral("a") && row == 1;
    };
    ASSERT_TRUE(form.table->editColumn(0, 1));
    form.typeAndEnd(0, 1, QStringLiteral("only"), Qt::Key_Tab);
    EXPECT_EQ(form.editing(), std::make_pair(0, 1)) << "the only editable cell edits itself again";
    ASSERT_EQ(form.delegate.tabs.size(), 1);
    EXPECT_EQ(form.delegate.tabs[0].fromColumn, 0);
    EXPECT_EQ(form.delegate.tabs[0].fromRow, 1);

    // With the callback gone, the flag of column 1 is what keeps Tab from stopping at B. The
    // editor that the first Tab reopened at (0, 1) is still open, so no editColumn is needed here.
    form.delegate.shouldEdit = nullptr;
    form.table->columns().column(1)->editable = false;
    form.delegate.redirectTab = [](qint64 &column, qint64 &row) {
        column = 0;
        row = 2;
    };
    form.typeAndEnd(0, 1, QStringLiteral("again"), Qt::Key_Tab);
    // The record holds the target the search found, column 2, and not the column 0 that the
    // delegate put in its place: the search runs first and the delegate has the last word.
    EXPECT_EQ(form.delegate.tabs.last().column, 2) << "the column's own flag skips B";
    EXPECT_EQ(form.editing(), std::make_pair(0, 2)) << "the delegate redirected Tab";
}

TEST(ZARNTableEditing, ReturnEndsTheEditWhereItIsWithBehaviourZeroOrAnOpenList)
{
    EditingTable form;
    form.table->setReturnKeyBehavior(0);
    ASSERT_TRUE(form.table->editColumn(0, 0));
    form.typeAndEnd(0, 0, QStringLiteral("done"), Qt::Key_Return);
    EXPECT_EQ(form.model.rows[0][0], QStringLiteral("done"));
    EXPECT_EQ(form.editing(), std::make_pair(-1, -1));

    struct OpenList : QWidget, ZARNTableEditedCell
    {
        bool isListShowing() const override { return true; }
    } list;
    // With behaviour 1 Return would move on to (0, 2), so staying at (0, 1) can only come from the
    // open list.
    form.table->setReturnKeyBehavior(1);
    form.table->setEditedCell(&list);
    ASSERT_TRUE(form.table->editColumn(0, 1));
    form.typeAndEnd(0, 1, QStringLiteral("picked"), Qt::Key_Return);
    EXPECT_EQ(form.model.rows[1][0], QStringLiteral("picked"));
    EXPECT_EQ(form.editing(), std::make_pair(0, 1)) << "Return picked from the list";
}

TEST(ZARNTableEditing, ATabTargetOutsideTheTableEndsTheEditWithALogLine)
{
    EditingTable form;
    // The column is left as proposed; only the row leaves the table, which has rows 0 to 2.
    form.delegate.redirectTab = [](qint64 &, qint64 &row) { row = 99; };
    ASSERT_TRUE(form.table->editColumn(0, 0));
    TestLogCapture log;
    form.typeAndEnd(0, 0, QStringLiteral("kept"), Qt::Key_Tab);
    EXPECT_EQ(form.model.rows[0][0], QStringLiteral("kept"));
    EXPECT_EQ(form.editing(), std::make_pair(-1, -1));
    EXPECT_EQ(log.lines().filter(QStringLiteral("outside the table")).size(), 1);
}

TEST(ZARNTableEditing, ARowControlEndsThroughTheTable)
{
    EditingTable form;
    struct RowField : QLineEdit, ZARNTableRowTextControl
    {
        QList<int> endings;
        void tellSuperTextDidEndEditing(int movement) override { endings.append(movement); }
    };
    auto *first = new RowField;
    auto *below = new RowField;
    // setIndexWidget hands the controls over to the table, which deletes them, so the test keeps
    // plain pointers.
    form.table->setIndexWidget(form.model.index(0, 0), first);
    form.table->setIndexWidget(form.model.index(1, 0), below);
    below->setText(QStringLiteral("below"));
    // The control hears 0 in place of the Return code, because the table makes the move itself: it
    // selects row 1 and the text of the control there.
    form.table->textControlDidEndEditing(first, returnKey);
    EXPECT_EQ(first->endings, QList<int>{0}) << "committed without moving on";
    EXPECT_EQ(form.selectedRows(), QList<int>{1});
    EXPECT_EQ(below->selectedText(), QStringLiteral("below"));

    form.table->textControlDidEndEditing(first, 20);
    EXPECT_EQ(first->endings, (QList<int>{0, 20})) << "another movement ends the standard way";
}
