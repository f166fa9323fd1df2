// The list is a plain QListView of uniform rows, so that lists of many thousands of items lay out and
// scroll without measuring every row.

#include "widgets/comboboxes/QVComboBoxListWindow.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The text split around the part to draw bold: before, bold, after; no bold part when the item is
// disabled or does not hold the highlight.
struct HighlightRuns
{
    QString before;
    QString bold;
    QString after;
};

HighlightRuns highlightRuns(const QString &text, const QString &highlight)
{
    if (highlight.isEmpty() || QVComboBoxCellAdditions::isDisabledInComboBoxes(text))
        return {text, {}, {}};
    const qsizetype at = text.indexOf(highlight, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {text, {}, {}};
    return {text.left(at), text.mid(at, highlight.size()), text.mid(at + highlight.size())};
}

bool choosesInList(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

QVComboBoxListModel::QVComboBoxListModel(QVComboBoxListOwner *cell, QObject *parent)
    : QAbstractListModel(parent), cell(cell)
{
}

int QVComboBoxListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::min<qint64>(cell->numberOfItems(), INT_MAX));
}

QVariant QVComboBoxListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell->itemStringAtIndex(index.row()).value_or(QString());
}

Qt::ItemFlags QVComboBoxListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !cell->shouldSelectItemAtIndex(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void QVComboBoxListModel::reload()
{
    beginResetModel();
    endResetModel();
}

QVComboBoxItemDelegate::QVComboBoxItemDelegate(QVComboBoxListOwner *cell, QObject *parent)
    : QStyledItemDelegate(parent), cell(cell)
{
}

void QVComboBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem itemOption = option;
    initStyleOption(&itemOption, index);
    const QString text = itemOption.text;
    itemOption.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &itemOption, painter, widget);

    const bool enabled = itemOption.state.testFlag(QStyle::State_Enabled);
    const bool selected = itemOption.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setPen(itemOption.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect rect = itemOption.rect.adjusted(textMargin, 0, -textMargin, 0);
    const QFontMetrics plainMetrics(itemOption.font);
    const int baseline = rect.top() + (rect.height() - plainMetrics.height()) / 2 + plainMetrics.ascent();
    qreal x = rect.left() + qreal(cell->indentationForItemAtIndex(index.row()));
    const HighlightRuns runs = highlightRuns(text, cell->substringToHighlight());
    const QFont bold =
        runs.bold.isEmpty() ? itemOption.font : QVBoldFontCache::cachedBoldFontForFont(itemOption.font);
    const struct
    {
        const QString &text;
        const QFont &font;
    } pieces[] = {{runs.before, itemOption.font}, {runs.bold, bold}, {runs.after, itemOption.font}};
    painter->setClipRect(itemOption.rect);
    for (const auto &piece : pieces) {
        if (piece.text.isEmpty())
            continue;
        painter->setFont(piece.font);
        painter->drawText(QPointF(x, baseline), piece.text);
        x += QFontMetricsF(piece.font).horizontalAdvance(piece.text);
    }
    painter->restore();
}

QVComboBoxTextWidths::QVComboBoxTextWidths(const QFont &font)
    : measuredFont(font), metrics(font), advances(tableSize, -1.0)
{
}

int QVComboBoxTextWidths::width(const QString &text)
{
    qreal sum = 0;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // Zero-width spaces mark disabled items and add nothing.
        if (code == 0x200B)
            continue;
        if (code >= tableSize || character.isMark() || code < 0x20)
            return int(std::ceil(metrics.horizontalAdvance(text)));
        qreal &advance = advances[code];
        if (advance < 0)
            advance = metrics.horizontalAdvance(character);
        sum += advance;
    }
    return int(std::ceil(sum + qreal(text.size() + 7) / 8.0));
}

QSize QVComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int height = option.fontMetrics.height() + 2;
    const int row = index.row();
    if (!plainWidths || plainWidths->font() != option.font) {
        widths.clear();
        plainWidths.emplace(option.font);
        boldWidths.emplace(QVBoldFontCache::cachedBoldFontForFont(option.font));
    }
    if (widths.empty())
        widths.assign(size_t(std::max(cell->numberOfItems(), qint64(0))), -1);
    if (row >= 0 && size_t(row) < widths.size() && widths[size_t(row)] >= 0)
        return {widths[size_t(row)], height};
    const QString text = cell->itemStringAtIndex(row).value_or(QString());
    const HighlightRuns runs = highlightRuns(text, cell->substringToHighlight());
    int width = plainWidths->width(runs.before);
    if (!runs.bold.isEmpty())
        width += boldWidths->width(runs.bold) + plainWidths->width(runs.after);
    width += 2 * textMargin;
    if (row >= 0 && size_t(row) < widths.size())
        widths[size_t(row)] = width;
    return {width, height};
}

