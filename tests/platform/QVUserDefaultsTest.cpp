// The user defaults hold the paths of the user's documents: their file is the user's alone,
// whatever the umask, also once it has been rewritten. Observers of a key hear of each change.

#include "platform/QVUserDefaults.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

// Both tests work through the static QVUserDefaults store, so state left by an earlier run counts.
// The first writes one key twice and inspects the mode of the file QSettings names; the second
// records what an observer is told while its key is set, repeated and removed.
TEST(UserDefaults, TheFileIsReadableByTheUserAlone)
{
    // With this umask a plainly created file would get 0644, so 0600 can only come from the store
    // itself.
    const mode_t previous = ::umask(022);
    QVUserDefaults::setObject(QStringLiteral("lastDocument"),
                              QStringLiteral("/home/someone/Ledger.tlaccounts"));
    QVUserDefaults::removeObject(QStringLiteral("absent"));
    QVUserDefaults::setObject(QStringLiteral("lastDocument"),
                              QStringLiteral("/home/someone/Other.tlaccounts"));
    ::umask(previous);

    const QString path = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvex"),
                                   QStringLiteral("Tallomir"))
                             .fileName();
    struct stat status = {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &status), 0) << path.toStdString();
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(QVUserDefaults::objectForKey(QStringLiteral("lastDocument")).toString(),
              QStringLiteral("/home/someone/Other.tlaccounts"));
}

TEST(UserDefaults, ObserversHearOfEachChangeOfTheirKey)
{
    const QString key = QStringLiteral("QVUserDefaultsTestSwitch");
    QVUserDefaults::removeObject(key);
    QList<QVariant> heard;
    const int owner = 0;
    QVUserDefaults::observeKey(
        key, [&](const QVariant &value) { heard.append(value); }, &owner);
    QVUserDefaults::setBool(key, false);
    QVUserDefaults::setBool(key, false); // no change, no notification
    QVUserDefaults::setBool(QStringLiteral("QVUserDefaultsTestOther"), true);
    QVUserDefaults::setBool(key, true);
    QVUserDefaults::removeObject(key);
    QVUserDefaults::removeObject(key);
    QVNotificationCenter::defaultCenter().removeObserversOwnedBy(&owner);
    QVUserDefaults::setBool(key, true);
    // Absent to false, false to true and true to removed make three. The repeated false, the other
    // key, the second removal and the change after the owner's observers were removed add nothing.
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[0], QVariant(false));
    EXPECT_EQ(heard[1], QVariant(true));
    EXPECT_FALSE(heard[2].isValid()) << "removed";
}
