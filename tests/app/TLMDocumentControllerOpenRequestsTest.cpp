// The hand-over of open requests between two starts of the program: the socket's private folder,
// the user on the other end of a connection, connections that never finish, and what is logged of
// a refused path. Another user cannot be had in a test, so the expected user is set to one that
// this process is not.

#include "app/TLMDocumentControllerOpenRequests.h"
#include "app/AppTestPackages.h"
#include "app/TLMPrivateSocketFolder.h"
#include "support/TestFiles.h"
#include "support/TestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

const uid_t otherUser = ::geteuid() + 1;

// Sets (or, with a null value, removes) an environment variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QString &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

bool logMentions(const TestLogCapture &log, const QString &text)
{
    return log.lines().join(QLatin1Char('\n')).contains(text);
}

} // namespace

TEST(TLMDocumentControllerOpenRequests, PrivateFolderChecks)
{
    QTemporaryDir parent;
    const QString good = parent.filePath("good"), open = parent.filePath("open"),
                  link = parent.filePath("link"), file = parent.filePath("file");
    ASSERT_TRUE(QDir().mkdir(good, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::link(good, link));
    ASSERT_TRUE(writeTestFile(file, "not a folder"));

    const struct
    {
        const char *name;
        QString path;
        uid_t user;
        bool usable;
    } cases[] = {
        {"a private folder of the user's", good, ::geteuid(), true},
        {"a folder others may enter", open, ::geteuid(), false},
        {"a link to a private folder", link, ::geteuid(), false},
        {"a file", file, ::geteuid(), false},
        {"another user's folder", good, otherUser, false},
        {"a folder whose parent is missing", parent.filePath("missing/inner"), ::geteuid(), false},
    };
    for (const auto &c : cases) {
        QString reason;
        EXPECT_EQ(TLMPrivateSocketFolder::make(c.path, c.user, &reason), c.usable) << c.name;
        EXPECT_EQ(reason.isEmpty(), c.usable) << c.name << ": " << qPrintable(reason);
    }
    EXPECT_EQ(testPermissions(open), 0777) << "a folder found open is refused, not changed";

    // A new folder is private whatever the umask would have made of it.
    ScopedUmask umask(0277);
    const QString made = parent.filePath("made");
    EXPECT_TRUE(TLMPrivateSocketFolder::make(made, ::geteuid()));
    EXPECT_EQ(testPermissions(made), 0700);
}

// The socket goes in the runtime folder when it is private; without one, in a private folder made
// in the temporary folder; and nowhere when that one has been taken.
TEST(TLMDocumentControllerOpenRequests, SocketNeverInASharedFolder)
{
    QTemporaryDir folder;
    const QString runtime = folder.filePath("runtime"), temporary = folder.filePath("tmp");
    ASSERT_TRUE(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkdir(temporary));
    ScopedVariable temporaryFolder("TMPDIR", temporary);
    const QString fallback = QDir(temporary).filePath(QStringLiteral("tallomir-%1").arg(::geteuid()));
    const QString socketName = QStringLiteral("tallomir-open-requests");
    {
        ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(TLMDocumentControllerOpenRequests::serverName(), QDir(runtime).filePath(socketName));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::WriteOther |
                                                       QFile::ExeOther));
        EXPECT_EQ(TLMDocumentControllerOpenRequests::serverName(), QDir(fallback).filePath(socketName))
            << "a runtime folder that others may enter is not used";
    }
    ScopedVariable noRuntimeFolder("XDG_RUNTIME_DIR", QString());
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    EXPECT_EQ(TLMDocumentControllerOpenRequests::serverName(), QDir(fallback).filePath(socketName));
    EXPECT_EQ(testPermissions(fallback), 0700);

    // Another user who made the folder first, or left a link there, gets no socket: a later start
    // opens its documents itself.
    ASSERT_TRUE(QDir(fallback).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime, fallback));
    TestLogCapture log;
    EXPECT_TRUE(TLMDocumentControllerOpenRequests::serverName().isEmpty());
    EXPECT_TRUE(logMentions(log, fallback));
    EXPECT_FALSE(TLMDocumentControllerOpenRequests::sendToRunningInstance({folder.path()}, QString()));
    TLMDocumentControllerOpenRequests server;
    EXPECT_FALSE(server.listen([](const QString &) {}, QString()));
}

// Each end takes the other only when it runs as the same user.
TEST(TLMDocumentControllerOpenRequests, PeerOfAnotherUserIsRefusedBothWays)
{
    QTemporaryDir folder;
    const QString package = makePackage(folder, "Ledger");
    const QString name = folder.filePath("requests");
    QStringList opened;
    TestLogCapture log;
    const QString thisUser = QStringLiteral("user %1").arg(::geteuid());

    {
        TLMDocumentControllerOpenRequests wary;
        wary.setExpectedUser(otherUser);
        ASSERT_TRUE(wary.listen([&](const QString &path) { opened << path; }, name));
        std::ignore = TLMDocumentControllerOpenRequests::sendToRunningInstance({package}, name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return logMentions(log, thisUser); }, 5000))
            << qPrintable(log.lines().join('\n'));
        QTest::qWait(50);
        EXPECT_TRUE(opened.isEmpty());
    }

    TLMDocumentControllerOpenRequests server;
    ASSERT_TRUE(server.listen([&](const QString &path) { opened << path; }, name));
    log.clear();
    EXPECT_FALSE(TLMDocumentControllerOpenRequests::sendToRunningInstance({package}, name, otherUser));
    EXPECT_TRUE(logMentions(log, thisUser));
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(TLMDocumentControllerOpenRequests::sendToRunningInstance({package}, name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{package});
}

// A connection that does not finish its request in time is dropped, and what it sent is not acted on.
TEST(TLMDocumentControllerOpenRequests, UnfinishedConnectionIsDropped)
{
    QTemporaryDir folder;
    const QString package = makePackage(folder, "Ledger");
    const QString name = folder.filePath("requests");
    TLMDocumentControllerOpenRequests server;
    server.setRequestTimeout(100);
    QStringList opened;
    ASSERT_TRUE(server.listen([&](const QString &path) { opened << path; }, name));

    for (const QByteArray &sent : {QByteArray(), package.toUtf8()}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(sent);
        socket.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000))
            << sent.size() << " bytes sent";
    }
    QTest::qWait(50);
    EXPECT_TRUE(opened.isEmpty());
}

// A refused path goes to the log with its control characters written out, so that it cannot forge
// lines or move the terminal of whoever reads the log.
TEST(TLMDocumentControllerOpenRequests, RefusedPathsAreLoggedEscaped)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("requests");
    TLMDocumentControllerOpenRequests server;
    ASSERT_TRUE(server.listen([](const QString &) {}, name));
    TestLogCapture log;
    const QString path =
        QStringLiteral("/no/such\r\x1b[2J\t\\x") + QChar(0x202e) + QStringLiteral(".tlaccounts");
    ASSERT_TRUE(TLMDocumentControllerOpenRequests::sendToRunningInstance({path}, name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logMentions(log, QStringLiteral("/no/such")); }, 5000));
    const QString line = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(line.contains(QStringLiteral(R"(/no/such\r\u{1b}[2J\t\\x\u{202e}.tlaccounts)")))
        << qPrintable(line);
    for (const QChar c : line)
        EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            << "U+" << std::hex << int(c.unicode());
}
