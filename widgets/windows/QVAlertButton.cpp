/*
 * Counts a button down with single-shot timers, keeping the seconds left in the button's own text
 * and the real title aside in postCountdown. Each updateCountdown reads the text back, arms the
 * next tick and shows one less, until a 1 brings the title back and enables the button. The text
 * must therefore stay a plain number while the countdown runs.
 */
#include "widgets/windows/QVAlertButton.h"

#include <QTimer>

#include <cmath>

QVAlertButton::QVAlertButton(QWidget *parent) : QPushButton(parent) {}

void QVAlertButton::sizeToFit()
{
    resize(sizeHint().width(), height());
}

void QVAlertButton::setTextKeepingShortcut(const QString &title)
{
    const QKeySequence keyEquivalent = shortcut();
    setText(title);
    setShortcut(keyEquivalent);
}

void QVAlertButton::scheduleTick()
{
    // A timer owned by the button: it goes when the button goes, and fires in any local event loop.
    QTimer::singleShot(countdownTickMilliseconds, this, [this] { updateCountdown(); });
}

void QVAlertButton::countdownForSeconds(int seconds)
{
    seconds = std::max(seconds, 1);
    scheduleTick();
    setEnabled(false);
    postCountdown = text();
    if (postCountdown.isNull())
        postCountdown = QStringLiteral("");
    sizeToFit();
    countdownWidth = int(std::ceil(double(width())));
    const QSize size = this->size();
    setTextKeepingShortcut(QString::number(seconds));
    resize(size);
}

void QVAlertButton::updateCountdown()
{
    // Started at 3, the button shows 3, 2 and 1, and the third tick restores the title.
    const int seconds = text().toInt();
    if (seconds != 1) {
        scheduleTick();
        const QSize size = this->size();
        setTextKeepingShortcut(QString::number(seconds - 1));
        resize(size);
    } else {
        setTextKeepingShortcut(postCountdown);
        postCountdown = QString();
        setEnabled(true);
        sizeToFit();
    }
    Q_EMIT countdownDidTick();
}
