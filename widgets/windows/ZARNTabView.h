// A stack of panes with an optional tab bar that fits its window to the pane being selected, so that
// one window holds panes of different heights. A pane either keeps its own children, and the window
// takes their height plus a margin, or carries a custom view whose size the window takes.
#pragma once

#include "widgets/windows/ZARNTabViewItem.h"

#include <QRectF>
#include <QStackedWidget>
#include <QTabBar>

#include <memory>
#include <vector>

class ZARNTabView;

// What the tab view tells the object that runs it. The one call is optional.
class ZARNTabViewDelegate
{
public:
    virtual ~ZARNTabViewDelegate() = default;
    // After a selection, once the window has its new size and a custom view is in place.
    virtual void tabViewReallyDidSelectTabViewItem(ZARNTabView *, ZARNTabViewItem *) {}
};

// The tab bar of the tab view: a label with an image gets room for the image before its text.
class ZARNTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ZARNTabBar(ZARNTabView *tabView);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void tabLayoutChange() override;

private:
    ZARNTabView *owner;
};

class ZARNTabView : public QStackedWidget
{
    Q_OBJECT
public:
    // Which window edges stay when the window takes a custom view's size.
    enum WindowResizeBit : quint64 {
        topEdgeStays = 1,
        centredVertically = 2,    // only without topEdgeStays
        centredHorizontally = 16, // only without rightEdgeStays
        rightEdgeStays = 32,
    };
    // Space kept below the lowest and above the highest child of a pane when the window fits it.
    static constexpr int marginBelowContent = 20;
    static constexpr int marginAboveContent = 15;

    explicit ZARNTabView(QWidget *parent = nullptr);
    ~ZARNTabView() override;

    // The tab view takes the item and shows its view as a pane; a tab when the tab bar is shown.
    ZARNTabViewItem *addTabViewItem(std::unique_ptr<ZARNTabViewItem> item);
    int numberOfTabViewItems() const { return int(items.size()); }
    ZARNTabViewItem *tabViewItemAtIndex(int index) const;
    ZARNTabViewItem *tabViewItemWithIdentifier(const QString &identifier) const;
    ZARNTabViewItem *selectedTabViewItem() const;
    int indexOfTabViewItem(const ZARNTabViewItem *item) const;

    // Selects the item and fits the window to it; a custom view takes the pane's place.
    void selectTabViewItem(ZARNTabViewItem *item);
    void selectTabViewItemWithIdentifier(const QString &identifier);

    // Fits the window to the selected pane: to its custom view, else to its children's height.
    void resizeToFitContent();
    void resizeToFitTabViewCustomView();
    // Fits width and height to the selected pane's children, centring the window horizontally.
    void resizeToFitContentXY();

    quint64 contentResizeMode() const { return contentMode; }
    void setContentResizeMode(quint64 mode) { contentMode = mode; }
    quint64 windowResizeMode() const { return windowMode; }
    void setWindowResizeMode(quint64 mode) { windowMode = mode; }

    bool showsTabBar() const;
    void setShowsTabBar(bool shows);
    ZARNTabBar *tabBar() const { return bar; }
    // Centres the tab bar at the top at the width its tabs ask for.
    void layOutTabBar();

    // Not owned; it must outlive its use.
    ZARNTabViewDelegate *delegate() const { return tabDelegate; }
    void setDelegate(ZARNTabViewDelegate *delegate) { tabDelegate = delegate; }

    // The window frame after the window grows by dW × dH (negative shrinks), with the edges that
    // `windowResizeMode` keeps in place. The bits speak of a y axis pointing up ("the top edge
    // stays"); the frame is Qt's, y pointing down, and the answer is made whole points outward.
    static QRect windowFrameAfterSizeChange(const QRect &frame, qreal dW, qreal dH, quint64 windowResizeMode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void replacePage(ZARNTabViewItem *item, QWidget *page);
    void growWindow(qreal dW, qreal dH, quint64 mode, bool constrainToScreen);
    QList<QWidget *> paneChildren(const ZARNTabViewItem *item) const;

    std::vector<std::unique_ptr<ZARNTabViewItem>> items;
    ZARNTabBar *bar = nullptr;
    ZARNTabViewDelegate *tabDelegate = nullptr;
    quint64 contentMode = 1;
    quint64 windowMode = topEdgeStays | centredHorizontally;
};
