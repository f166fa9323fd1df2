// One text document serves every measurement, and another every range in a box, so that measuring
// every row of a list does not build a text layout per call; each call replaces its whole content.

#include "widgets/drawing/ZARNAttributedStringHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

float ZARNAttributedStringHeight(const QString &attributedString, float width)
{
    static QTextDocument *const layout = [] {
        auto *document = new QTextDocument;
        document->setDocumentMargin(0);
        return document;
    }();
    layout->clear();
    layout->setTextWidth(width);
    if (Qt::mightBeRichText(attributedString))
        layout->setHtml(attributedString);
    else
        layout->setPlainText(attributedString);
    const double height = layout->documentLayout()->documentSize().height();
    return float(std::min(height, double(ZARNAttributedStringMaximumHeight)));
}

std::pair<int, int> ZARNCharacterRangeInRect(const QString &attributedString, const QRectF &rect)
{
    static QTextDocument *const layout = [] {
        auto *document = new QTextDocument;
        document->setDocumentMargin(0);
        return document;
    }();
    layout->clear();
    layout->setTextWidth(rect.width());
    if (Qt::mightBeRichText(attributedString))
        layout->setHtml(attributedString);
    else
        layout->setPlainText(attributedString);
    // Lines below the box's height are not laid out in it; of the rest, those the rect meets count.
    const qreal top = std::max<qreal>(rect.top(), 0);
    const qreal bottom = rect.height();
    int first = -1;
    int end = 0;
    for (QTextBlock block = layout->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        const QPointF origin = layout->documentLayout()->blockBoundingRect(block).topLeft();
        for (int index = 0; index < lines->lineCount(); ++index) {
            const QTextLine line = lines->lineAt(index);
            const qreal lineTop = origin.y() + line.y();
            const qreal lineBottom = lineTop + line.height();
            if (lineBottom > bottom + 0.01)
                return first < 0 ? std::pair{0, 0} : std::pair{first, end - first};
            if (lineBottom <= top)
                continue;
            const int start = block.position() + line.textStart();
            if (first < 0)
                first = start;
            end = start + line.textLength();
        }
        // The paragraph's end belongs to its last line.
        if (first >= 0 && block.next().isValid())
            end = block.next().position();
    }
    return first < 0 ? std::pair{0, 0}
                     : std::pair{first, std::min(end, layout->characterCount() - 1) - first};
}
