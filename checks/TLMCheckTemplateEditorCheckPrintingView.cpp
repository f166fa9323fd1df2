/*
 * Turns mouse and key input into a selection of template elements and into new "Position" values
 * written straight into those elements, then paints the page with a frame round each selected one.
 * The event handlers flip widget coordinates to y-up page points, and the selection and drag code
 * works in page points from there on. A press on an element records copies of the selected
 * elements, the origin and their united box. Each move works from that record, not from the
 * previous move, and a release applies a last move and drops the copies.
 */
#include "checks/TLMCheckTemplateEditorCheckPrintingView.h"

#include "foundation/numbers/QVGeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

const QString positionKey = QStringLiteral("Position");
const QString sizeKey = QStringLiteral("Size");

// Positions are stored in the text form of a size, with x in place of the width and y in place of
// the height.
QString pointText(const QPointF &point)
{
    return QVStringFromSize(QSizeF(point.x(), point.y()));
}

QRectF elementBox(const TLMCheckDictionary &element)
{
    return {element.point(positionKey), element.size(sizeKey)};
}

bool holds(const TLMCheckDictionaryList &list, const TLMCheckDictionaryRef &element)
{
    return list.contains(element);
}

} // namespace

TLMCheckTemplateEditorCheckPrintingView::TLMCheckTemplateEditorCheckPrintingView(const QRectF &frame,
                                                                                 QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame.toRect());
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not erase the background under this attribute, so paintEvent has to cover the whole
    // widget. It does so with an image filled white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("templateView"));
    setAccessibleName(tr("Check Template Page"));
}

QPointF TLMCheckTemplateEditorCheckPrintingView::pointFromWidget(const QPointF &position) const
{
    // With a height of 792, a click at widget y 100 is page y 692. The same subtraction turns it
    // back, so both directions depend on the widget's current height.
    return {position.x(), height() - position.y()};
}

QPointF TLMCheckTemplateEditorCheckPrintingView::widgetFromPoint(const QPointF &point) const
{
    return {point.x(), height() - point.y()};
}

void TLMCheckTemplateEditorCheckPrintingView::setSelectedElements(const TLMCheckDictionaryList &elements)
{
    m_selectedElements = elements;
    update();
    selectionDidChange();
}

void TLMCheckTemplateEditorCheckPrintingView::selectionDidChange()
{
    if (m_delegate)
        m_delegate->checkTemplateEditorCheckPrintingViewSelectionDidChange(*this);
}

void TLMCheckTemplateEditorCheckPrintingView::selectionDidMove()
{
    if (m_delegate)
        m_delegate->checkTemplateEditorCheckPrintingViewSelectionDidMove(*this);
}

bool TLMCheckTemplateEditorCheckPrintingView::isCheckElement(const TLMCheckDictionary &element) const
{
    if (!checkTemplate())
        return false;
    // Elements are compared by address, so a deep copy with the same content does not count as a
    // check element.
    for (const TLMCheckDictionaryRef &candidate :
         checkTemplate()->elements(TLMCheckDictionary::checkElementsKey))
        if (candidate.get() == &element)
            return true;
    return false;
}

QList<QRectF> TLMCheckTemplateEditorCheckPrintingView::boxesOfElement(const TLMCheckDictionary &element,
                                                                      bool checkElement) const
{
    const QRectF box = elementBox(element);
    if (!checkElement || !checkTemplate())
        return {box};
    const TLMCheckDictionary &checkTemplate = *this->checkTemplate();
    const QPointF first = checkTemplate.point(QStringLiteral("First Check Position"));
    // Checks run down a y-up page, so each one lies a pitch lower. With a check height of 200, a
    // spacing of 10 and a first check at y 500, the offsets are 500, 290 and 80.
    const double pitch = checkTemplate.size(QStringLiteral("Check Size")).height() +
                         checkTemplate.number(QStringLiteral("Vertical Spacing"));
    QList<QRectF> boxes;
    // At least one box is returned even for a count of zero, which paintEvent relies on when it
    // takes the first.
    const int checks = std::max(1, checksDown());
    for (int k = 0; k < checks; ++k)
        boxes.append(box.translated(first.x(), first.y() - k * pitch));
    return boxes;
}

TLMCheckDictionaryRef
TLMCheckTemplateEditorCheckPrintingView::elementAtPoint(const QPointF &point,
                                                        const TLMCheckDictionaryList &candidates) const
{
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        const TLMCheckDictionaryRef &element = candidates[i];
        for (const QRectF &box : boxesOfElement(*element, isCheckElement(*element)))
            if (box.contains(point))
                return element;
    }
    return nullptr;
}

