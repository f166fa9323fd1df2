/*
 * Fits a title into the view's height by measuring it at falling point sizes, keeps the resulting
 * text, face and box, and paints from those kept values. updateTitle runs the fitting, repeats it
 * with the application font when the first try fails, and then sets the parent's width from the
 * box. The height must therefore be set before a title is given. The highlight is looked up at
 * each paint from the nearest QMenu above the view.
 */
#include "widgets/drawing/QVFontMenuItemTitleView.h"

#include "foundation/diagnostics/QVLog.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

QString fontDescription(const QFont &font)
{
    return font.toString();
}

} // namespace

QVFontMenuItemTitleView::QVFontMenuItemTitleView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool QVFontMenuItemTitleView::layOut(const QString &text, const QFont &font)
{
    double size = std::trunc(font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize()));
    const double limit = std::trunc(height() - 4.0);
    while (true) {
        QFont face(font.family());
        face.setPointSizeF(std::max(size, 1.0));
        const QRectF box = QRectF(QFontMetricsF(face).boundingRect(text).toAlignedRect());
        const bool fits = box.height() <= limit;
        // The last size tried is stored even when it is too high, so there is always something to
        // paint.
        if (fits || size <= smallestTitlePointSize) {
            titleText = text;
            titleFace = face;
            boundingBox = QRectF(titleLeft, std::floor((height() - box.height()) * 0.5),
                                 box.width() + titleLeft, box.height());
            return fits;
        }
        // Steps down to the next whole size: 13 becomes 12.9 and then 12.
        size = std::trunc(size - 0.1);
    }
}

void QVFontMenuItemTitleView::updateTitle(const QString &text, const QFont &font)
{
    if (!layOut(text, font)) {
        QVLog(QStringLiteral("Couldn't complete %s for title:%@ and font:%@.  Using system font."),
              "-[QVFontMenuItemTitleView updateTitle:font:]", text, fontDescription(font));
        QFont system = QApplication::font();
        system.setPointSizeF(13);
        layOut(text, system); // the smallest size it reaches is kept, fitting or not
    }
    // The box already holds the left inset once, and it is added again as a right margin: a text
    // 80 wide gives a box of 105 and an item of 130.
    if (QWidget *item = parentWidget())
        item->resize(int(std::ceil(boundingBox.width() + titleLeft)), item->height());
    update();
}

bool QVFontMenuItemTitleView::isHighlighted() const
{
    if (!menuAction)
        return false;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (const auto *menu = qobject_cast<QMenu *>(ancestor))
            return menu->activeAction() == menuAction;
    return false;
}

void QVFontMenuItemTitleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool highlighted = isHighlighted();
    const QColor ink = palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    painter.setFont(titleFace);
    painter.setPen(ink);
    painter.drawText(boundingBox, Qt::AlignLeft | Qt::AlignTop, titleText);
    if (menuAction && menuAction->isChecked()) {
        QFont mark = QApplication::font();
        mark.setPointSizeF(11);
        mark.setBold(true);
        const QString check = QString(QChar(0x2713));
        const QRectF markBox = QFontMetricsF(mark).boundingRect(check);
        painter.setFont(mark);
        painter.drawText(
            QRectF(8.0, std::round((height() - markBox.height()) * 0.5), markBox.width(), markBox.height()),
            Qt::AlignLeft | Qt::AlignTop, check);
    }
}
