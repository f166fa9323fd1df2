// The child process of the test of restores killed part way: it restores the newest backup of one
// document in place of its working and package databases, the user agreeing, and then waits to be
// killed. It runs in the test's own surroundings (the backups folder comes with the environment it
// inherits) and writes one byte to its standard output once it is about to restore.
//
// Usage: store_restore_child <package path> <working database path>

#include "foundation/diagnostics/QVPrompter.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QUrl>

#include <unistd.h>

namespace {

// The user answers the restore question with its first button, OK.
class Agreeing : public QVPrompter
{
public:
    qint64 prompt(const QVPrompt &) override { return 0; }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication application(argc, argv);
    configureTestApplication();
    Agreeing user;
    QVSetPrompter(&user);
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    document.setWorkingDatabasePath(QString::fromLocal8Bit(argv[2]));
    if (::write(STDOUT_FILENO, "s", 1) != 1)
        return 2;
    const int32_t restored = document.restoreRecentAutomaticBackup();
    if (::write(STDOUT_FILENO, restored == 1 ? "r" : "f", 1) != 1)
        return 2;
    // Killed here when no kill came earlier.
    for (;;)
        ::pause();
}
