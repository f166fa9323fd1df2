/*
 * Opens and closes a panel by showing and hiding its content, and gives it a place and a length
 * when its parent is a splitter. Opening and resizing both go through placeInSplitter. If the
 * splitter has no length to share yet, an event filter waits for its first real size and places
 * the pane then.
 */
#include "widgets/windows/QVDrawer.h"

#include <QEvent>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

QVDrawer::QVDrawer(QObject *parent) : QObject(parent) {}

QVDrawer::~QVDrawer() = default;

void QVDrawer::setContentView(QWidget *view)
{
    content = view;
    if (content)
        content->setVisible(currentState == open);
}

QSizeF QVDrawer::contentSize() const
{
    // A size never set is invalid, so the content's current size stands in; without content the
    // invalid size is returned.
    if (size.isValid() || !content)
        return size;
    return content->size();
}

void QVDrawer::setContentSize(const QSizeF &newSize)
{
    size = newSize;
    if (currentState == open)
        placeInSplitter();
}

bool QVDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == awaitedSplitter && (event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
        awaitedSplitter->width() > 0 && awaitedSplitter->height() > 0) {
        // The wait ends before placing, so that placeInSplitter can start a new one if the sizes
        // still add up to nothing.
        awaitedSplitter->removeEventFilter(this);
        awaitedSplitter = nullptr;
        // The drawer may have been closed during the wait.
        if (currentState == open)
            placeInSplitter();
    }
    return QObject::eventFilter(watched, event);
}

void QVDrawer::openOnEdge(unsigned edge)
{
    currentEdge = edge <= topEdge ? edge : leftEdge;
    currentState = open;
    if (content) {
        placeInSplitter();
        content->show();
    }
    Q_EMIT didOpen(currentEdge);
}

void QVDrawer::close()
{
    if (currentState == closed)
        return;
    currentState = closed;
    if (content)
        content->hide();
    Q_EMIT didClose();
}

void QVDrawer::toggle()
{
    if (currentState == closed || currentState == closing)
        openOnEdge(currentEdge);
    else
        close();
}

// The pane goes first for the left and top edges, last for the others; the splitter turns to run
// across the edge, and the pane takes its content size out of the splitter's length.
void QVDrawer::placeInSplitter()
{
    auto *splitter = qobject_cast<QSplitter *>(content ? content->parentWidget() : nullptr);
    if (!splitter)
        return;
    const bool across = currentEdge == leftEdge || currentEdge == rightEdge;
    splitter->setOrientation(across ? Qt::Horizontal : Qt::Vertical);
    const bool first = currentEdge == leftEdge || currentEdge == topEdge;
    // The content is already one of the splitter's panes, so this moves it, and count() - 1 is the
    // last position.
    splitter->insertWidget(first ? 0 : splitter->count() - 1, content);
    const QSizeF wanted = contentSize();
    const int length = int(across ? wanted.width() : wanted.height());
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(content);
    int total = 0;
    for (int s : sizes)
        total += s;
    // Two panes at least are needed, which also keeps the division by the number of other panes
    // below from dividing by zero.
    if (sizes.size() < 2 || length <= 0)
        return;
    if (total <= 0) {
        // Not laid out yet: the pane takes its size once the splitter has one.
        if (awaitedSplitter != splitter) {
            if (awaitedSplitter)
                awaitedSplitter->removeEventFilter(this);
            awaitedSplitter = splitter;
            splitter->installEventFilter(this);
        }
        return;
    }
    const int others = sizes.size() - 1;
    // The other panes share the rest equally, whatever they had before: a length of 200 out of
    // 1000 leaves two others 400 each. A length beyond the total leaves them 0.
    for (int i = 0; i < sizes.size(); ++i)
        sizes[i] = i == index ? length : std::max(0, (total - length) / others);
    splitter->setSizes(sizes);
}
