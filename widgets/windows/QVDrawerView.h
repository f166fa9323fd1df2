// The content of a drawer, tied to the window the drawer belongs to: keys its controls leave
// unhandled go on to that window, the full-screen command is the window's, and while the window
// shows a sheet an overlay takes every click, so that the drawer cannot change what the sheet is
// about. It repaints itself when the window becomes active or inactive.
#pragma once

#include "widgets/windows/QVDrawer.h"

#include <QPointer>
#include <QWidget>

class ZARNWindow;

// Covers the drawer while its window shows a sheet and swallows the clicks.
class QVDrawerOverlayView : public QWidget
{
    Q_OBJECT
public:
    explicit QVDrawerOverlayView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class QVDrawerView : public QWidget
{
    Q_OBJECT
public:
    explicit QVDrawerView(QWidget *parent = nullptr);
    ~QVDrawerView() override;

    QVDrawer *drawer() const { return drawerObject; }
    void setDrawer(QVDrawer *drawer) { drawerObject = drawer; }
    QWidget *drawerParentWindow() const { return parentWindow; }
    // Watches the window's sheets and activation in place of the previous window's. A sheet
    // already up covers the drawer at once.
    void setDrawerParentWindow(QWidget *window);
    // Where what the drawer leaves unhandled goes next: the parent window.
    QWidget *nextResponder() const { return parentWindow; }

    // The sheet on the parent window, or null.
    ZARNWindow *attachedSheet() const;
    // The overlay while a sheet is up, else null.
    QVDrawerOverlayView *sheetOverlayView() const { return overlay; }

    void toggleFullScreen();
    // Repaints the view and its direct children.
    void setLayersNeedDisplay();

    void windowWillBeginSheet();
    void windowDidEndSheet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forwardKey(QKeyEvent *event);

    QPointer<QVDrawer> drawerObject;
    QPointer<QWidget> parentWindow;
    QPointer<QVDrawerOverlayView> overlay;
    QMetaObject::Connection sheetConnection;
};
