// Whether the program is active (one of its windows is the active window), and one place that
// announces when that changes, so that controls that follow it need no filter of their own.
#pragma once

#include <QObject>

class ZARNApplicationActivation : public QObject
{
    Q_OBJECT
public:
    // The one announcer, made on first use as a child of the application object.
    static ZARNApplicationActivation *shared();
    static bool isActive();

Q_SIGNALS:
    void didBecomeActive();
    void didResignActive();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool wasActive = false;
};
