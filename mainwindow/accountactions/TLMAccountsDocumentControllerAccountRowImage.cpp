// The picture of an account's row in the accounts list: its icon at the right of 40 × 20 points
// and, while scheduled entries of the account wait, the icon fading in from the left under a
// starburst badge with their count. The badge is made anew whenever a row is drawn.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMPendingScheduledEntries.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

QFont badgeFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(10);
    return font;
}

// The rect with its edges moved outward to whole points.
QRectF integral(const QRectF &rect)
{
    const double left = std::floor(rect.left()), top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

} // namespace

int TLMAccountsDocumentController::AccountsList_BadgeWidth(int pending)
{
    if (pending <= 0)
        return 0;
    return pending < 10 ? 39 : pending < 100 ? 44 : 49;
}

QString TLMAccountsDocumentController::AccountsList_BadgeText(int pending)
{
    return pending <= 999 ? QString::number(pending) : QStringLiteral("!!!");
}

QImage TLMAccountsDocumentController::AccountsList_ImageForAccount(TLMAccount *account)
{
    using namespace QVNSBitmapImageRepAdditions;
    if (!account)
        return {};
    const QSizeF rowImageSize(40, 20);
    // The icon at its own size (no higher than the row), right-aligned and centred vertically.
    QImage icon = bitmapImageRepWithSize(rowImageSize, 0);
    if (const QImage picture = TLMAccountIconAdditions::imageWithIconData(account->icon());
        !picture.isNull()) {
        QSizeF size = picture.deviceIndependentSize();
        if (size.height() > rowImageSize.height())
            size = size.scaled(rowImageSize, Qt::KeepAspectRatio);
        const auto painter = lockFocus(icon);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(rowImageSize.width() - size.width(),
                                  (rowImageSize.height() - size.height()) * 0.5, size.width(), size.height()),
                           picture);
    }
    const int pending = TLMPendingScheduledEntries::numberOfPendingScheduledEntries(*account);
    if (pending <= 0)
        return icon;

    QImage badged = bitmapImageRepWithSize(rowImageSize, 0);
    const auto painter = lockFocus(badged);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The icon fades in from nothing at the left to full at 24 points, where the badge ends.
    QLinearGradient fade(QPointF(0, 0), QPointF(24, 0));
    fade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 1));
    painter->fillRect(QRectF(0, 0, 24, 20), fade);
    painter->fillRect(QRectF(24, 0, 16, 20), Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->drawImage(QRectF(QPointF(), rowImageSize), icon);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QString text = AccountsList_BadgeText(pending);
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const QRectF badge = integral(QRectF(0, 0, textWidth + 7 - 2 + 9, 20));
    const QList<QImage> starburst = ZARNNSImageAdditions::imageNamed(QStringLiteral("starburst"));
    if (!starburst.isEmpty())
        ZARNNSImageAdditions::drawInRect(
            *painter, starburst, badge, QRectF(QPointF(), ZARNNSImageAdditions::size(starburst)),
            QPainter::CompositionMode_SourceOver, 1.0f, ZARNCapInsetsMake(9, 0, 9, 0));
    const QSizeF textSize(badge.width(), metrics.height());
    const QRectF textRect = integral(QRectF(badge.x() + (badge.width() - textSize.width()) * 0.5,
                                            badge.y() + (badge.height() - textSize.height()) * 0.5,
                                            textSize.width(), textSize.height()));
    // The count in a bitmap of its own, drawn without sub-pixel smoothing.
    QImage count = bitmapImageRepWithSize(textRect.size(), 0);
    if (!count.isNull()) {
        const auto countPainter = lockFocus(count);
        QFont unsmoothed = font;
        unsmoothed.setStyleStrategy(QFont::NoSubpixelAntialias);
        countPainter->setFont(unsmoothed);
        countPainter->setPen(Qt::white);
        countPainter->drawText(QRectF(QPointF(), textRect.size()), Qt::AlignCenter, text);
    }
    painter->drawImage(textRect, count);
    return badged;
}
