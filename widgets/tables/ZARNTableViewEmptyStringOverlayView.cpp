// The text is laid out by a text document with no margins, as it is measured.

#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/drawing/ZARNAttributedStringHeight.h"
#include "widgets/tables/ZARNEmptyStringSource.h"
#include "widgets/application/ZARNGuardedCall.h"

#include <QApplication>
#include <QPainter>
#include <QTextDocument>

// The source is kept as a plain pointer and not owned: it must stay alive while the overlay may
// paint, or be replaced through setTableView. Null is allowed and shows no text.
ZARNTableViewEmptyStringOverlayView::ZARNTableViewEmptyStringOverlayView(
    QWidget *viewport, const ZARNEmptyStringSource *tableView)
    : QWidget(viewport), source(tableView)
{
    setObjectName(QStringLiteral("emptyStringOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then does not fill the overlay's background before painting, so the view beneath stays
    // visible around the text.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ZARNTableViewEmptyStringOverlayView::setTableView(const ZARNEmptyStringSource *tableView)
{
    source = tableView;
    update();
}

QString ZARNTableViewEmptyStringOverlayView::attributedEmptyString(const QString &emptyString,
                                                                   const QString &emptyAttributedString)
{
    // The test is for null, not empty: a styled text that is empty but not null still wins over
    // the plain text.
    if (!emptyAttributedString.isNull())
        return emptyAttributedString;
    if (emptyString.isNull())
        return {};
    // The text is escaped before its newlines become line breaks; the other way round, the breaks
    // would be escaped too and show as letters. It is also filled in last, so a "%1" within it is
    // not taken for a placeholder.
    return QStringLiteral("<div align=\"center\" style=\"font-family:'%1'; font-size:%2pt; font-weight:bold; "
                          "color:#808080;\">%3</div>")
        .arg(QApplication::font().family())
        .arg(emptyStringPointSize)
        .arg(emptyString.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

std::optional<QRectF> ZARNTableViewEmptyStringOverlayView::emptyTextRect(const QString &attributedText,
                                                                         const QRectF &bounds)
{
    if (attributedText.isNull())
        return std::nullopt;
    // In bounds of 300 by 200 at (0, 0), a text 40 high is measured at width 280 and goes to (10,
    // 80, 280, 40). A height equal to that of the bounds still fits.
    const double width = bounds.width() - 2 * sideMargin;
    const double height = ZARNAttributedStringHeight(attributedText, float(width));
    if (height > bounds.height())
        return std::nullopt;
    return ZARNCenterRectInRect(QRectF(sideMargin, 0, width, height), bounds);
}

void ZARNTableViewEmptyStringOverlayView::drawEmptyString(QPainter &painter, const QString &attributedText,
                                                          const QRectF &bounds)
{
    const std::optional<QRectF> rect = emptyTextRect(attributedText, bounds);
    if (!rect)
        return;
    QTextDocument text;
    // A text document has a margin by default, which would narrow the lines and could wrap them
    // differently from the measured text.
    text.setDocumentMargin(0);
    QFont plain = QApplication::font();
    plain.setStyleStrategy(QFont::NoAntialias);
    text.setDefaultFont(plain);
    text.setTextWidth(rect->width());
    text.setHtml(attributedText);
    // The painter belongs to the caller, so the hints and the shift set below must not outlast
    // this call.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The document draws from its own origin, so the painter is moved to the text's corner and the
    // clip is given from (0, 0).
    painter.translate(rect->topLeft());
    text.drawContents(&painter, QRectF(QPointF(0, 0), rect->size()));
    painter.restore();
}

QString ZARNTableViewEmptyStringOverlayView::currentText() const
{
    // A row count that throws is taken as 0, so the empty text is shown then.
    if (!source || ZARNGuardedCall("the row count", qint64(0), [this] { return source->numberOfRows(); }) > 0)
        return {};
    return attributedEmptyString(source->emptyString(), source->emptyAttributedString());
}

std::optional<QRectF> ZARNTableViewEmptyStringOverlayView::drawnTextRect() const
{
    // Uses the same text and bounds as paintEvent, so the answer matches what is painted.
    return emptyTextRect(currentText(), QRectF(rect()));
}

void ZARNTableViewEmptyStringOverlayView::paintEvent(QPaintEvent *)
{
    const QString text = currentText();
    if (text.isNull())
        return;
    QPainter painter(this);
    drawEmptyString(painter, text, QRectF(rect()));
}
