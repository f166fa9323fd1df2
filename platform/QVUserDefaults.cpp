/*
 * Keeps key-value settings in a per-thread QSettings object and tells of changes through the
 * default notification centre. A write or removal stores the change, syncs the file, narrows its
 * permissions and only then posts, and only if the value differs from the one before. Observers
 * all listen to that one notification and pick out their own key. The typed getters and setters go
 * through objectForKey and setObject, so they share this behaviour.
 */
#include "platform/QVUserDefaults.h"

#include <QFile>
#include <QSettings>

const QString QVUserDefaultsDidChangeNotification = QStringLiteral("QVUserDefaultsDidChangeNotification");

namespace {

QSettings &settings()
{
    // One settings object per thread: QSettings is reentrant, not thread-safe.
    thread_local QSettings instance(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvex"),
                                    QStringLiteral("Tallomir"));
    return instance;
}

// Writes the settings out, readable by the user alone: they hold the paths of the user's documents.
// The file is rewritten whole on each write, with the umask's permissions.
void writeOut()
{
    QSettings &written = settings();
    // The sync comes first because it may create or replace the file whose permissions are checked
    // next.
    written.sync();
    const QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (const QString path = written.fileName(); QFile::permissions(path) & othersMay)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void postChange(const QString &key, const QVariant &value)
{
    QVariantMap info{{QStringLiteral("key"), key}};
    // An invalid value, as removeObject passes, is left out of the map; observeKey then looks it
    // up and gets an invalid QVariant back.
    if (value.isValid())
        info.insert(QStringLiteral("value"), value);
    QVNotificationCenter::defaultCenter().postNotification(QVUserDefaultsDidChangeNotification, nullptr,
                                                           info);
}

} // namespace

namespace QVUserDefaults {

QVariant objectForKey(const QString &key)
{
    // Syncing first also takes in what other processes have written to the file.
    settings().sync();
    return settings().value(key);
}

void setObject(const QString &key, const QVariant &value)
{
    // Read before the write, or the comparison below would see the new value. Setting an equal
    // value still writes the file but posts nothing.
    const QVariant before = settings().value(key);
    settings().setValue(key, value);
    writeOut();
    if (before != value)
        postChange(key, value);
}

void removeObject(const QString &key)
{
    const bool had = settings().contains(key);
    settings().remove(key);
    writeOut();
    if (had)
        postChange(key, QVariant());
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
    // Text counts as true for "true" and "yes" in any case and for a nonzero whole number such as
    // "1". QVariant's own conversion would take "no" as true.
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
    writeOut();
}

} // namespace QVUserDefaults

QVNotificationCenter::Token QVUserDefaults::observeKey(const QString &key,
                                                       std::function<void(const QVariant &value)> observer,
                                                       const void *owner)
{
    return QVNotificationCenter::defaultCenter().addObserver(
        QVUserDefaultsDidChangeNotification, nullptr,
        [key, observer = std::move(observer)](const QVNotification &notification) {
            if (notification.userInfo.value(QStringLiteral("key")).toString() == key)
                observer(notification.userInfo.value(QStringLiteral("value")));
        },
        owner);
}
