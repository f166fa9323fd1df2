// Selecting a pane fits the window to it. The window grows or shrinks by what the pane needs more or
// less than the tab view's content rect; the tab view follows the window by the same amount, as a
// view sized with its window does, so the result does not wait for a layout pass.

#include "widgets/windows/ZARNTabView.h"

#include "widgets/windows/QVNSWindowAdditions.h"

#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>
#include <limits>

ZARNTabBar::ZARNTabBar(ZARNTabView *tabView) : QTabBar(tabView), owner(tabView)
{
    setDrawBase(false);
    // Tabs keep the width they ask for, so the bar's size hint is the width layOutTabBar centres.
    setExpanding(false);
}

QSize ZARNTabBar::tabSizeHint(int index) const
{
    QSize hint = QTabBar::tabSizeHint(index);
    if (const ZARNTabViewItem *item = owner->tabViewItemAtIndex(index)) {
        const QSizeF text(fontMetrics().horizontalAdvance(item->label()), fontMetrics().height());
        // The base hint already covers the tab's text, so only the image's extra room is added: a
        // 50 × 16 label with an image measures 68 wide, which adds 18.
        hint.rwidth() += qCeil(item->sizeOfLabel(text).width() - text.width());
    }
    return hint;
}

void ZARNTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const ZARNTabViewItem *item = owner->tabViewItemAtIndex(index);
        // The style draws only the tab's shape; text and image come from the item's drawLabel
        // below.
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        if (!item)
            continue;
        const QSizeF text(fontMetrics().horizontalAdvance(item->label()), fontMetrics().height());
        const QSizeF label = item->sizeOfLabel(text);
        // Centred in the tab: a label 68 wide in a tab 100 wide starts 16 from its left edge.
        const QRectF labelRect(option.rect.x() + (option.rect.width() - label.width()) / 2,
                               option.rect.y() + (option.rect.height() - label.height()) / 2, label.width(),
                               label.height());
        painter.setPen(
            option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        item->drawLabel(painter, labelRect);
    }
}

void ZARNTabBar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // Changed tabs alter the bar's size hint, so the bar has to be centred again.
    owner->layOutTabBar();
}

ZARNTabView::ZARNTabView(QWidget *parent) : QStackedWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ZARNTabView::~ZARNTabView() = default;

ZARNTabViewItem *ZARNTabView::addTabViewItem(std::unique_ptr<ZARNTabViewItem> item)
{
    // The item enters the list and its page the stack before the tab is added: the bar looks the
    // item up by index for its size hint, and a first tab becomes current at once, which selects
    // that item. List, pages and tabs share one index.
    ZARNTabViewItem *added = item.get();
    items.push_back(std::move(item));
    addWidget(added->view());
    if (bar)
        bar->addTab(added->label());
    return added;
}

ZARNTabViewItem *ZARNTabView::tabViewItemAtIndex(int index) const
{
    // An empty stack's current index is -1, which gives null here.
    return index >= 0 && index < int(items.size()) ? items[size_t(index)].get() : nullptr;
}

ZARNTabViewItem *ZARNTabView::tabViewItemWithIdentifier(const QString &identifier) const
{
    for (const auto &item : items)
        if (item->identifier() == identifier)
            return item.get();
    return nullptr;
}

ZARNTabViewItem *ZARNTabView::selectedTabViewItem() const
{
    return tabViewItemAtIndex(currentIndex());
}

int ZARNTabView::indexOfTabViewItem(const ZARNTabViewItem *item) const
{
    for (size_t index = 0; index < items.size(); ++index)
        if (items[index].get() == item)
            return int(index);
    return -1;
}

void ZARNTabView::selectTabViewItemWithIdentifier(const QString &identifier)
{
    if (ZARNTabViewItem *item = tabViewItemWithIdentifier(identifier))
        selectTabViewItem(item);
}

// Expects an item of this tab view. The new page goes in before the old one comes out, so the
// other items' pages keep their indexes. Taking out the current page can make a neighbour current,
// so selectTabViewItem sets the index again after each exchange. The stack stays the old page's
// parent, hence the hide; deleting it is left to the caller.
void ZARNTabView::replacePage(ZARNTabViewItem *item, QWidget *page)
{
    const int index = indexOfTabViewItem(item);
    QWidget *old = item->view();
    insertWidget(index, page);
    if (old && old != page) {
        removeWidget(old);
        old->hide();
    }
    item->setView(page);
}

