// What a view that paginates itself offers the print operation. Every length is in points with y
// up (origin at the lower left), pages stacked in the view as the view chooses.
#pragma once

#include <QRectF>
#include <QSizeF>

class QPainter;

class ZARNPrintableView
{
public:
    virtual ~ZARNPrintableView() = default;
    // Paginates and gives the first and last page; the operation asks again before every print
    // and every preview, so that changed settings paginate anew.
    virtual bool knowsPageRange(int &firstPage, int &lastPage) = 0;
    // Where page `page` lies in the view.
    virtual QRectF rectForPage(int page) = 0;
    // Draws what lies in `rect` (a page's rectangle) on a painter that maps the view's y-up
    // coordinates onto the paper, clipped to the page.
    virtual void drawRect(QPainter &painter, const QRectF &rect) = 0;
    // Draws over the whole sheet after the page, in y-up coordinates of the paper (points).
    virtual void drawPageBorderWithSize(QPainter &painter, const QSizeF &paperSize)
    {
        static_cast<void>(painter);
        static_cast<void>(paperSize);
    }
};
