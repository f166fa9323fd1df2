// The user defaults: a few settings kept between runs outside the document and the preferences
// file ("loggingMode", recent documents, print alignment and kit settings). Backed by QSettings.
#pragma once

#include "platform/QVNotificationCenter.h"

#include <QString>
#include <QVariant>

#include <functional>

// Posted on the default centre, on the writing thread, once for each key whose value a write or
// removal changed; userInfo "key" names it and "value" holds the new value (absent once removed).
extern const QString QVUserDefaultsDidChangeNotification;

namespace QVUserDefaults {

QVariant objectForKey(const QString &key);
void setObject(const QString &key, const QVariant &value);
void removeObject(const QString &key);

// 0 (or false) when the key is absent or does not hold a number.
qint64 integerForKey(const QString &key);
bool boolForKey(const QString &key);
void setInteger(const QString &key, qint64 value);
void setBool(const QString &key, bool value);

// Writes pending changes to disk.
void synchronize();

// Calls `observer` with the new value (invalid once removed) whenever the key's value changes. The
// token (or `owner`) removes it from the default centre.
QVNotificationCenter::Token observeKey(const QString &key,
                                       std::function<void(const QVariant &value)> observer,
                                       const void *owner = nullptr);

} // namespace QVUserDefaults
