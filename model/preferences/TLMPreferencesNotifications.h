// What the preferences window tells the rest of the program, posted with no object: it is about to
// open, it has closed (OK or Cancel), and OK stored new values (after the window closed), so that
// windows redraw with the new colours and fonts. A value that windows follow at once is announced
// by the preferences object itself as it changes, with the object and its key ("key" in the user
// info).
#pragma once

#include <QString>

inline const QString TLMPreferencesWindowWillOpenNotification =
    QStringLiteral("TLMPreferencesWindowWillOpenNotification");
inline const QString TLMPreferencesWindowDidCloseNotification =
    QStringLiteral("TLMPreferencesWindowDidCloseNotification");
inline const QString TLMPreferencesDidChangeNotification =
    QStringLiteral("TLMPreferencesDidChangeNotification");
inline const QString TLMPreferencesValueDidChangeNotification =
    QStringLiteral("TLMPreferencesValueDidChangeNotification");
inline const QString TLMPreferencesValueDidChangeKey = QStringLiteral("key");
