// The user defaults: a few settings kept between runs outside the document and the preferences
// file ("loggingMode", recent documents, print alignment and kit settings). Backed by QSettings.
#pragma once

#include <QString>
#include <QVariant>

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

} // namespace QVUserDefaults
