/*
 * Draws register cells in one of three ways and turns clicks on a cell's box into changes of the
 * model. A cell with both check roles gets a centred box, one with an obliqueness gets sheared
 * text, and the rest go to the base class. Both special paths fill their options through
 * initStyleOption, take the cell's frame from frameOfCell and let drawItem paint the ground before
 * their own part goes on top. Painting and hit testing share centredCheckBox, so the box answers
 * where it is seen.
 */
#include "register/TLMAccountEntryCellDelegate.h"

#include "register/TLMRegisterCellRoles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTransform>

using namespace TLMRegisterCellRoles;

TLMAccountEntryCellDelegate::TLMAccountEntryCellDelegate(const ZARNRowDrawingView &view, QObject *parent)
    : ZARNTableCellDelegate(view, parent)
{
}

void TLMAccountEntryCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                                  const QModelIndex &index) const
{
    ZARNTableCellDelegate::initStyleOption(option, index);
    // Read after the base class has filled the option, so that the model's mode wins; without one
    // the base's mode stays.
    const QVariant elide = index.data(ElideModeRole);
    if (elide.isValid())
        option->textElideMode = Qt::TextElideMode(elide.toInt());
}

namespace {

bool hasCheckBox(const QModelIndex &index)
{
    // Both roles are needed: a check state without the enabled role leaves the cell to the base
    // class. paint makes the same test.
    return index.data(CheckBoxEnabledRole).isValid() && index.data(Qt::CheckStateRole).isValid();
}

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The box centred in a cell whose rect is its frame.
QRect centredCheckBox(const QStyleOptionViewItem &framed)
{
    QStyle *style = styleOf(framed);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &framed, framed.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &framed, framed.widget));
    // A 16 by 16 box in a 60 by 20 frame at (100, 40) lands at (122, 42).
    return QStyle::alignedRect(framed.direction, Qt::AlignCenter, size, framed.rect);
}

} // namespace

QRect TLMAccountEntryCellDelegate::checkBoxRect(const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    cell.rect = frameOfCell(option, index);
    return centredCheckBox(cell);
}

void TLMAccountEntryCellDelegate::paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index, bool enabled) const
{
    // The cell's ground and selection as the kit draws them, without Qt's box at the left edge.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.rect = frameOfCell(cell, index);
    const QRect box = centredCheckBox(cell);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // The focus frame is left out, as it is for slanted cells.
    cell.state &= ~QStyle::State_HasFocus;
    QStyle *style = styleOf(cell);
    drawItem(painter, cell, style);

    QStyleOptionButton indicator;
    indicator.initFrom(cell.widget);
    indicator.rect = box;
    // initFrom copies the widget's own state, such as focus and hover. Clearing it leaves the look
    // to `enabled` and the check state alone.
    indicator.state = QStyle::State_None;
    if (enabled)
        indicator.state |= QStyle::State_Enabled;
    // The cell's options carry the model's check state already.
    indicator.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    checkBoxImages.draw(painter, indicator, style, cell.widget);
}

bool TLMAccountEntryCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // From here on the base class is not asked, so a key such as Space does not toggle a box
    // through the delegate.
    if (!hasCheckBox(index))
        return ZARNTableCellDelegate::editorEvent(event, model, option, index);
    const bool enabled = index.data(CheckBoxEnabledRole).toBool();
    const auto *mouse = event->type() == QEvent::MouseButtonPress ||
                                event->type() == QEvent::MouseButtonRelease ||
                                event->type() == QEvent::MouseButtonDblClick
                            ? static_cast<QMouseEvent *>(event)
                            : nullptr;
    if (!mouse || mouse->button() != Qt::LeftButton ||
        !checkBoxRect(option, index).contains(mouse->position().toPoint()))
        return false;
    // The press selects the row as any press does; the release on the box is the click, and a
    // double click on it changes nothing more.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonDblClick;
    // A click on a disabled box is used up without touching the model.
    if (!enabled)
        return true;
    // Whatever is not Checked, a partial state included, becomes Checked; paintCheckBox likewise
    // draws a partial state as off.
    const bool checked = Qt::CheckState(index.data(Qt::CheckStateRole).toInt()) == Qt::Checked;
    model->setData(index, int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    return true;
}

void TLMAccountEntryCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QVariant checkBoxEnabled = index.data(CheckBoxEnabledRole);
    if (checkBoxEnabled.isValid() && index.data(Qt::CheckStateRole).isValid()) {
        paintCheckBox(painter, option, index, checkBoxEnabled.toBool());
        return;
    }
    const QVariant obliqueness = index.data(ObliquenessRole);
    if (!obliqueness.isValid()) {
        ZARNTableCellDelegate::paint(painter, option, index);
        return;
    }
    // The cell without its text, then the text sheared about its own baseline so that its foot
    // stays in place and its top leans right.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    const QRect frame = frameOfCell(cell, index);
    QStyle *style = styleOf(cell);
    cell.rect = frame;
    // Two copies are kept: `rest` paints everything but the text, while `cell` still holds the
    // text for the layout below.
    QStyleOptionViewItem rest = cell;
    rest.text.clear();
    rest.state &= ~QStyle::State_HasFocus;
    drawItem(painter, rest, style);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
    // Qt's common style insets item text by this same margin, so slanted text lines up with
    // upright text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(cell.font);
    // Shortened by its upright width, before the shear.
    const QString shown = metrics.elidedText(text, cell.textElideMode, inner.width());
    const bool selected = cell.state.testFlag(QStyle::State_Selected);
    painter->save();
    // The lean carries the tops of the letters past the text's place, so the frame clips them;
    // intersecting keeps a clip the painter already has.
    painter->setClipRect(frame, Qt::IntersectClip);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect placed =
        QStyle::alignedRect(cell.direction, cell.displayAlignment,
                            QSize(metrics.horizontalAdvance(shown), metrics.height()), inner);
    const double baseline = placed.top() + metrics.ascent();
    QTransform shear;
    shear.translate(0, baseline);
    // Calls on a QTransform reach the points last one first: the baseline moves to 0, the shear is
    // applied, and the baseline moves back. With an obliqueness of 0.2, a point 10 above the
    // baseline goes 2 to the right and one on it stays.
    shear.shear(-obliqueness.toDouble(), 0);
    shear.translate(0, -baseline);
    // Combined with the painter's transform, not put in its place, so the view's own offset
    // survives.
    painter->setTransform(shear, true);
    painter->drawText(QPointF(placed.left(), baseline), shown);
    painter->restore();
}

QSize TLMAccountEntryCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QSize size = ZARNTableCellDelegate::sizeHint(option, index);
    // Only the height is replaced; the width remains the base class's.
    if (rowHeight > 0)
        size.setHeight(rowHeight);
    return size;
}
