// The child process of the test of backups killed part way: it backs up one document again and
// again, each time under a new name, until it is killed. It runs in the test's own surroundings
// (the backups folder comes with the environment it inherits) and writes one byte to its standard
// output once it is about to make the first backup.
//
// Usage: store_backups_child <package path> <document identity>

#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QUrl>

#include <unistd.h>

namespace {

// What the backups ask of the running application: its folders.
class Application : public TLMAccountsDocumentApplication
{
public:
    bool hasModalWindow() const override { return false; }
    bool validateMenuItem(const QVMenuItem &) override { return true; }
    bool constructNecessaryFileStructure() override { return TLMMakeApplicationFolders(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication application(argc, argv);
    configureTestApplication();
    Application folders;
    TLMAccountsDocumentApplication::setSharedApplication(&folders);
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    document.setDocumentID(QString::fromLocal8Bit(argv[2]));
    if (::write(STDOUT_FILENO, "s", 1) != 1)
        return 2;
    // Written by an earlier version: every backup is due, and each takes the next free name.
    for (;;)
        document.backup(QStringLiteral("0.9"));
}