QRectF TLMCheckTemplateEditorCheckPrintingView::unionOfSelectedBoxes() const
{
    // Check elements are united in the check's own coordinates, without the offset of the first
    // check, which is why dragTo can compare this box with "Check Size".
    QRectF united;
    for (const TLMCheckDictionaryRef &element : m_selectedElements)
        united = united.isNull() ? elementBox(*element) : united.united(elementBox(*element));
    return united;
}

void TLMCheckTemplateEditorCheckPrintingView::pressAt(const QPointF &point, bool extending)
{
    if (!checkTemplate())
        return;
    const TLMCheckDictionaryList pageElements =
        checkTemplate()->elements(TLMCheckDictionary::pageElementsKey);
    const TLMCheckDictionaryList checkElements =
        checkTemplate()->elements(TLMCheckDictionary::checkElementsKey);
    TLMCheckDictionaryList candidates;
    if (extending && !m_selectedElements.isEmpty()) {
        // The selection never mixes the two lists: only the first selected element's list is asked.
        const TLMCheckDictionaryRef &first = m_selectedElements.first();
        if (holds(checkElements, first))
            candidates = checkElements;
        else if (holds(pageElements, first))
            candidates = pageElements;
        else
            return;
    } else {
        // The search runs from the end of the list, so a check element wins over a page element
        // where the two overlap.
        candidates = pageElements + checkElements;
    }

    const TLMCheckDictionaryRef hit = elementAtPoint(point, candidates);
    // A click on nothing clears the selection, even with an extending key held.
    if (!hit) {
        m_selectedElements.clear();
        selectionDidChange();
        update();
        return;
    }
    if (extending) {
        // An extending click toggles: an element already selected is taken out, another is added
        // at the end. It returns before the drag record is made, so it never starts a drag.
        if (!m_selectedElements.removeOne(hit))
            m_selectedElements.append(hit);
        selectionDidChange();
        update();
        return;
    }
    // Clicking an element already selected keeps the whole selection, so that it moves as one.
    if (!m_selectedElements.contains(hit))
        m_selectedElements = {hit};
    selectionDidChange();
    update();
    // Copies keep the positions as they were at the press. The two lists are paired by index in
    // dragTo, so they must be filled in the same order.
    m_draggingElements.clear();
    for (const TLMCheckDictionaryRef &element : m_selectedElements)
        m_draggingElements.append(element->deepCopy());
    m_draggingSelection = true;
    m_draggingOrigin = point;
    m_draggingBox = unionOfSelectedBoxes();
    m_draggingBoxOrigin = m_draggingBox.topLeft();
}

void TLMCheckTemplateEditorCheckPrintingView::dragTo(const QPointF &point)
{
    // Moves and releases also arrive after a press that hit nothing or only extended the
    // selection, and those must not move anything.
    if (!m_draggingSelection || !checkTemplate() || m_selectedElements.isEmpty())
        return;
    // Whole points only, so positions keep the fractions they had.
    double dx = std::trunc(point.x() - m_draggingOrigin.x());
    // Truncation goes toward zero: a pull of 2.7 points counts as 2, and one of -0.9 as 0.
    double dy = std::trunc(point.y() - m_draggingOrigin.y());
    // The offset is the total since the press, so it is added to the box's origin and not to where
    // the last move left the box.
    m_draggingBox.moveTopLeft(m_draggingBoxOrigin + QPointF(dx, dy));
    // The first element can speak for the rest, since a selection made by clicks holds elements of
    // one list.
    const bool pageElement = !isCheckElement(*m_selectedElements.first());
    const QSizeF bounds =
        checkTemplate()->size(pageElement ? QStringLiteral("Paper Size") : QStringLiteral("Check Size"));
    // Only the side moved toward holds the box back: a selection already outside comes in freely.
    // QRectF's top is the smaller y, which is the bottom edge with y up.
    const double left = m_draggingBox.x();
    const double right = m_draggingBox.x() + m_draggingBox.width();
    const double bottom = m_draggingBox.y();
    const double top = m_draggingBox.y() + m_draggingBox.height();
    // With a check 500 wide and a box whose right edge was at 480, a pull of 30 puts the edge at
    // 510. The excess of 10 comes off, dx becomes 20 and the edge stops at 500.
    if (dx > 0 && right > bounds.width())
        dx -= right - bounds.width();
    else if (dx < 0 && left < 0)
        dx -= left;
    if (dy > 0 && top > bounds.height())
        dy -= top - bounds.height();
    else if (dy < 0 && bottom < 0)
        dy -= bottom;
    // New positions are computed from the copies but written into the template's own elements. The
    // second bound covers a selection that has grown since the press.
    for (qsizetype i = 0; i < m_selectedElements.size() && i < m_draggingElements.size(); ++i)
        m_selectedElements[i]->setValue(
            positionKey, pointText(m_draggingElements[i]->point(positionKey) + QPointF(dx, dy)));
    update();
}

