// The pieces of the alignment window's page: a faded copy of the sample checks where they were last
// printed, the sample checks the user moves, a measuring grid over both that lets the mouse through,
// and the test page that prints the sample checks over the same grid. The grid stays at the page's
// origin while the checks move, so the printout and the screen can be compared line for line.
#pragma once

#include "checks/TLMCheckPrintingView.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QWidget>

class QPainter;
class TLMCheckPrintingAdjustAlignmentCheckPrintingView;

// One line of the grid, in y-up points of the page.
struct TLMCheckAlignmentGridLine
{
    QLineF line;
    bool major = false;
};

// The grid of a frame of `frameSize`: every 10 points over the right half of the page and most of
// its height, a major line every 50.
QList<TLMCheckAlignmentGridLine> TLMCheckAlignmentGridLines(const QSizeF &frameSize);
// Draws the grid in y-up coordinates with the major and minor colours.
void TLMCheckAlignmentDrawGrid(QPainter &painter, const QSizeF &frameSize, const QColor &major,
                               const QColor &minor);

// Told where the movable drawing went: its origin in the page, y up.
class TLMCheckPrintingAdjustAlignmentCheckPrintingViewDelegate
{
public:
    virtual ~TLMCheckPrintingAdjustAlignmentCheckPrintingViewDelegate() = default;
    virtual void checkPrintingAdjustAlignmentCheckPrintingViewAlignmentDidChange(
        TLMCheckPrintingAdjustAlignmentCheckPrintingView &view, const QPoint &origin) = 0;
};

// A widget that shows a check printing view's test page, y up, at its own size.
class TLMCheckPrintingAdjustAlignmentPageWidget : public QWidget, public TLMCheckPrintingView
{
    Q_OBJECT

public:
    explicit TLMCheckPrintingAdjustAlignmentPageWidget(QWidget *parent = nullptr);
    // The widget's origin in the y-up page of `pageHeight`, and back.
    QPoint pageOrigin() const;
    void setPageOrigin(const QPoint &origin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawPage(QPainter &painter);
};

// The sample checks at the last printed offsets, faded.
class TLMCheckPrintingAdjustAlignmentBaseCheckPrintingView : public TLMCheckPrintingAdjustAlignmentPageWidget
{
    Q_OBJECT

public:
    using TLMCheckPrintingAdjustAlignmentPageWidget::TLMCheckPrintingAdjustAlignmentPageWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The sample checks the user drags, or moves with the arrow keys and "." (back to the origin).
class TLMCheckPrintingAdjustAlignmentCheckPrintingView : public TLMCheckPrintingAdjustAlignmentPageWidget
{
    Q_OBJECT

public:
    explicit TLMCheckPrintingAdjustAlignmentCheckPrintingView(QWidget *parent = nullptr);
    void setDelegate(TLMCheckPrintingAdjustAlignmentCheckPrintingViewDelegate *delegate)
    {
        m_delegate = delegate;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dragTo(const QPoint &location);
    void moveTo(const QPoint &origin);

    TLMCheckPrintingAdjustAlignmentCheckPrintingViewDelegate *m_delegate = nullptr;
    // In window coordinates, whole pixels: the drawing moves by whole points.
    QPoint m_lastDragLocation;
};

// The green grid over the page; mouse events pass through to the drawing below.
class TLMCheckPrintingAdjustAlignmentOverlayView : public QWidget
{
    Q_OBJECT

public:
    explicit TLMCheckPrintingAdjustAlignmentOverlayView(QWidget *parent = nullptr);
    static QColor majorColor();
    static QColor minorColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The test page: the sample checks at the adjustments, then the grey grid, which the adjustments do
// not move. Printed only.
class TLMCheckPrintingAdjustAlignmentPrintingView : public TLMCheckPrintingView
{
public:
    explicit TLMCheckPrintingAdjustAlignmentPrintingView(const QSizeF &frameSize) : m_frame(frameSize) {}
    void drawRect(QPainter &painter, const QRectF &rect) override;
    static QColor majorColor();
    static QColor minorColor();

private:
    QSizeF m_frame;
};
