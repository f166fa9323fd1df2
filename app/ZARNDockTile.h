// The badge of the program's icon: a short label (the number of due scheduled entries), shown as
// the desktop launcher's count where the session offers one (the launcher-entry signal on the
// session bus), else nowhere. The label is kept either way.
#pragma once

#include <QString>

class ZARNDockTile
{
public:
    // The desktop file the launcher knows the program by.
    static constexpr const char *desktopFileName = "tallomir.desktop";

    static ZARNDockTile &sharedDockTile();

    // Null removes the badge.
    void setBadgeLabel(const QString &label);
    QString badgeLabel() const { return label; }

    // The launcher count for a label: its number, or nothing to show for a null or non-numeric one.
    static qint64 launcherCount(const QString &label, bool *visible);

private:
    void showInLauncher() const;

    QString label;
};
