// The user defaults hold the paths of the user's documents: their file is the user's alone,
// whatever the umask, also once it has been rewritten.

#include "platform/QVUserDefaults.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(UserDefaults, TheFileIsReadableByTheUserAlone)
{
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