void TLMCheckTemplateEditorCheckPrintingView::releaseAt(const QPointF &point)
{
    dragTo(point);
    // Sent after the last move is applied, and also after a plain click that moved nothing.
    selectionDidMove();
    m_draggingSelection = false;
    m_draggingElements.clear();
}

// Only the positions change here. Redrawing and telling the delegate are left to keyPressEvent.
void TLMCheckTemplateEditorCheckPrintingView::nudgeSelection(double dx, double dy)
{
    for (const TLMCheckDictionaryRef &element : m_selectedElements)
        element->setValue(positionKey, pointText(element->point(positionKey) + QPointF(dx, dy)));
}

void TLMCheckTemplateEditorCheckPrintingView::mousePressEvent(QMouseEvent *event)
{
    // A field holding text it cannot take keeps the keyboard, and then the click is ignored.
    setFocus(Qt::MouseFocusReason);
    // When no widget at all has the focus, the press still goes through.
    if (!hasFocus() && QApplication::focusWidget() && QApplication::focusWidget() != this)
        return;
    const Qt::KeyboardModifiers extend = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    pressAt(pointFromWidget(event->position()), (event->modifiers() & extend) != 0);
}

void TLMCheckTemplateEditorCheckPrintingView::mouseMoveEvent(QMouseEvent *event)
{
    dragTo(pointFromWidget(event->position()));
}

void TLMCheckTemplateEditorCheckPrintingView::mouseReleaseEvent(QMouseEvent *event)
{
    releaseAt(pointFromWidget(event->position()));
    QWidget::mouseReleaseEvent(event);
}

void TLMCheckTemplateEditorCheckPrintingView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Up adds to y because page points run upward.
        nudgeSelection(0, 1);
        break;
    case Qt::Key_Down:
        nudgeSelection(0, -1);
        break;
    case Qt::Key_Right:
        nudgeSelection(1, 0);
        break;
    case Qt::Key_Left:
        nudgeSelection(-1, 0);
        break;
    default:
        break;
    }
    update();
    selectionDidMove();
    event->accept();
}

void TLMCheckTemplateEditorCheckPrintingView::paintEvent(QPaintEvent *)
{
    // The page is drawn at 72 dots per inch, one pixel a point as printed, so that its fonts keep
    // their size in points beside the elements' boxes: a screen's 96 would draw the words a third
    // larger than the boxes and lines measured for them.
    const qreal ratio = devicePixelRatioF();
    // At a pixel ratio of 2, a 612 by 792 widget gets an image of 1224 by 1584 pixels.
    QImage page((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(72 / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(ratio, ratio);
    // Together with the flip below, this puts the page's origin at the bottom left: with a height
    // of 792, page point (10, 700) lands at widget point (10, 92).
    painter.translate(0, height());
    painter.scale(1, -1);
    const QSizeF paper = checkTemplate() ? checkTemplate()->size(QStringLiteral("Paper Size")) : QSizeF();
    drawRect(painter, QRectF(QPointF(0, 0), paper.isEmpty() ? QSizeF(size()) : paper));

    QColor frame = palette().color(QPalette::Highlight);
    frame.setAlphaF(0.8);
    painter.setPen(QPen(frame, 2));
    painter.setBrush(Qt::NoBrush);
    for (const TLMCheckDictionaryRef &element : m_selectedElements) {
        // A check element is framed on the first check only.
        const QRectF box = boxesOfElement(*element, isCheckElement(*element)).first();
        // The pen is 2 wide and centred on its path, so moving the path out by 1 keeps the stroke
        // outside the element's box.
        painter.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 2, 2);
    }
    painter.end();
    // Set only after painting: a painter opened on an image that already had the ratio would apply
    // it a second time on top of the scale above.
    page.setDevicePixelRatio(ratio);
    QPainter(this).drawImage(QPointF(0, 0), page);
}
