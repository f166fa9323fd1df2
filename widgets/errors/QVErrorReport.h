// The error report: the mail message that "Send to Quorvex..." opens in the user's mail program,
// and the two desktop services the error window uses (opening that link, and the desktop
// notification that carries the same text), each behind an interface that tests replace.
#pragma once

#include <QString>
#include <QUrl>

namespace QVErrorReport {

// "mailto:<support address>?subject=<name> <version> (<build>) Error Report&body=<text>". The name
// and the body keep only letters, digits and "-._~"; every other UTF-8 byte is escaped, so that
// no text of an error can end the subject or body early or add a field.
QUrl mailURL(const QString &bodyText);

} // namespace QVErrorReport

// Opens links in the desktop's handler for them (the mail program for "mailto:").
class QVURLOpener
{
public:
    virtual ~QVURLOpener() = default;
    virtual bool openURL(const QUrl &url) = 0;

    // The installed opener; the desktop's own (QDesktopServices) when none is installed.
    static QVURLOpener &shared();
    // Installs an opener (null: the desktop's own again). The caller keeps it alive while installed.
    static void setShared(QVURLOpener *opener);
};

// Shows a desktop notification. The application shell installs one that speaks the desktop's
// notification service; without one nothing is shown.
class QVUserNotificationCenter
{
public:
    virtual ~QVUserNotificationCenter() = default;
    virtual void deliverNotification(const QString &title, const QString &informativeText) = 0;

    // The installed centre, or null.
    static QVUserNotificationCenter *defaultCenter();
    static void setDefaultCenter(QVUserNotificationCenter *center);
};
