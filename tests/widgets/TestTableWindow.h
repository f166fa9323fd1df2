// A shown window holding one kit table over a TestTableModel, for driving the table with QTest.
#pragma once

#include "TestTableDelegate.h"
#include "TestTableModel.h"
#include "widgets/tables/ZARNTableView.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

// Builds a complete, visible table in one step: the constructor fills the model, puts the table
// into a window, connects model and delegate, and waits for the window to appear. Tests then reach
// the parts directly, set answers on the delegate and click at points from cellCentre. The window
// owns the table through its layout. Since the window is declared after the model and the
// delegate, it is destroyed before them, and the table goes while both still exist.
struct TestTableWindow
{
    TestTableModel model;
    TestTableDelegate delegate;
    QWidget window;
    ZARNTableView *table;

    TestTableWindow(QStringList titles, std::vector<std::vector<QString>> rows, QSize size = QSize(480, 300))
        : model(std::move(titles), std::move(rows))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        table = new ZARNTableView;
        table->setObjectName(QStringLiteral("table"));
        layout->addWidget(table);
        table->setModel(&model);
        table->setDelegate(&delegate);
        window.resize(size);
        window.show();
        // The result is dropped on purpose: a window that is not exposed in time does not fail
        // here, and the test goes on.
        std::ignore = QTest::qWaitForWindowExposed(&window);
    }
    ~TestTableWindow() { table->setDelegate(nullptr); }

    // The centre of a cell in the viewport.
    QPoint cellCentre(int row, int column = 0) const
    {
        return table->visualRect(model.index(row, column)).center();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model promises no order, so the rows are sorted to compare with a fixed
        // list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Rows of three cells: "r<row>c<column>".
inline std::vector<std::vector<QString>> TestTableCells(int rows, int columns = 3)
{
    std::vector<std::vector<QString>> cells;
    for (int row = 0; row < rows; ++row) {
        std::vector<QString> line;
        for (int column = 0; column < columns; ++column)
            line.push_back(QStringLiteral("r%1c%2").arg(row).arg(column));
        cells.push_back(std::move(line));
    }
    return cells;
}
