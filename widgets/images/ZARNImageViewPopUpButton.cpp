/*
 * Shows one image in a bevelled well and opens a menu over it on a press or key. The menu's action
 * list is the one record of the items, and a separate pointer marks the selected one; the methods
 * that add or remove items keep that pointer in step. The selection methods end in selectItem,
 * which moves the check mark. Choosing from the menu does not pass through that path, so the
 * receiver of the action has to call it to move the selection.
 */
#include "widgets/images/ZARNImageViewPopUpButton.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

// The bevel, from the top edge down, as one-point lines of a grey level.
struct BorderLine
{
    double grey;
    QLineF line;
};

} // namespace

ZARNImageViewPopUpButton::ZARNImageViewPopUpButton(QWidget *parent)
    : QWidget(parent), itemMenu(new QMenu(QString(), this))
{
    // Lets the well take focus by Tab as well as by click, without which keyPressEvent would get
    // no keys.
    setFocusPolicy(Qt::StrongFocus);
}

void ZARNImageViewPopUpButton::setImage(const QImage &image)
{
    shownImage = image;
    update();
}

void ZARNImageViewPopUpButton::setPreferredImageSize(const QSizeF &size)
{
    preferredSize = size;
    update();
}

void ZARNImageViewPopUpButton::selectItem(QAction *item)
{
    const QList<QAction *> items = itemMenu->actions();
    for (QAction *each : items)
        each->setChecked(false);
    // Membership is tested before the item is touched, so an action from elsewhere stays
    // unchanged.
    if (item && items.contains(item)) {
        // An action shows a check mark only when checkable, and addItem accepts ones that are not.
        item->setCheckable(true);
        item->setChecked(true);
        selected = item;
    } else {
        selected = items.isEmpty() ? nullptr : items.first();
    }
    update();
}

void ZARNImageViewPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction *> items = itemMenu->actions();
    // Checked here because selectItem would answer a null item by choosing the first one.
    if (index >= 0 && index < items.size())
        selectItem(items.at(index));
}

void ZARNImageViewPopUpButton::selectItemWithTag(qint64 tag)
{
    // If the lookup yields null, selectItem falls back to the first item.
    selectItem(ZARNNSMenuAdditions::itemWithTag(itemMenu, tag));
}

int ZARNImageViewPopUpButton::selectedItemIndex() const
{
    // Looked up by position each time, so inserting an item ahead of the selected one raises the
    // result by one.
    return selected ? int(itemMenu->actions().indexOf(selected)) : -1;
}

void ZARNImageViewPopUpButton::removeAllItems()
{
    while (!itemMenu->actions().isEmpty()) {
        QAction *first = itemMenu->actions().first();
        itemMenu->removeAction(first);
        // Deletes the actions the menu owns, such as those from addItemWithTitle; an action with
        // another parent is only taken out and stays with its owner.
        if (first->parent() == itemMenu)
            delete first;
    }
    // The old pointer may refer to an action just deleted.
    selected = nullptr;
    update();
}

void ZARNImageViewPopUpButton::addItem(QAction *item)
{
    if (!item)
        return;
    // The menu does not take ownership of the action, which must outlive its place there.
    itemMenu->addAction(item);
    selectIfOnlyItem(item);
}

void ZARNImageViewPopUpButton::insertItem(QAction *item, int index)
{
    if (!item)
        return;
    const QList<QAction *> items = itemMenu->actions();
    // A null position appends. With three items, index 0 puts the new one first, while 3 or -1
    // puts it last.
    itemMenu->insertAction(index >= 0 && index < items.size() ? items.at(index) : nullptr, item);
    selectIfOnlyItem(item);
}

QAction *ZARNImageViewPopUpButton::addItemWithTitle(const QString &title)
{
    // The menu as parent is what lets removeAllItems delete this action.
    auto *item = new QAction(title, itemMenu);
    item->setCheckable(true);
    addItem(item);
    return item;
}

QAction *ZARNImageViewPopUpButton::lastItem() const
{
    const QList<QAction *> items = itemMenu->actions();
    return items.isEmpty() ? nullptr : items.last();
}

void ZARNImageViewPopUpButton::selectIfOnlyItem(QAction *item)
{
    if (itemMenu->actions().size() == 1)
        selectItem(item);
}

QRectF ZARNImageViewPopUpButton::imageRect() const
{
    if (shownImage.isNull())
        return {};
    // Measured in points, so a high-resolution image is not taken for a larger one. An 80 by 80
    // image fitted into 40 by 20 becomes 20 by 20 and lies at (14, 4) in a 48 by 28 well.
    const QRectF fitted = ZARNScaleRectToFit(ZARNRectFromSize(shownImage.deviceIndependentSize()),
                                             ZARNRectFromSize(preferredSize));
    const QRectF centred = ZARNCenterRectInRect(fitted, rect());
    return QRectF(ZARNIntegralPoint(centred.topLeft()), centred.size());
}

void ZARNImageViewPopUpButton::popUpMenu()
{
    if (!isEnabled() || itemMenu->actions().isEmpty())
        return;
    // Returns at once, with the menu still open.
    itemMenu->popup(mapToGlobal(QPoint(0, 0)), selected);
}

void ZARNImageViewPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        popUpMenu();
    // Other buttons are accepted too, so their presses do not travel on to the parent widget.
    event->accept();
}

void ZARNImageViewPopUpButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        popUpMenu();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ZARNImageViewPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!shownImage.isNull()) {
        // Saving the state confines smoothing to the image; the border and arrow are drawn without
        // it.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), shownImage);
        painter.restore();
    }
    // Comes after the image so that a large one cannot cover the bevel.
    drawBorder(painter);
    const QList<QImage> arrow =
        ZARNNSImageAdditions::imageNamed(QStringLiteral("imageViewPopUpButton_DownArrow"));
    if (!arrow.isEmpty())
        painter.drawImage(QRectF(width() - 11, height() - 2 - 9, 9, 9), arrow.first(), QRectF(0, 0, 9, 9));
}

void ZARNImageViewPopUpButton::drawBorder(QPainter &painter) const
{
    // A darker top line over a lighter one, light sides with a lighter inner line, and a pale
    // bottom line: the well looks sunk into its window.
    const double w = width();
    const double h = height();
    // Coordinates on half points make a one-point line fill exactly one row or column. The order
    // matters where lines meet: the bottom line comes last and covers the lower ends of the outer
    // sides.
    const BorderLine lines[] = {
        {0.486275, QLineF(0, 0.5, w, 0.5)},         {0.764706, QLineF(0, 1.5, w, 1.5)},
        {0.764706, QLineF(0.5, 1.5, 0.5, h - 0.5)}, {0.764706, QLineF(w - 0.5, 1.5, w - 0.5, h - 0.5)},
        {0.941176, QLineF(1.5, 1.5, 1.5, h - 1.5)}, {0.941176, QLineF(w - 1.5, 1.5, w - 1.5, h - 1.5)},
        {0.866667, QLineF(0, h - 0.5, w, h - 0.5)},
    };
    for (const BorderLine &line : lines) {
        painter.setPen(QPen(QColor::fromRgbF(line.grey, line.grey, line.grey), 1));
        painter.drawLine(line.line);
    }
}
