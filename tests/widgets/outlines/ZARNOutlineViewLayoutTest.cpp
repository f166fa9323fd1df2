// The outline's own layout of a flat outline writes Qt's row list exactly as Qt's walk does, and
// leaves every other outline to Qt.

#include "widgets/outlines/ZARNOutlineTopRows.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QStandardItemModel>
#include <QtWidgets/private/qtreeview_p.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the model's flags questions: the outline's own layout asks each row once, Qt's walk
// nearly twice.
class LayoutCountingModel : public QStandardItemModel
{
public:
    // Mutable because flags() is const. The test sets it back to 0 just before the layout it
    // measures.
    mutable int flagsAsked = 0;
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        ++flagsAsked;
        return QStandardItemModel::flags(index);
    }
};

// The same model handing its top rows over at once.
class TopRowsModel : public LayoutCountingModel, public ZARNOutlineTopRows
{
public:
    bool writeTopRowIndexes(QModelIndex *first, size_t stride, int from, int count) const override
    {
        // The stride is in bytes and may be larger than an index, because the indexes can sit
        // inside bigger records. The pointer therefore steps as a char pointer; stepping it as an
        // index pointer would write over the fields in between.
        auto *at = reinterpret_cast<char *>(first);
        for (int row = from; row < from + count; ++row, at += stride)
            *reinterpret_cast<QModelIndex *>(at) = index(row, 0);
        return true;
    }
    // The rows come in ascending order. For a freshly filled model they are 0, 3, 6 and so on.
    std::vector<int> topRowsThatMayHaveChildren() const override
    {
        std::vector<int> rows;
        for (int row = 0; row < rowCount(); ++row)
            if (hasChildren(index(row, 0)))
                rows.push_back(row);
        return rows;
    }
};

// Rows "r<i>"; every third has two children, and one of them a child of its own.
void fillLayoutModel(LayoutCountingModel &model, int rows)
{
    model.clear();
    // Clearing the model also drops its columns, so the count has to be set again on each fill.
    model.setColumnCount(3);
    for (int row = 0; row < rows; ++row) {
        QList<QStandardItem *> cells{new QStandardItem(QStringLiteral("r%1").arg(row)), new QStandardItem,
                                     new QStandardItem};
        // Row 3, for example, gets r3.0, which holds r3.0.0, and r3.1. The cases below that open a
        // row use 3 and 6, which have children for this reason.
        if (row % 3 == 0) {
            auto *child = new QStandardItem(QStringLiteral("r%1.0").arg(row));
            child->appendRow(new QStandardItem(QStringLiteral("r%1.0.0").arg(row)));
            cells[0]->appendRow(child);
            cells[0]->appendRow(new QStandardItem(QStringLiteral("r%1.1").arg(row)));
        }
        model.appendRow(cells);
    }
}

// A plain copy of one laid-out row. The defaulted comparison covers each field, so two layouts are
// equal only if parent, level, height, flags and totals all agree.
struct Item
{
    QModelIndex index;
    int parentItem, level, height;
    bool expanded, spanning, hasChildren, hasMoreSiblings;
    uint total;
    bool operator==(const Item &) const = default;
};

std::vector<Item> viewItems(ZARNOutlineView &view)
{
    std::vector<Item> items;
    // The row list is reachable only through Qt's private class, so this depends on the private
    // headers matching the Qt in use.
    for (const QTreeViewItem &item : static_cast<QTreeViewPrivate *>(QObjectPrivate::get(&view))->viewItems)
        items.push_back({item.index, item.parentItem, int(item.level), int(item.height), bool(item.expanded),
                         bool(item.spanning), bool(item.hasChildren), bool(item.hasMoreSiblings),
                         item.total});
    return items;
}

} // namespace

TEST(ZARNOutlineViewLayoutTest, aFlatOutlineIsLaidOutAsQtWouldAndAnyOtherByQt)
{
    struct Case
    {
        const char *name;
        std::function<void(ZARNOutlineView &, LayoutCountingModel &)> change;
        // Whether the outline is expected to do the layout itself. It is judged by how many flags
        // questions the model is asked.
        bool ownLayout;
    };
    const Case cases[] = {
        {"after a reset", [](ZARNOutlineView &, LayoutCountingModel &m) { fillLayoutModel(m, 40); }, true},
        {"empty", [](ZARNOutlineView &, LayoutCountingModel &m) { fillLayoutModel(m, 0); }, true},
        {"rows removed", [](ZARNOutlineView &, LayoutCountingModel &m) { m.removeRows(3, 10); }, true},
        {"rows inserted", [](ZARNOutlineView &, LayoutCountingModel &m) { m.insertRows(5, 4); }, true},
        {"a row open", [](ZARNOutlineView &v, LayoutCountingModel &m) { v.expand(m.index(3, 0)); }, false},
        {"opened and closed again",
         [](ZARNOutlineView &v, LayoutCountingModel &m) {
             v.expand(m.index(3, 0));
             v.collapse(m.index(3, 0));
         },
         true},
        {"an open row removed",
         [](ZARNOutlineView &v, LayoutCountingModel &m) {
             // The row is removed while open. No remaining row is open, yet this case still
             // expects Qt's walk, unlike the row that was closed again above.
             v.expand(m.index(6, 0));
             m.removeRows(6, 1);
         },
         false},
        {"a row hidden", [](ZARNOutlineView &v, LayoutCountingModel &) { v.setRowHidden(12, {}, true); },
         false},
        {"a row spanning",
         [](ZARNOutlineView &v, LayoutCountingModel &) { v.setFirstColumnSpanned(4, {}, true); }, false},
    };
    for (const Case &c : cases)
        for (const bool handsRowsOver : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (handsRowsOver ? ", rows handed over" : ""));
            std::unique_ptr<LayoutCountingModel> made =
                handsRowsOver ? std::make_unique<TopRowsModel>() : std::make_unique<LayoutCountingModel>();
            // The model is created before the view and so destroyed after it; the view never
            // outlives the model it points to.
            LayoutCountingModel &model = *made;
            fillLayoutModel(model, 30);
            ZARNOutlineView view;
            view.resize(400, 300);
            view.setModel(&model);
            // A first layout is made so that the change acts on an outline with rows already in
            // place.
            view.doItemsLayout();
            c.change(view, model);
            // Reset after the change, because expanding or removing rows may ask for flags too and
            // those questions are not part of the layout measured.
            model.flagsAsked = 0;
            view.doItemsLayout();
            const int ownAsked = model.flagsAsked;
            // Copied before the next layout, which writes over the same list.
            const std::vector<Item> own = viewItems(view);
            const int rows = model.rowCount();
            // The qualified name bypasses the outline's override and runs Qt's own walk on the
            // same state, giving the reference for comparison.
            view.QTreeView::doItemsLayout();
            EXPECT_EQ(own, viewItems(view));
            // With 30 rows the outline's own layout may ask at most 30 times, while Qt's walk asks
            // nearly 60. An empty model gives 0 for 0 and counts as the outline's own.
            EXPECT_EQ(ownAsked <= int(own.size()), c.ownLayout) << ownAsked << " for " << own.size();
            // The outline stays usable: a closed row's next row, the last row's place.
            if (rows > 2) {
                // Row 1 has no children and none of the changes open, hide or remove rows 1 and 2,
                // so the row below it is row 2 in each case. The empty model has no such rows and
                // is skipped.
                EXPECT_EQ(view.indexBelow(model.index(1, 0)), model.index(2, 0));
                EXPECT_TRUE(view.visualRect(model.index(rows - 1, 1)).isValid());
            }
        }
}
