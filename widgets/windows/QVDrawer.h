// A panel that opens on one edge of its window and closes again: the document window's accounts
// list. On this desktop the panel is a pane of the window itself (a splitter pane) rather than a
// window of its own, so it opens and closes at once, without sliding.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>

class QWidget;

class QVDrawer : public QObject
{
    Q_OBJECT
public:
    enum State { closed = 0, opening = 1, open = 2, closing = 3 };
    // The window edges a drawer opens on.
    enum Edge : unsigned { leftEdge = 0, bottomEdge = 1, rightEdge = 2, topEdge = 3 };

    explicit QVDrawer(QObject *parent = nullptr);
    ~QVDrawer() override;

    QWidget *parentWindow() const { return parent; }
    void setParentWindow(QWidget *window) { parent = window; }
    // The panel shown while the drawer is open. In a splitter it becomes the pane on the drawer's
    // edge; anywhere else it is only shown and hidden.
    QWidget *contentView() const { return content; }
    void setContentView(QWidget *view);

    // The panel's size while open; until set, the content view's size. Across a splitter only the
    // side along it counts (the width of a left or right pane).
    QSizeF contentSize() const;
    void setContentSize(const QSizeF &size);

    State state() const { return currentState; }
    // The edge the drawer is open on, or was last opened on; the left edge before the first opening.
    unsigned edge() const { return currentEdge; }

    // Opens on `edge` (0 left, 1 bottom, 2 right, 3 top; other values count as the left edge),
    // moving an open drawer to that edge.
    void openOnEdge(unsigned edge);
    void close();
    // Opens on its edge while closed or closing, else closes.
    void toggle();

Q_SIGNALS:
    // After the drawer opened on `edge` (also when it moved there).
    void didOpen(unsigned edge);
    void didClose();

protected:
    // Takes the content size into a splitter that had none to share when the drawer opened.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeInSplitter();

    QPointer<QWidget> parent;
    QPointer<QWidget> content;
    QSizeF size;
    State currentState = closed;
    unsigned currentEdge = leftEdge;
    // The splitter waited for, until its first layout.
    QPointer<QWidget> awaitedSplitter;
};
