// One text document serves every measurement, so that measuring every row of a list does not build
// a text layout per call; each call replaces its whole content.

#include "widgets/drawing/ZARNAttributedStringHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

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