void ZARNTabView::selectTabViewItem(ZARNTabViewItem *item)
{
    const int index = indexOfTabViewItem(item);
    // Null or an item of another tab view selects nothing.
    if (index < 0)
        return;
    QWidget *custom = item->customView();
    QWidget *responder = nullptr;
    if (custom) {
        // A fresh placeholder stands in while the window fits, so that the old pane is not resized.
        QWidget *wanted = item->initialFirstResponder();
        // Only the custom view itself or a widget inside it is remembered; otherwise the item's
        // first responder becomes null further down.
        if (wanted && (wanted == custom || custom->isAncestorOf(wanted)))
            responder = wanted;
        QWidget *previous = item->view();
        auto *placeholder = new QWidget;
        placeholder->resize(1, 1);
        replacePage(item, placeholder);
        // The item's first pane is dropped for good once a custom view replaces it. On a later
        // selection the previous page is the custom view itself, which must survive.
        if (previous && previous != custom)
            previous->deleteLater();
    }
    setCurrentIndex(index);
    if (bar) {
        // The bar's currentChanged runs this method, so without the blocker a selection made in
        // code would start a second one inside itself.
        const QSignalBlocker quiet(bar);
        bar->setCurrentIndex(index);
    }
    // The custom view is measured while it is not a page, since the stack would stretch it to the
    // content rect and its own size would be lost.
    resizeToFitContent();
    if (custom && item->view() != custom) {
        QWidget *placeholder = item->view();
        replacePage(item, custom);
        delete placeholder;
        setCurrentIndex(index);
        item->setInitialFirstResponder(responder);
        if (responder)
            responder->setFocus(Qt::OtherFocusReason);
    }
    if (tabDelegate)
        tabDelegate->tabViewReallyDidSelectTabViewItem(this, item);
}

QRect ZARNTabView::windowFrameAfterSizeChange(const QRect &frame, qreal dW, qreal dH,
                                              quint64 windowResizeMode)
{
    // With top 100 and dH 50 the new top is 100 for a fixed top, 75 when centred, 50 otherwise.
    // Rounding can add a point: left 200, width 400 and dW 21, centred, span 189.5 to 610.5, which
    // becomes 189 to 611, a width of 422.
    QRectF grown(frame);
    grown.setWidth(grown.width() + dW);
    grown.setHeight(grown.height() + dH);
    // With y pointing down the frame's y is its top edge: a fixed top keeps it, a fixed bottom
    // moves it up by all of dH, a centred frame by half.
    if (windowResizeMode & topEdgeStays) {
    } else if (windowResizeMode & centredVertically) {
        grown.moveTop(grown.top() - dH / 2);
    } else {
        grown.moveTop(grown.top() - dH);
    }
    if (windowResizeMode & rightEdgeStays)
        grown.moveLeft(grown.left() - dW);
    else if (windowResizeMode & centredHorizontally)
        grown.moveLeft(grown.left() - dW / 2);
    return grown.toAlignedRect();
}

void ZARNTabView::growWindow(qreal dW, qreal dH, quint64 mode, bool constrainToScreen)
{
    QWidget *top = window();
    if (top == this)
        return;
    const QRect frame = top->frameGeometry();
    const QRect wanted = windowFrameAfterSizeChange(frame, dW, dH, mode);
    const QRect content = top->geometry();
    // The frame includes the title bar while setGeometry takes the content alone, so the offset
    // between the two is carried over.
    const QRect newContent(wanted.topLeft() + (content.topLeft() - frame.topLeft()),
                           content.size() + (wanted.size() - frame.size()));
    // Taken before the window changes: a layout may resize the tab view during setGeometry, and
    // the difference would then count twice, 300 becoming 380 instead of 340 for a growth of 40.
    const QSize tabViewSize = size() + (wanted.size() - frame.size());
    top->setGeometry(newContent);
    resize(tabViewSize);
    if (constrainToScreen)
        QVConstrainWindowToScreen(top);
}

void ZARNTabView::resizeToFitTabViewCustomView()
{
    const ZARNTabViewItem *item = selectedTabViewItem();
    if (!item || !item->customView())
        return;
    const QSize wanted = item->customView()->size();
    const QRect content = contentsRect();
    // A custom view of 480 × 360 in a content rect of 500 × 300 gives dW -20 and dH 60. A window
    // mode of 0 leaves the window as it is.
    const int dW = wanted.width() - content.width();
    const int dH = wanted.height() - content.height();
    if (window() != this && windowMode != 0)
        growWindow(dW, dH, windowMode, true);
}

