/*
 * Works out the pages of a check print and how template coordinates land on them. The frame is one
 * tall strip of pages with y growing upwards, so page 1 lies at the top. knowsPageRange must run
 * first, because it stores the frame size that rectForPage measures from.
 */
#include "checks/TLMCheckPrintingView.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds up: 7 checks at 3 a page give 9 / 3 = 3 pages. b must be at least 1, which knowsPageRange
// makes sure of before it gets here.
int ceilDivide(int a, int b)
{
    return (a + b - 1) / b;
}

} // namespace

int TLMCheckPrintingView::checksDown() const
{
    if (!m_checkTemplate)
        return 0;
    return std::max(0, int(m_checkTemplate->number(QStringLiteral("Checks Down"))));
}

bool TLMCheckPrintingView::usesPartialFirstPage() const
{
    return m_printPartialFirstPage && m_numberOfChecksOnPartialFirstPage >= 1;
}

bool TLMCheckPrintingView::knowsPageRange(int &firstPage, int &lastPage)
{
    // A template without checks per page cannot be paginated; only its test page can be drawn.
    if (!m_checkTemplate || (!m_testMode && checksDown() < 1))
        return false;
    // With 8 checks, 3 down and 1 on the partial sheet there are 1 + 3 = 4 pages. No checks gives
    // the range 1 to 0, which is empty.
    const QSizeF paper = m_checkTemplate->size(QStringLiteral("Paper Size"));
    const int entries = int(m_checkEntries.size());
    const int down = checksDown();
    int pages = 0;
    if (m_testMode)
        pages = 1;
    else if (entries == 0)
        pages = 0;
    else if (usesPartialFirstPage())
        pages = 1 + (m_numberOfChecksOnPartialFirstPage < entries
                         ? ceilDivide(entries - m_numberOfChecksOnPartialFirstPage, down)
                         : 0);
    else
        pages = ceilDivide(entries, down);
    m_frameSize = m_testMode ? paper : QSizeF(paper.width(), pages * paper.height());
    firstPage = 1;
    lastPage = pages;
    return true;
}

QRectF TLMCheckPrintingView::rectForPage(int page)
{
    const QSizeF paper = m_checkTemplate ? m_checkTemplate->size(QStringLiteral("Paper Size")) : QSizeF();
    return {0, m_frameSize.height() - page * paper.height(), paper.width(), paper.height()};
}

std::pair<int, int> TLMCheckPrintingView::checksOfPage(int page) const
{
    const int entries = int(m_checkEntries.size());
    const int down = checksDown();
    int first = 0;
    int count = 0;
    if (usesPartialFirstPage() && page == 1) {
        count = std::min(entries, int(m_numberOfChecksOnPartialFirstPage));
    } else {
        // In that example page 2 starts at entry 1, page 3 at 4 and page 4 at 7, where the clamp
        // cuts the count to 1. A page past the end gets 0.
        first = usesPartialFirstPage() ? m_numberOfChecksOnPartialFirstPage + (page - 2) * down
                                       : (page - 1) * down;
        count = std::clamp(entries - first, 0, down);
    }
    return {first, count};
}

QTransform TLMCheckPrintingView::pageTransform(int page, const QRectF &pageRect,
                                               const QSizeF &paperSize) const
{
    QTransform transform;
    const double h = m_horizontalAdjustment;
    const double v = m_verticalAdjustment;
    if (m_testMode) {
        transform.translate(h, v);
        return transform;
    }
    // Any orientation but the two turned ones prints upright.
    const int orientation = m_partialFirstPageOrientation;
    if (usesPartialFirstPage() && page == 1 && (orientation == 0 || orientation == 1)) {
        // On 612 by 792 paper with one check 252 high, ty is -540, so template heights 540 to 792
        // land 0 to 252 from the left edge. Centring adds (612 - 252) / 2 = 180. The template's x
        // then runs down the sheet from its top.
        const double checkHeight = m_checkTemplate->size(QStringLiteral("Check Size")).height();
        const double n = m_numberOfChecksOnPartialFirstPage;
        double ty = n * checkHeight - paperSize.height() + h;
        if (orientation == 1)
            ty += (paperSize.width() - n * checkHeight) / 2;
        transform.rotate(-90);
        transform.translate(-(pageRect.y() + paperSize.height()) - v, ty);
        return transform;
    }
    transform.translate(h, pageRect.y() + v);
    return transform;
}
