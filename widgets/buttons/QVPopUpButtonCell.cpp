/*
 * Measures and paints a table cell as one line of text with a knob image at its right. Both sizing
 * and painting first let initStyleOption fill in the model's font, colours and text, then ask
 * shownText what to show, so the measured text matches the drawn one apart from a kit table's
 * highlighting. The two editor methods change the combo box they are given and nothing in the
 * delegate.
 */
#include "widgets/buttons/QVPopUpButtonCell.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNRowDrawingView.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Attributes that set neither family, point size nor weight leave the fallback font as it is.
QFont fontOf(const QTextCharFormat &attributes, const QFont &fallback)
{
    return attributes.hasProperty(QTextFormat::FontFamilies) ||
                   attributes.hasProperty(QTextFormat::FontPointSize) ||
                   attributes.hasProperty(QTextFormat::FontWeight)
               ? fallback.resolve(attributes.font())
               : fallback;
}

QColor colorOf(const QTextCharFormat &attributes, const QColor &fallback)
{
    return attributes.hasProperty(QTextFormat::ForegroundBrush) ? attributes.foreground().color() : fallback;
}

QSizeF textSize(const QVPopUpButtonCellText &shown, const QFont &font)
{
    const QFontMetricsF metrics(fontOf(shown.attributes, font));
    return {metrics.horizontalAdvance(shown.text), metrics.height()};
}

} // namespace

QVPopUpButtonCell::QVPopUpButtonCell(QObject *parent) : QStyledItemDelegate(parent) {}

std::optional<QVPopUpButtonCellText> QVPopUpButtonCell::shownText(const QString &title, const QFont &font,
                                                                  const QColor &color) const
{
    if (shownAttributedString)
        return shownAttributedString;
    QTextCharFormat own;
    own.setFont(font);
    own.setForeground(color);
    // The cell's own font and colour serve just this case, a display string without display
    // attributes.
    if (shownString)
        return QVPopUpButtonCellText{*shownString, shownAttributes ? *shownAttributes : own};
    if (shownAttributes)
        return QVPopUpButtonCellText{title.isEmpty() ? QStringLiteral(" ") : title, *shownAttributes};
    return std::nullopt;
}

QSize QVPopUpButtonCell::cellSize(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const std::optional<QVPopUpButtonCellText> shown =
        shownText(index.data(Qt::DisplayRole).toString(), option.font, option.palette.color(QPalette::Text));
    if (!shown)
        return QStyledItemDelegate::sizeHint(option, index);
    const QSizeF size = textSize(*shown, option.font);
    // Sizes are rounded up before the padding is added, so that the text is not cut: 40.3 by 15.2
    // gives 41 + 22 = 63 by 16 + 4 = 20.
    return QSize(qCeil(size.width()) + textPadding.width(), qCeil(size.height()) + textPadding.height());
}

QSize QVPopUpButtonCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    // cellSize measures with the font in the option it is handed, so the model's font has to be
    // filled in first.
    initStyleOption(&cell, index);
    return cellSize(cell, index);
}

QRectF QVPopUpButtonCell::knobRect(const QRectF &cellRect)
{
    // In a cell from x = 0 to 100 the strip runs from 90 to 100, over the full height.
    const QRectF strip(cellRect.right() - knobStripWidth, cellRect.top(), knobStripWidth, cellRect.height());
    const QList<QImage> knob = ZARNNSImageAdditions::imageNamed(QStringLiteral("popupknob_small"));
    return ZARNIntegralRect(ZARNCenterRectInRect(ZARNRectFromSize(ZARNNSImageAdditions::size(knob)), strip));
}

void QVPopUpButtonCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Taken after initStyleOption has set the text and before it is cleared for Qt's drawing.
    const QString title = cell.text;
    // Qt draws the row's background and selection; the cell adds its text and knob.
    cell.text.clear();
    cell.icon = QIcon();
    // The base method runs initStyleOption again on the index it gets; the real one would bring
    // back the text and icon just removed.
    QStyledItemDelegate::paint(painter, cell, QModelIndex());

    std::optional<QVPopUpButtonCellText> shown =
        shownText(title, cell.font, cell.palette.color(QPalette::Text));
    // Empty attributes make fontOf and colorOf fall back to the cell's own font and colour.
    if (!shown)
        shown = QVPopUpButtonCellText{title, QTextCharFormat()};
    // A kit table that highlights the row's contents makes the text white, and bold in its bold
    // style, through the display attributes.
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    // In a view that is not a kit table the cast gives null and the attributes stay. The changes
    // go to a local copy, so the column's shared attributes are not touched by one highlighted
    // row.
    if (const auto *view = dynamic_cast<const ZARNRowDrawingView *>(cell.widget);
        view && view->highlightsCellContents(index, selected)) {
        shown->attributes.setForeground(QColor(Qt::white));
        if (view->highlightStyle() & ZARNTableDefaultHighlight::boldWhiteShadowedText)
            shown->attributes.setFontWeight(QFont::Bold);
    }

    const QRectF frame = cell.rect;
    const QRectF textArea = frame.adjusted(0, 0, -knobStripWidth, 0);
    painter->save();
    // The font must be set before the text is shortened, since painter->fontMetrics() measures
    // with it. In a cell 100 wide the text area is 90 and, after the inset of 3, the text is
    // elided at 87.
    painter->setFont(fontOf(shown->attributes, cell.font));
    painter->setPen(colorOf(shown->attributes, cell.palette.color(QPalette::Text)));
    painter->drawText(
        textArea.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(shown->text, Qt::ElideRight, int(textArea.width()) - 3));
    const QList<QImage> knob = ZARNNSImageAdditions::imageNamed(QStringLiteral("popupknob_small"));
    if (!knob.isEmpty())
        painter->drawImage(knobRect(frame), knob.first());
    painter->restore();
}

void QVPopUpButtonCell::selectItem(QComboBox *editor, int index) const
{
    QVLog(QStringLiteral("%s"), "-[QVPopUpButtonCell selectItem:]");
    if (editor)
        editor->setCurrentIndex(index);
}

void QVPopUpButtonCell::doPopupSearchString(QComboBox *editor, const QString &search) const
{
    QVLog(QStringLiteral("%s"), "-[QVPopUpButtonCell _doPopupSearchString]");
    if (!editor)
        return;
    // Without Qt::MatchCaseSensitive the search ignores letter case. The first match is taken;
    // with none the editor keeps its item.
    const int found = editor->findText(search, Qt::MatchStartsWith);
    if (found >= 0)
        editor->setCurrentIndex(found);
}
