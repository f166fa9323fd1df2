// The generic table and outline models: rows that are hidden rather than dropped, preconditions
// that cost a log line and never an exception, and the keyed tree with its default text styling.

#include "support/TestLogCapture.h"
#include "widgets/outlines/ZARNOutlineViewDataSource.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNTableViewDataSource.h"

#include <QColor>
#include <QFont>
#include <gtest/gtest.h>

namespace {

// Drives a column-keyed table model and a tree of outline items through their own accessors and
// through Qt's model interface, checking that both routes agree. The table tests share a fixture
// that binds a two-column source to a view and then sets the row count, so they start from cells
// holding empty strings. Refused calls are judged by their answer, by the exact log text in some
// cases, and by the state they leave behind. For the outline, items are linked under the root
// first, and reloadData() follows before model indexes are asked for.
const QString name = QStringLiteral("name");
const QString amount = QStringLiteral("amount");

struct BoundTable
{
    // Declared before the view, so it is destroyed after it and the view never outlives its model.
    ZARNTableViewDataSource source;
    ZARNTableView view;
    BoundTable(qint64 rows)
    {
        source.setTableColumnIdentifiers({name, amount});
        view.setModel(&source);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(source.setNumberOfRows(rows));
    }
};

} // namespace

TEST(ZARNTableViewDataSourceTest, aBoundTableStartsWithEmptyCellsInEveryColumn)
{
    BoundTable table(3);
    ASSERT_EQ(table.view.model()->rowCount(), 3);
    ASSERT_EQ(table.view.numberOfColumns(), 2);
    EXPECT_EQ(table.view.tableColumns().at(1)->identifier, amount);
    // A QVariant holding a QString differs from an invalid QVariant, so a cell that was never
    // filled would fail here.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(table.source.index(row, column).data(), QVariant(QString())) << row << column;
}

TEST(ZARNTableViewDataSourceTest, failedPreconditionsStoreNothingLogTheConditionAndAnswerEmpty)
{
    BoundTable table(3);
    TestLogCapture log;
    // With 3 rows the last valid row is 2; row 5 fails the first half of the condition although
    // the key is good.
    EXPECT_FALSE(table.source.setObject(QStringLiteral("Rent"), name, 5));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Invalid parameter not satisfying: theRow < numberOfRows && theKey")});
    // Without a row, objectForKey() answers the whole column; its size of 3 shows that the refused
    // write did not lengthen it.
    EXPECT_EQ(table.source.objectForKey(name).size(), 3);
    // Here the row is valid and the missing key alone makes the call fail.
    EXPECT_FALSE(table.source.setObject(QStringLiteral("Rent"), QString(), 0));

    // Drops what the calls above logged, since the comparison below is against the complete list
    // in call order.
    log.clear();
    // Row 0 exists but no column is called "memo", so it is the lookup of the key that fails.
    EXPECT_FALSE(table.source.objectForKey(QStringLiteral("memo"), 0).isValid());
    EXPECT_FALSE(table.source.setNumberOfRows(-1));
    EXPECT_EQ(table.source.numberOfRows(), 3);
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("Invalid parameter not satisfying: theRow < numberOfRows && [self "
                                          "objectForKey:theKey]"),
                           QStringLiteral("Invalid parameter not satisfying: theNumberOfRows > -1")}));
}

TEST(ZARNTableViewDataSourceTest, fewerRowsHideValuesThatMoreRowsShowAgain)
{
    BoundTable table(5);
    for (int row = 0; row < 5; ++row)
        ASSERT_TRUE(table.source.setObject(QStringLiteral("payee %1").arg(row), name, row));
    // Rows 2 to 4 disappear from the model's count while their values stay stored, which the
    // growth back to 5 then proves.
    ASSERT_TRUE(table.source.setNumberOfRows(2));
    EXPECT_EQ(table.view.model()->rowCount(), 2);
    ASSERT_TRUE(table.source.setNumberOfRows(5));
    for (int row = 2; row < 5; ++row)
        EXPECT_EQ(table.source.index(row, 0).data().toString(), QStringLiteral("payee %1").arg(row));

    // Unlike lowering the row count, this really discards the values, yet it leaves the count at
    // 5.
    table.source.clearAllRows();
    EXPECT_EQ(table.source.objectForKey(name, 4), QVariant(QString()));
    EXPECT_EQ(table.source.numberOfRows(), 5);
}

