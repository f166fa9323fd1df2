// What the preferences window tells the rest of the program, posted with no object: it is about to
// open, it has closed (OK or Cancel), and OK stored new values (after the window closed), so that
// windows redraw with the new colours and fonts.
#pragma once

#include <QString>

inline const QString TLMPreferencesWindowWillOpenNotification =
    QStringLiteral("TLMPreferencesWindowWillOpenNotification");
inline const QString TLMPreferencesWindowDidCloseNotification =
    QStringLiteral("TLMPreferencesWindowDidCloseNotification");
inline const QString TLMPreferencesDidChangeNotification =
    QStringLiteral("TLMPreferencesDidChangeNotification");
