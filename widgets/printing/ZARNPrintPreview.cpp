/*
 * Shows one page by asking the operation to draw it into an image, which is then centred on a grey
 * ground. paginate sets the page range that setPage and paintEvent rely on, so it has to run
 * before a page can appear.
 */
#include "widgets/printing/ZARNPrintPreview.h"

#include "widgets/printing/ZARNPrintOperation.h"

#include <QImage>
#include <QPainter>

ZARNPrintPreview::ZARNPrintPreview(ZARNPrintOperation *operation, QWidget *parent)
    : QWidget(parent), m_operation(operation)
{
    setObjectName(QStringLiteral("printPanel_Preview"));
    setAccessibleName(tr("Preview"));
    setMinimumSize(260, 330);
}

void ZARNPrintPreview::paginate()
{
    const auto [first, last] = m_operation->paginate();
    m_firstPage = first;
    m_lastPage = last;
    // Page 7 becomes 5 when only 1 to 5 remain. Zero stands for no page, and the next range that
    // has pages clamps it up to the first.
    m_page = first > last ? 0 : std::clamp(m_page, first, last);
    update();
    // Sent even when the page stays the same, since the range may have changed.
    Q_EMIT pageChanged();
}

void ZARNPrintPreview::setPage(int page)
{
    // std::clamp requires the lower bound not to exceed the upper.
    if (m_firstPage > m_lastPage)
        return;
    page = std::clamp(page, m_firstPage, m_lastPage);
    if (page == m_page)
        return;
    m_page = page;
    update();
    Q_EMIT pageChanged();
}

void ZARNPrintPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    const QSizeF paper = m_operation->paperSize();
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    if (paper.isEmpty() || area.isEmpty())
        return;
    // The smaller ratio makes the whole sheet fit: paper of 612 by 792 in an area of 244 by 314
    // gives about 0.396, from the height.
    const double scale = std::min(area.width() / paper.width(), area.height() / paper.height());
    const QSizeF shown = paper * scale;
    const QPointF origin(area.x() + (area.width() - shown.width()) / 2,
                         area.y() + (area.height() - shown.height()) / 2);
    // The page is drawn at 72 dots per inch, as printed, so that fonts keep their size in points.
    const qreal ratio = devicePixelRatioF();
    QImage page((shown * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(72 / 0.0254);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    page.fill(Qt::white);
    if (m_page >= m_firstPage && m_page <= m_lastPage && m_firstPage <= m_lastPage) {
        QPainter pagePainter(&page);
        pagePainter.setRenderHint(QPainter::Antialiasing);
        pagePainter.setRenderHint(QPainter::TextAntialiasing);
        pagePainter.scale(scale * ratio, scale * ratio);
        m_operation->drawPage(pagePainter, m_page);
        ++m_drawnPageCount;
    }
    // Set only after drawing; earlier, the painter would apply the ratio a second time.
    page.setDevicePixelRatio(ratio);
    painter.drawImage(origin, page);
}
