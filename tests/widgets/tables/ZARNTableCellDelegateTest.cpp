// The options the kit's cell delegate prepares for its cells.

#include "widgets/tables/ZARNTableCellDelegate.h"
#include "widgets/tables/ZARNTableView.h"

#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

// A kit cell delegate whose prepared options can be read.
struct OptionsOfCells : ZARNTableCellDelegate
{
    using ZARNTableCellDelegate::ZARNTableCellDelegate;
    QStyleOptionViewItem optionOf(const QStyleOptionViewItem &base, const QModelIndex &index) const
    {
        QStyleOptionViewItem option = base;
        initStyleOption(&option, index);
        return option;
    }
};

} // namespace

// The cells of more text colours than the delegate keeps palettes for, in a changing view palette:
// each cell's palette is the view's with the cell's text colour, as Qt prepares it.
TEST(ZARNTableCellDelegate, EachCellHasTheViewsPaletteWithItsOwnTextColour)
{
    QStandardItemModel model(3, 6);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta, Qt::darkCyan, Qt::black};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column) {
            auto *item = new QStandardItem(QStringLiteral("%1").arg(column));
            if (column < 5)
                item->setForeground(colours[(row + column) % 6]);
            model.setItem(row, column, item);
        }
    ZARNTableView view;
    view.setModel(&model);
    const OptionsOfCells delegate(view, nullptr);
    for (const QColor &window : {QColor(Qt::white), QColor(Qt::yellow)}) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, window);
        view.setPalette(palette);
        QStyleOptionViewItem base;
        base.initFrom(&view);
        base.widget = &view;
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 6; ++column) {
                    SCOPED_TRACE(QStringLiteral("%1, %2").arg(row).arg(column).toStdString());
                    const QModelIndex index = model.index(row, column);
                    QPalette expected = base.palette;
                    if (column < 5)
                        expected.setBrush(QPalette::Text, colours[(row + column) % 6]);
                    const QPalette shown = delegate.optionOf(base, index).palette;
                    EXPECT_EQ(shown, expected);
                    EXPECT_EQ(shown.color(QPalette::Window), window);
                }
    }
}
