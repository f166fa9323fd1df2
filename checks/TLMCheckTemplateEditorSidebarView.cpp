/*
 * Fills the widget with a gradient whose end point is taken from the current height at each paint,
 * so it spans the panel after a resize.
 */
#include "checks/TLMCheckTemplateEditorSidebarView.h"

#include "widgets/drawing/ZARNShading.h"

#include <QPainter>

void TLMCheckTemplateEditorSidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ZARNShading shading;
    shading.setStartColorComponents({206 / 255.0, 215 / 255.0, 233 / 255.0, 1});
    shading.setEndColorComponents({241 / 255.0, 1, 1, 1});
    shading.setStartPoint(QPointF(0, 0));
    shading.setEndPoint(QPointF(0, height()));
    shading.drawShading(painter);
}
