// Qt's tree view gives the header its margin again at every layout of its rows, and the scroll
// area, then and whenever a scroll bar's range changes, lays out its children anew and raises both
// scroll bars' containers: each raise paints its scroll bar again, although neither moved and
// neither covers anything. For a register, that was both scroll bars painted (most of it gradient
// fills handed to other threads) at every entry added. The containers' own repaints are held back
// while Qt lays them out; a container that moved, resized, showed or hid is painted as Qt would
// have painted it. What a scroll bar shows (its range, its position) it still paints for itself.
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewHeldRepaints.h"

#include <QEvent>
#include <QScrollBar>

#include <utility>

namespace {

// Where a scroll bar's container is and whether it shows, to learn whether a layout changed it.
struct ContainerPlace
{
    QRect geometry;
    bool visible = false;
    bool operator==(const ContainerPlace &) const = default;
};

ContainerPlace placeOf(const QWidget &container)
{
    return {container.geometry(), container.isVisible()};
}

} // namespace

void ZARNOutlineView::layOutHoldingScrollBarRepaints(const std::function<void()> &layOut)
{
    // The scroll area keeps each bar in a container of its own; a bar given to the view some other
    // way is left to Qt.
    QWidget *containers[] = {horizontalScrollBar()->parentWidget(), verticalScrollBar()->parentWidget()};
    for (QWidget *container : containers)
        if (!container || container == this || container->parentWidget() != this) {
            layOut();
            return;
        }
    const ContainerPlace before[] = {placeOf(*containers[0]), placeOf(*containers[1])};
    {
        const ZARNOutlineViewHeldRepaints horizontal(containers[0]), vertical(containers[1]);
        layOut();
    }
    for (int i = 0; i < 2; ++i) {
        if (placeOf(*containers[i]) == before[i])
            continue;
        // Where the container was, and where it is now.
        update(before[i].geometry);
        containers[i]->update();
    }
}

void ZARNOutlineView::updateGeometries()
{
    // An outline on a page that its shown window does not show (the account's register while All
    // Accounts shows) is laid out when it shows: after a reset the layout walks every row, and
    // Qt's own delayed layout waits for the showing too.
    if (isOnHiddenPage()) {
        geometriesAwaitShow = true;
        return;
    }
    geometriesAwaitShow = false;
    layOutHoldingScrollBarRepaints([this] { QTreeView::updateGeometries(); });
}

bool ZARNOutlineView::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const bool handled = QTreeView::event(event);
        if (geometriesAwaitShow)
            updateGeometries();
        if (const std::function<void()> step = std::exchange(stepWhenShown, nullptr))
            step();
        return handled;
    }
    // The scroll area shows or hides its bars in a queued call after their ranges change.
    if (event->type() != QEvent::MetaCall)
        return QTreeView::event(event);
    bool handled = false;
    layOutHoldingScrollBarRepaints([&] { handled = QTreeView::event(event); });
    return handled;
}