QVComboBoxListWindow::QVComboBoxListWindow(QVComboBoxListOwner *cell, QWidget *field)
    : QFrame(field, Qt::Popup), cell(cell), field(field), list(new QListView(this)),
      model(new QVComboBoxListModel(cell, this)), itemDelegate(new QVComboBoxItemDelegate(cell, this))
{
    setObjectName(QStringLiteral("comboBoxListWindow"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    list->setObjectName(QStringLiteral("comboBoxList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(itemDelegate);
    list->setModel(model);
    installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

bool QVComboBoxListWindow::coversEndingButton(const QRect &frame) const
{
    const auto *window = qobject_cast<const ZARNWindow *>(field->window());
    if (!window)
        return false;
    const QAbstractButton *endingButtons[] = {window->defaultButton(), window->cancelButton()};
    for (const QAbstractButton *button : endingButtons)
        if (button && button->isVisible() &&
            frame.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            return true;
    return false;
}

bool QVComboBoxListWindow::fitsOnScreen(const QRect &frame) const
{
    const QScreen *screen = field->screen();
    return screen && screen->availableGeometry().contains(frame);
}

int QVComboBoxListWindow::rowHeight() const
{
    return list->fontMetrics().height() + 2;
}

void QVComboBoxListWindow::placeByField()
{
    // Measured before its first showing, the list must already have the font it will be shown in.
    ensurePolished();
    list->ensurePolished();
    const int rows = std::clamp(model->rowCount(), 1, numberOfVisibleItems);
    const QSize size(field->width(), rows * rowHeight() + 2 * frameWidth());
    const QRect below(field->mapToGlobal(QPoint(0, field->height())), size);
    const QRect above(field->mapToGlobal(QPoint(0, -size.height())), size);
    setGeometry(coversEndingButton(below) && fitsOnScreen(above) ? above : below);
    // A hidden window gets its resize event only when shown; the widening reads the list's place now.
    list->setGeometry(contentsRect());
}

void QVComboBoxListWindow::scrollRowToTop(int row)
{
    pendingTopRow = row;
    if (!isVisible() || row < 0 || row >= model->rowCount())
        return;
    list->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
    pendingTopRow = -1;
}

int QVComboBoxListWindow::widestItemWidth()
{
    if (!widest || widestFont != list->font()) {
        widest = int(ZARNNSTableColumnAdditions::dataWidth(list, 0));
        widestFont = list->font();
    }
    return *widest;
}

void QVComboBoxListWindow::itemsChanged()
{
    widest.reset();
    itemDelegate->forgetWidths();
    model->reload();
}

void QVComboBoxListWindow::highlightChanged()
{
    widest.reset();
    itemDelegate->forgetWidths();
    list->viewport()->update();
}

void QVComboBoxListWindow::selectRow(int row)
{
    if (row < 0 || row >= model->rowCount()) {
        list->selectionModel()->clearSelection();
        return;
    }
    list->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

int QVComboBoxListWindow::selectedRow() const
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool QVComboBoxListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (choosesInList(key->key())) {
            cell->listKeyPressed(key->key());
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            hide();
        QCoreApplication::sendEvent(field, event);
        return true;
    }
    if (watched == this &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride)) {
        QCoreApplication::sendEvent(field, event);
        return true;
    }
    if (watched == list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                cell->listRowPressed(list->indexAt(mouse->position().toPoint()).row());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                cell->listRowReleased(list->indexAt(mouse->position().toPoint()).row());
            return true;
        }
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void QVComboBoxListWindow::setTopView(QWidget *view)
{
    top = view;
    if (top) {
        top->setParent(this);
        top->show();
    }
    list->setGeometry(contentsRect().adjusted(0, top ? top->height() : 0, 0, 0));
    if (top)
        top->setGeometry(QRect(contentsRect().topLeft(), QSize(contentsRect().width(), top->height())));
}

void QVComboBoxListWindow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // No layout: a layout would hold the window at the list's minimum size.
    setTopView(top);
}

void QVComboBoxListWindow::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (pendingTopRow >= 0)
        scrollRowToTop(pendingTopRow);
    cell->listRowsShown();
}

void QVComboBoxListWindow::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    cell->listClosed();
}
