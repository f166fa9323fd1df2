// The page of the check template editor: the template drawn as the test page shows it, with a frame
// around each selected element. A click selects the topmost element under it (a check element on any
// check of the page), Shift, Ctrl or Alt extends the selection within the list of its first element,
// a drag moves the selection in whole points without letting it leave the check (or the paper) on
// the side it moves toward, and the arrow keys nudge it one point at a time without bounds.
#pragma once

#include "checks/TLMCheckPrintingView.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

class TLMCheckTemplateEditorCheckPrintingView;

// Told about the selection; each call does nothing unless overridden.
class TLMCheckTemplateEditorCheckPrintingViewDelegate
{
public:
    virtual ~TLMCheckTemplateEditorCheckPrintingViewDelegate() = default;
    // The set of selected elements changed.
    virtual void
    checkTemplateEditorCheckPrintingViewSelectionDidChange(TLMCheckTemplateEditorCheckPrintingView &)
    {
    }
    // The selected elements may have moved: after every click and every key.
    virtual void
    checkTemplateEditorCheckPrintingViewSelectionDidMove(TLMCheckTemplateEditorCheckPrintingView &)
    {
    }
};

class TLMCheckTemplateEditorCheckPrintingView : public QWidget, public TLMCheckPrintingView
{
    Q_OBJECT
public:
    explicit TLMCheckTemplateEditorCheckPrintingView(const QRectF &frame, QWidget *parent = nullptr);

    // The very elements of the template's lists, in the order they were selected.
    const TLMCheckDictionaryList &selectedElements() const { return m_selectedElements; }
    // Replaces the selection, redraws and tells the delegate.
    void setSelectedElements(const TLMCheckDictionaryList &elements);
    // Empties the selection without telling the delegate.
    void clearSelectionQuietly() { m_selectedElements.clear(); }

    void setDelegate(TLMCheckTemplateEditorCheckPrintingViewDelegate *delegate) { m_delegate = delegate; }
    TLMCheckTemplateEditorCheckPrintingViewDelegate *delegate() const { return m_delegate; }

    // The one turn from the widget's y-down pixels to the page's y-up points.
    QPointF pointFromWidget(const QPointF &position) const;
    QPointF widgetFromPoint(const QPointF &point) const;

    // The topmost element (of `candidates`, last drawn first) one of whose boxes holds `point`.
    TLMCheckDictionaryRef elementAtPoint(const QPointF &point,
                                         const TLMCheckDictionaryList &candidates) const;
    // Where an element lies on the page: its own box for a page element, its box on every check
    // of the page for a check element.
    QList<QRectF> boxesOfElement(const TLMCheckDictionary &element, bool checkElement) const;
    // Whether the element is one of the template's check elements.
    bool isCheckElement(const TLMCheckDictionary &element) const;

    // The drag steps, in page points: a press, a move, a release.
    void pressAt(const QPointF &point, bool extending);
    void dragTo(const QPointF &point);
    void releaseAt(const QPointF &point);
    // Moves the selection by whole points, for the arrow keys.
    void nudgeSelection(double dx, double dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectionDidChange();
    void selectionDidMove();
    QRectF unionOfSelectedBoxes() const;

    TLMCheckDictionaryList m_selectedElements;
    TLMCheckTemplateEditorCheckPrintingViewDelegate *m_delegate = nullptr;
    TLMCheckDictionaryList m_draggingElements;
    bool m_draggingSelection = false;
    QPointF m_draggingOrigin;
    QRectF m_draggingBox;
    QPointF m_draggingBoxOrigin;
};