TEST(ZARNTableViewDataSourceTest, editingACellToNothingStoresTheEmptyString)
{
    BoundTable table(2);
    const QModelIndex cell = table.source.index(1, 1);
    ASSERT_TRUE(table.source.setData(cell, 12.5));
    EXPECT_EQ(cell.data(), QVariant(12.5));
    // An invalid value is accepted and turned into an empty string; the outline source, given the
    // same edit, keeps its old value.
    ASSERT_TRUE(table.source.setData(cell, QVariant()));
    EXPECT_EQ(table.source.objectForKey(amount, 1), QVariant(QString()));
}

TEST(ZARNOutlineViewItemTest, insertsAtTheEndButNotBeyondAndRemovesEveryOccurrence)
{
    ZARNOutlineViewItem parent;
    const auto first = std::make_shared<ZARNOutlineViewItem>();
    const auto second = std::make_shared<ZARNOutlineViewItem>();
    const auto third = std::make_shared<ZARNOutlineViewItem>();
    second->setIdentifier(QStringLiteral("second"));
    parent.addChildren({first, second});
    // Index 2 equals the number of children, the highest position insertChild() accepts.
    parent.insertChild(third, 2);
    ASSERT_EQ(parent.children().size(), 3u);
    EXPECT_EQ(parent.children().back(), third);
    // With three children, index 4 is past the end and is ignored, as is the null child at a valid
    // index.
    parent.insertChild(std::make_shared<ZARNOutlineViewItem>(), 4);
    parent.insertChild(nullptr, 0);
    EXPECT_EQ(parent.children().size(), 3u);
    EXPECT_EQ(parent.childWithIdentifier(QStringLiteral("second")), second);
    // The first and third items were given no identifier, and a lookup without one must not match
    // them.
    EXPECT_EQ(parent.childWithIdentifier(QString()), nullptr);

    // The item already sits at index 0, so one removeChild() has to clear both places and also
    // reset its parent link.
    parent.addChild(first);
    parent.removeChild(first);
    EXPECT_EQ(parent.children(), (std::vector<std::shared_ptr<ZARNOutlineViewItem>>{second, third}));
    EXPECT_EQ(first->parent(), nullptr);
    // Only indexes 0 and 1 are left, so removing at 2 changes nothing.
    parent.removeChildAtIndex(2);
    EXPECT_EQ(parent.children().size(), 2u);
}

TEST(ZARNOutlineViewDataSourceTest, answersTheTreeAndStylesOnlyTextWithTheDefaultAttributes)
{
    ZARNOutlineViewDataSource source;
    source.setColumnIdentifiers({name, amount});
    const auto groceries = std::make_shared<ZARNOutlineViewItem>();
    const auto rent = std::make_shared<ZARNOutlineViewItem>();
    groceries->setObject(QStringLiteral("Groceries"), name);
    groceries->setObject(42.5, amount);
    rent->setSelectable(false);
    source.root().addChildren({groceries, rent});
    source.reloadData();

    EXPECT_TRUE(source.isItemExpandable(&source.root()));
    EXPECT_FALSE(source.isItemExpandable(groceries.get()));
    EXPECT_EQ(source.rowCount(), 2);
    const QModelIndex nameCell = source.index(0, 0);
    const QModelIndex amountCell = source.index(0, 1);
    EXPECT_EQ(source.itemForIndex(nameCell), groceries.get());
    EXPECT_FALSE(source.flags(source.index(1, 0)).testFlag(Qt::ItemIsSelectable));

    QFont bold;
    bold.setBold(true);
    // Set after the indexes were taken and without a reload; the same indexes must answer with the
    // new attributes.
    source.setDefaultAttributes({{Qt::FontRole, bold}, {Qt::ForegroundRole, QColor(Qt::darkBlue)}});
    EXPECT_EQ(nameCell.data(), QVariant(QStringLiteral("Groceries")));
    EXPECT_EQ(nameCell.data(Qt::FontRole).value<QFont>(), bold);
    EXPECT_EQ(nameCell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkBlue));
    EXPECT_EQ(amountCell.data(), QVariant(42.5));
    // The amount is a number, not text, so it gets no default font.
    EXPECT_FALSE(amountCell.data(Qt::FontRole).isValid());

    // The edit reports success, but an invalid value does not replace the stored 42.5.
    ASSERT_TRUE(source.setData(amountCell, QVariant()));
    EXPECT_EQ(amountCell.data(), QVariant(42.5));
    const auto child = std::make_shared<ZARNOutlineViewItem>();
    groceries->addChild(child);
    source.reloadData();
    // Indexes are asked for afresh after the reload; the child's parent must compare equal to the
    // row it was reached through.
    EXPECT_EQ(source.parent(source.index(0, 0, source.index(0, 0))), source.index(0, 0));
    EXPECT_TRUE(source.hasChildren(source.index(0, 0)));
}
