/*
 * Keeps at most one pending background integrity check, which start replaces and take either hands
 * over or stops. Both hold one lock, and the worker never takes it, so they can wait for a stopped
 * worker while holding it.
 */
#include "store/opening/TLMPackageCheckAhead.h"

#include "foundation/files/QVFileStamp.h"
#include "sqlite/QVsqlite3.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>

namespace {

struct CheckAhead
{
    QString databasePath;
    QVFileStamp stamp;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<bool> answer;

    // A check still running when the program ends is stopped before its future waits for it.
    ~CheckAhead() { stopCheck(); }

    // The flag is raised before the future is dropped, because dropping a future from std::async
    // blocks until its thread ends; the reverse order would wait for the whole check.
    void stopCheck()
    {
        if (stop)
            stop->store(true);
        stop.reset();
        answer = {};
        databasePath.clear();
    }
};

std::mutex &checkLock()
{
    static std::mutex lock;
    return lock;
}

CheckAhead &pendingCheck()
{
    static CheckAhead check;
    return check;
}

} // namespace

void TLMPackageCheckAhead::start(const QString &packagePath)
{
    const QString databasePath = QDir::cleanPath(QDir(packagePath).filePath(QStringLiteral("Accounts.db")));
    const std::lock_guard<std::mutex> locked(checkLock());
    CheckAhead &check = pendingCheck();
    check.stopCheck();
    // The stamp is taken before the thread starts, so a change to the file during the check makes
    // take refuse the answer.
    const std::optional<QVFileStamp> stamp = QVFileStampAtPath(databasePath);
    if (!stamp || !QFileInfo(databasePath).isFile())
        return;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
        check.answer = std::async(std::launch::async, [databasePath, stop] {
            try {
                return QVsqlite3_integrityCheckFileUnlessStopped(databasePath, false, *stop);
            } catch (...) {
                return false;
            }
        });
    } catch (const std::system_error &) {
        return; // no thread: the open checks the file itself
    }
    check.databasePath = databasePath;
    check.stamp = *stamp;
    check.stop = std::move(stop);
}

std::future<bool> TLMPackageCheckAhead::take(const QString &databasePath)
{
    const std::lock_guard<std::mutex> locked(checkLock());
    CheckAhead &check = pendingCheck();
    std::future<bool> answer;
    if (check.answer.valid() && check.databasePath == QDir::cleanPath(databasePath) &&
        QVFileStampAtPath(databasePath) == check.stamp) {
        answer = std::move(check.answer);
        // With the flag pointer gone, the stopCheck below cannot stop the check just handed over;
        // the worker holds its own reference.
        check.stop.reset(); // taken: it runs to its answer
    }
    check.stopCheck();
    return answer;
}
