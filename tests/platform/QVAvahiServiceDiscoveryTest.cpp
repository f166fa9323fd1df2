// Service discovery through a real Avahi daemon that the test starts on a system bus of its own,
// limited to one multicast-capable interface; and the plain answers when no daemon is reachable.

#include "platform/QVAvahiServiceDiscovery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <net/if.h>

#include <optional>

namespace {

// Runs the event loop in short turns until the condition holds or the time is up, because the
// callbacks of the discovery arrive through events. The condition is evaluated again after the
// loop, so one that came true in the last turn still counts. It may be called many times and must
// be cheap and repeatable.
bool turnDiscoveryEventsUntil(const std::function<bool()> &done, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Sets an environment variable for the scope of the object.
class ScopedEnvironment
{
public:
    // The old value is read in the initialiser list, before the body overwrites it. The variable
    // belongs to the whole process, so nested objects for the same name must end in reverse order.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // A variable that was unset is removed again and not left empty, since a library may treat the
    // two differently.
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Holds the pointer and not a copy, so the name must outlive the object. The tests pass string
    // literals.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

// The first interface that is up, not the loopback and can multicast.
std::optional<QString> multicastInterface()
{
    // The kernel publishes the flags as hexadecimal text. 0x1003 has the bits for up (0x1) and
    // multicast (0x1000) and qualifies, while 0x9 is up and loopback and is passed over. An
    // interface whose file can't be read or parsed is skipped.
    for (const QString &name :
         QDir(QStringLiteral("/sys/class/net")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/sys/class/net/%1/flags").arg(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const uint flags = file.readAll().trimmed().toUInt(&ok, 16);
        if (ok && (flags & IFF_UP) && (flags & IFF_MULTICAST) && !(flags & IFF_LOOPBACK))
            return name;
    }
    return std::nullopt;
}

// Starts a private system bus, then an Avahi daemon on it, and waits after each step until the
// next one can work. If the daemon or a suitable interface is missing the test is skipped.
// TearDown also runs after a skip or a failed step, and so checks which processes are running.
class AvahiDaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Looks in the sbin folders explicitly, because they are often not in the PATH of an
        // ordinary user.
        const QString daemon = QStandardPaths::findExecutable(
            QStringLiteral("avahi-daemon"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (daemon.isEmpty())
            GTEST_SKIP() << "avahi-daemon is not installed";
        const std::optional<QString> interface = multicastInterface();
        if (!interface)
            GTEST_SKIP() << "no network interface can multicast";
        ASSERT_TRUE(folder.isValid());
        const QString busPath = folder.filePath(QStringLiteral("bus"));
        QFile busConfig(folder.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(busConfig.open(QIODevice::WriteOnly));
        // The open policy lets a daemon started by the test's user take its name on this bus,
        // which a normal system bus reserves for particular users.
        busConfig.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy>"
                "<include ignore_missing=\"yes\">/usr/share/dbus-1/system.d/avahi-dbus.conf</include>"
                "<include ignore_missing=\"yes\">/etc/dbus-1/system.d/avahi-dbus.conf</include>"
                "</busconfig>\n")
                .arg(busPath)
                .toUtf8());
        // Closing flushes the text to disk, so the bus reads a complete file when it starts. The
        // Avahi configuration below is closed for the same reason.
        busConfig.close();
        QFile avahiConfig(folder.filePath(QStringLiteral("avahi.conf")));
        ASSERT_TRUE(avahiConfig.open(QIODevice::WriteOnly));
        avahiConfig.write(
            QStringLiteral("[server]\nallow-interfaces=%1\nuse-ipv6=no\n[wide-area]\n"
                           "enable-wide-area=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n")
                .arg(*interface)
                .toUtf8());
        avahiConfig.close();

        bus.setProcessChannelMode(QProcess::MergedChannels);
        // Without --nofork the daemon could move to the background, out of reach of the QProcess
        // that has to stop it.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + busConfig.fileName()});
        ASSERT_TRUE(bus.waitForStarted(5000));
        // A started process isn't listening yet. The socket file appears once the bus has opened
        // its address, and Avahi must not be started before that.
        ASSERT_TRUE(turnDiscoveryEventsUntil([&] { return QFile::exists(busPath); }, 5000))
            << bus.readAll().toStdString();
        address = "unix:path=" + QFile::encodeName(busPath);
        // This environment is for the Avahi process alone; the test process gets the address
        // through ScopedEnvironment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(address));
        avahi.setProcessEnvironment(environment);
        avahi.setProcessChannelMode(QProcess::MergedChannels);
        avahi.start(daemon, {QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                             QStringLiteral("--no-rlimits"), QStringLiteral("-f"), avahiConfig.fileName()});
        ASSERT_TRUE(avahi.waitForStarted(5000));
        QByteArray log;
        // Output may arrive in pieces, so it is collected before it is searched. The wait also
        // ends if the daemon exits, which saves the full timeout; the assertion after it tells the
        // two outcomes apart.
        ASSERT_TRUE(turnDiscoveryEventsUntil([&] {
            log += avahi.readAll();
            return log.contains("Server startup complete") || avahi.state() == QProcess::NotRunning;
        })) << log.toStdString();
        ASSERT_TRUE(log.contains("Server startup complete")) << log.toStdString();
        // The daemon takes its name on the bus a moment after it says it has started.
        const ScopedEnvironment systemBus("DBUS_SYSTEM_BUS_ADDRESS", address);
        // Builds a new discovery object on each turn, so an attempt made too early doesn't decide
        // the result.
        ASSERT_TRUE(turnDiscoveryEventsUntil([] { return QVAvahiServiceDiscovery().isConnected(); }, 10000))
            << (log + avahi.readAll()).toStdString();
    }

    void TearDown() override
    {
        // Avahi is a client of the bus, so it is stopped first. Each process gets five seconds to
        // end by itself before it is killed.
        for (QProcess *process : {&avahi, &bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(2000);
            }
        }
    }

    // A bus address takes the path unescaped: a folder without spaces, whatever the temporary folder is.
    QTemporaryDir folder{QStringLiteral("/tmp/tallomir-avahi-XXXXXX")};
    // Declared after the folder and so destroyed before it, which keeps the socket and
    // configuration files in place while the processes exist.
    QProcess bus, avahi;
    QByteArray address;
};

TEST_F(AvahiDaemonTest, twoInstancesFindEachOtherWithdrawAndRenameOnCollision)
{
    // The object in SetUp restored the variable when it went out of scope, so the address is set
    // again before the first connection here.
    const ScopedEnvironment systemBus("DBUS_SYSTEM_BUS_ADDRESS", address);
    QVAvahiServiceDiscovery first, second;
    ASSERT_TRUE(first.isConnected());
    ASSERT_TRUE(second.isConnected());
    const QString type = QStringLiteral("_Tallomir._tcp.");
    const QVDiscoveredService desk{
        QStringLiteral("Desk"),
        type,
        45001,
        {{QStringLiteral("dataVersion"), "28"}, {QStringLiteral("documentID"), "D-1"}}};
    // Mirrors what the second instance sees at the moment, by service name. The callback writes to
    // it by reference, so it must outlive the browsing.
    std::map<QString, QVDiscoveredService> seenBySecond;
    const auto browsing = second.browse(type, [&](const QVDiscoveredService &service, bool appeared) {
        if (appeared)
            seenBySecond[service.name] = service;
        else
            seenBySecond.erase(service.name);
    });
    const auto publication = first.publish(desk);
    // A handle of 0 means that nothing was published.
    ASSERT_NE(publication, 0u);
    ASSERT_TRUE(turnDiscoveryEventsUntil([&] { return seenBySecond.count(QStringLiteral("Desk")) == 1; }));
    EXPECT_EQ(seenBySecond[QStringLiteral("Desk")].port, 45001);
    EXPECT_EQ(seenBySecond[QStringLiteral("Desk")].txtRecord, desk.txtRecord);

    // An optional separates "no answer yet" from an answer with an empty list, and the wait needs
    // that difference.
    std::optional<QList<QByteArray>> addresses;
    second.resolve(desk, [&](const QList<QByteArray> &resolved) { addresses = resolved; });
    ASSERT_TRUE(turnDiscoveryEventsUntil([&] { return addresses.has_value(); }));
    EXPECT_FALSE(addresses->isEmpty());

    // The same name again takes Avahi's alternative.
    const auto collision = second.publish({QStringLiteral("Desk"), type, 45002, {}});
    ASSERT_NE(collision, 0u);
    // The collision is noticed after publish() has returned, so the name has to be polled. The new
    // name is then expected among the browsed services, next to the first "Desk".
    EXPECT_TRUE(
        turnDiscoveryEventsUntil([&] { return second.publishedName(collision) != QStringLiteral("Desk"); }));
    EXPECT_TRUE(
        turnDiscoveryEventsUntil([&] { return seenBySecond.count(second.publishedName(collision)) == 1; }));

    first.withdraw(publication);
    // "Desk" can disappear from the map only if the second publication really runs under another
    // name, so this also confirms the renaming.
    EXPECT_TRUE(turnDiscoveryEventsUntil([&] { return seenBySecond.count(QStringLiteral("Desk")) == 0; }));
    second.withdraw(collision);
    second.stopBrowsing(browsing);
}

// After the test with the daemon: the bus library keeps the first system bus address it reads for
// the whole process, and that bus is gone by now as well.
TEST(AvahiServiceDiscovery, anAbsentDaemonLeavesEverythingEmptyAtOnce)
{
    // The path lies in a new, empty folder where no socket is created, so a connection to it can't
    // succeed.
    QTemporaryDir folder;
    const ScopedEnvironment bus("DBUS_SYSTEM_BUS_ADDRESS",
                                "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("no-bus"))));
    QVAvahiServiceDiscovery discovery;
    EXPECT_FALSE(discovery.isConnected());
    EXPECT_EQ(discovery.publish({QStringLiteral("Desk"), QStringLiteral("_Tallomir._tcp."), 5000, {}}), 0u);
    int found = 0;
    const auto browser = discovery.browse(QStringLiteral("_Tallomir._tcp."),
                                          [&](const QVDiscoveredService &, bool) { ++found; });
    // A caller that waits for its callback must not hang without a daemon: resolve() still
    // answers, with an empty list. The short limit of two seconds checks that it doesn't sit
    // through a network timeout.
    std::optional<QList<QByteArray>> resolved;
    discovery.resolve({QStringLiteral("Desk"), QStringLiteral("_Tallomir._tcp."), 5000, {}},
                      [&](const QList<QByteArray> &addresses) { resolved = addresses; });
    EXPECT_TRUE(turnDiscoveryEventsUntil([&] { return resolved.has_value(); }, 2000));
    EXPECT_TRUE(resolved && resolved->isEmpty());
    EXPECT_EQ(found, 0);
    // The handle from a browse that had no daemon must still be accepted here.
    discovery.stopBrowsing(browser);
}

} // namespace
