// The small floating window beside a to/from or description box that holds the case-variant
// replace button while the box's list is closed. It never takes the focus from the box, stays
// above the window it belongs to and moves with it. Its background is a rounded, slightly
// translucent panel where the window system composites, else an opaque rectangle (no blurred
// material exists here to stand behind it).
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class TLMEntryDetailReplaceWindow : public QWidget
{
    Q_OBJECT
public:
    // A window of `parentWindow`, which owns it; `cornerRadius` rounds a composited background.
    TLMEntryDetailReplaceWindow(QWidget *parentWindow, int cornerRadius);

    bool isTranslucent() const { return translucent; }
    // Puts the window at `frame` (screen coordinates) kept inside its screen's available area.
    void setFrameInsideScreen(const QRect &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> followed;
    QPoint followedAt;
    int radius;
    bool translucent;
};
