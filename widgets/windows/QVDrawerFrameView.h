// The panel a drawer is drawn on: a rounded, bordered grey panel whose corners are rounded only on
// the side away from the window, greyer while the window is active. It fills its parent, lies
// behind the drawer's controls and never takes the mouse. The program keeps a light palette, so
// the greys are those of a light appearance.
#pragma once

#include "widgets/windows/QVDrawer.h"
#include <QColor>

#include <QPointer>
#include <QWidget>

class QVDrawerFrameView : public QWidget
{
    Q_OBJECT
public:
    // The corners, as bits.
    enum Corner : unsigned { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };
    static constexpr double cornerRadius = 11.0;
    static constexpr double borderWidth = 0.5;

    explicit QVDrawerFrameView(QWidget *parent = nullptr);
    ~QVDrawerFrameView() override;

    QVDrawer *drawer() const { return drawerObject; }
    void setDrawer(QVDrawer *drawer) { drawerObject = drawer; }
    QWidget *drawerParentWindow() const { return parentWindow; }
    // Repaints when this window becomes active or inactive, in place of the previous one.
    void setDrawerParentWindow(QWidget *window);

    // The window edge the drawer is on (0 left, 1 bottom, 2 right, 3 top; 2 at first). Edges past
    // 3 are kept but change no corners.
    unsigned edge() const { return drawerEdge; }
    void setEdge(unsigned edge);
    unsigned roundedCorners() const { return corners; }

    // Grey 0.8 while the view's window is active, 0.9 while it is not.
    QColor backgroundColor() const;
    // Grey 0.85 while active, 0.95 while not.
    QColor borderColor() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVDrawer> drawerObject;
    QPointer<QWidget> parentWindow;
    unsigned drawerEdge = 2;
    unsigned corners = topRight | bottomRight;
};
