#include "platform/QVUserDefaults.h"

#include <QSettings>

namespace {

QSettings &settings()
{
    // One settings object per thread: QSettings is reentrant, not thread-safe.
    thread_local QSettings instance(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvex"),
                                    QStringLiteral("Tallomir"));
    return instance;
}

} // namespace

namespace QVUserDefaults {

QVariant objectForKey(const QString &key)
{
    settings().sync();
    return settings().value(key);
}

void setObject(const QString &key, const QVariant &value)
{
    settings().setValue(key, value);
    settings().sync();
}

void removeObject(const QString &key)
{
    settings().remove(key);
    settings().sync();
}

qint64 integerForKey(const QString &key)
{
    bool ok = false;
    const qint64 value = objectForKey(key).toLongLong(&ok);
    return ok ? value : 0;
}

bool boolForKey(const QString &key)
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toLongLong() != 0;
    }
    return value.toBool();
}

void setInteger(const QString &key, qint64 value)
{
    setObject(key, value);
}

void setBool(const QString &key, bool value)
{
    setObject(key, value);
}

void synchronize()
{
    settings().sync();
}

} // namespace QVUserDefaults
