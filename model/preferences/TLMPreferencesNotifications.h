// What the preferences sheet tells every window: it opens, it closes, and (after OK) the
// preferences have changed. Posted on the default centre with no object.
#pragma once

#include <QString>

inline const QString TLMPreferencesWindowWillOpenNotification =
    QStringLiteral("TLMPreferencesWindowWillOpenNotification");
inline const QString TLMPreferencesWindowDidCloseNotification =
    QStringLiteral("TLMPreferencesWindowDidCloseNotification");
inline const QString TLMPreferencesDidChangeNotification =
    QStringLiteral("TLMPreferencesDidChangeNotification");
