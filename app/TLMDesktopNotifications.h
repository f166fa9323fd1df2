// The error window's desktop notification, through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications). A session without a bus or without the service
// shows nothing; the call never waits for an answer.
#pragma once

#include "widgets/errors/QVErrorReport.h"

class TLMDesktopNotifications : public QVUserNotificationCenter
{
public:
    // Installs the shared centre as the error window's.
    static void install();

    void deliverNotification(const QString &title, const QString &informativeText) override;
};
