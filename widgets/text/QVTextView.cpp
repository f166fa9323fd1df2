/*
 * Paints the placeholder over the empty editor, after the base class has painted. Text changes
 * reach didChangeText through the signal connected in the constructor; it compares the new length
 * with the last recorded one and repaints only when emptiness changes.
 */
#include "widgets/text/QVTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

QVTextView::QVTextView(QWidget *parent) : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &QVTextView::didChangeText);
}

quint64 QVTextView::textLength() const
{
    // The document counts its closing paragraph separator, so an empty one has 1 character and
    // gives 0 here.
    return quint64(document()->characterCount() - 1);
}

void QVTextView::setPlaceholderString(const QString &placeholder)
{
    plain = placeholder;
    lastTextLength = textLength();
    viewport()->update();
}

void QVTextView::setAttributedPlaceholderString(const QString &placeholder)
{
    attributed = placeholder;
    lastTextLength = textLength();
    viewport()->update();
}

void QVTextView::didChangeText()
{
    // No length is recorded without a placeholder; the setters catch up when one is given.
    if (plain.isNull() && attributed.isNull())
        return;
    const quint64 length = textLength();
    // Going from 0 to 5 characters repaints, from 5 to 6 does not.
    if ((lastTextLength == 0) != (length == 0)) {
        ++redraws;
        viewport()->update();
    }
    lastTextLength = length;
}

void QVTextView::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (textLength() != 0 || (plain.isNull() && attributed.isNull()))
        return;
    QPainter painter(viewport());
    const qreal padding = document()->documentMargin();
    const QRectF rect(padding, -1 + padding, viewport()->width() - 2 * padding,
                      viewport()->height() - padding);
    if (!attributed.isNull()) {
        QTextDocument text;
        text.setDefaultFont(font());
        text.setHtml(attributed);
        // The rectangle already leaves the padding, so the document must not add its own.
        text.setDocumentMargin(0);
        text.setTextWidth(rect.width());
        painter.translate(rect.topLeft());
        text.drawContents(&painter, QRectF(QPointF(0, 0), rect.size()));
        return;
    }
    painter.setFont(font());
    painter.setPen(QColor(Qt::lightGray));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, plain);
}