QList<QWidget *> ZARNTabView::paneChildren(const ZARNTabViewItem *item) const
{
    QList<QWidget *> children;
    if (!item || !item->view())
        return children;
    // Hidden children count too; only those that are windows of their own are left out.
    for (QObject *child : item->view()->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
            children.append(widget);
    return children;
}

void ZARNTabView::resizeToFitContent()
{
    ZARNTabViewItem *item = selectedTabViewItem();
    if (item && item->customView()) {
        resizeToFitTabViewCustomView();
        return;
    }
    const QList<QWidget *> children = paneChildren(item);
    if (children.isEmpty())
        return;
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (const QWidget *child : children) {
        top = std::min(top, child->y());
        bottom = std::max(bottom, child->y() + child->height());
    }
    // The border holds the tab bar's margin. With height 300, border 30 and children from 10 to
    // 210, needed is 230 and growth 230 + 35 - 300 = -35. The content is then 235 high and the
    // children move down 5, to 15 from its top and 20 from its bottom.
    const int border = height() - contentsRect().height();
    const int needed = (bottom - top) + border;
    const int growth = needed + marginBelowContent + marginAboveContent - height();
    if (window() != this)
        growWindow(0, growth, topEdgeStays, false);
    // The children keep their distance from the pane's bottom edge, the lowest one 20 points above it.
    const int paneHeight = contentsRect().height();
    // The pane height is read after growWindow, which has already resized the tab view.
    for (QWidget *child : children)
        child->move(child->x(), child->y() + (paneHeight - marginBelowContent - bottom));
}

void ZARNTabView::resizeToFitContentXY()
{
    const QList<QWidget *> children = paneChildren(selectedTabViewItem());
    if (children.isEmpty())
        return;
    int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    for (const QWidget *child : children) {
        left = std::min(left, child->x());
        right = std::max(right, child->x() + child->width());
        top = std::min(top, child->y());
        bottom = std::max(bottom, child->y() + child->height());
    }
    const QRect content = contentsRect();
    // The 40 is 20 on either side; the 34 is 18 below and 16 above. Children from 10 to 310 in a
    // content 400 wide give dW -60, and each then moves 10 to the right.
    const int dW = (right - left) - content.width() + 40;
    const int dH = (bottom - top) - content.height() + 34;
    if (window() != this)
        growWindow(dW, dH, topEdgeStays | centredHorizontally, false);
    const int paneHeight = contentsRect().height();
    for (QWidget *child : children)
        child->move(child->x() + 20 - left, child->y() + (paneHeight - 18 - bottom));
}

bool ZARNTabView::showsTabBar() const
{
    // Asks isHidden rather than isVisible, which would be false as long as the window itself is
    // not shown.
    return bar && !bar->isHidden();
}

void ZARNTabView::setShowsTabBar(bool shows)
{
    // Without this return a repeated call would add or subtract the bar's height from the top
    // margin again.
    if (shows == showsTabBar())
        return;
    QMargins margins = contentsMargins();
    if (!bar) {
        bar = new ZARNTabBar(this);
        for (const auto &item : items)
            bar->addTab(item->label());
        // Set before the signal is connected, so that making the bar does not run a selection.
        bar->setCurrentIndex(currentIndex());
        connect(bar, &QTabBar::currentChanged, this, [this](int index) {
            if (ZARNTabViewItem *item = tabViewItemAtIndex(index))
                selectTabViewItem(item);
        });
    }
    const int barHeight = bar->sizeHint().height();
    margins.setTop(margins.top() + (shows ? barHeight : -barHeight));
    setContentsMargins(margins);
    bar->setVisible(shows);
    layOutTabBar();
}

void ZARNTabView::layOutTabBar()
{
    if (!bar)
        return;
    const QSize hint = bar->sizeHint();
    // An unchanged geometry ends here, so a layout change caused by setGeometry does not go round
    // again. A hint of 400 in a view 600 wide gives x 100; a hint of 700 is cut to 600 at x 0.
    if (bar->geometry() == QRect((width() - std::min(hint.width(), width())) / 2, 0,
                                 std::min(hint.width(), width()), hint.height()))
        return;
    bar->setGeometry((width() - std::min(hint.width(), width())) / 2, 0, std::min(hint.width(), width()),
                     hint.height());
}

void ZARNTabView::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    // The bar is a child of the stack but not one of its pages, so the stack does not place it.
    layOutTabBar();
}
