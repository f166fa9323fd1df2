// A button of the kit's alert. It can count down a number of whole seconds, disabled and showing
// the seconds left, before it shows its real title and becomes clickable; the ticks are timers of
// the button itself, so that they go with it and keep firing while an alert runs.
#pragma once

#include <QPushButton>
#include <QString>

class QVAlert;

class QVAlertButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QVAlertButton(QWidget *parent = nullptr);

    // Disables the button and shows `seconds` (at least 1), then one less every second; after 1 the
    // real title comes back and the button is enabled. The button keeps the real title's width and
    // its key equivalent, which answers only once the button is enabled.
    void countdownForSeconds(int seconds);
    // One tick of the countdown.
    void updateCountdown();
    bool isCountingDown() const { return !postCountdown.isNull(); }

    QString postCountdownTitle() const { return postCountdown; }
    void setPostCountdownTitle(const QString &title) { postCountdown = title; }
    // The alert the button belongs to; it lays itself out again on every tick.
    QVAlert *alert() const { return owner; }
    void setAlert(QVAlert *alert) { owner = alert; }

    // Gives the button the width of its title (its height stays).
    void sizeToFit();

    static constexpr int countdownTickMilliseconds = 1000;

Q_SIGNALS:
    // After every tick, once the title changed.
    void countdownDidTick();

private:
    void scheduleTick();

    // Retitling a button takes its key equivalent away; the countdown keeps it.
    void setTextKeepingShortcut(const QString &text);

    QString postCountdown;
    int countdownWidth = 0;
    QVAlert *owner = nullptr;
};
