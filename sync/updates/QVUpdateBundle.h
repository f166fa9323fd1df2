// What the update check knows of the installed program: its name, version and build, the running
// system's version, and the two addresses the build sets (the feed and the page with more
// information). Tests replace the installed values to stand in for another installation.
#pragma once

#include <QString>
#include <QUrl>

struct QVUpdateBundle
{
    QString name;
    // A missing version counts as "0", a missing build as 0.
    QString shortVersion;
    qint64 version = 0;
    // The build's feed and more-information addresses; empty when the build names none.
    QString updatesURL;
    QString moreInfoURL;

    // The values of this build, or those a test put in their place.
    static const QVUpdateBundle &current();
    static void setCurrent(const QVUpdateBundle &bundle);
    static void resetCurrent();
    static QVUpdateBundle ofThisBuild();

    // The running system's version text.
    static QString systemVersion();

    // The feed is fetched only from an "https" address; any other counts as none.
    static bool isFeedAddress(const QUrl &url);
    // A page the user's browser may open: "http" or "https" with a host.
    static bool isWebPageAddress(const QUrl &url);
};
