#include "contacts/QVContactsCellDelegate.h"

#include "contacts/QVContactsTableModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

QFont QVContactsCellDelegate::boldNameFont()
{
    // The system font in bold at its own size, so that the bold part sits on the line with the rest
    // of the name.
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

void QVContactsCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    const QPoint bold = index.data(QVContactsTableModel::boldRangeRole).toPoint();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (picture.isNull() && (bold.y() <= 0 || text.isEmpty())) {
        ZARNTableCellDelegate::paint(painter, option, index);
        return;
    }
    // The table draws the row's background and selection itself; only the content is drawn here.
    const QRect cell = frameOfCell(option, index);
    painter->save();
    painter->setClipRect(option.rect);
    if (!picture.isNull()) {
        painter->drawImage(QPoint(cell.left(), option.rect.top()), picture);
    } else {
        QTextLayout layout(text, option.font);
        QTextCharFormat boldFormat;
        boldFormat.setFont(boldNameFont());
        layout.setFormats({QTextLayout::FormatRange{bold.x(), bold.y(), boldFormat}});
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(cell.width());
        layout.endLayout();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(cell.left(), cell.top()));
    }
    painter->restore();
}
