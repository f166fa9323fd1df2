// The child process of the test of new documents killed part way: it makes new documents at one
// chosen place, each replacing the one before, until it is killed. It runs in the test's own
// surroundings (the folders come with the environment it inherits) and writes one byte to its
// standard output once it is about to make the first one.
//
// Usage: store_new_documents_child <package path>

#include "store/document/TLMAccountsDocument.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QUrl>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    QCoreApplication application(argc, argv);
    configureTestApplication();
    const QUrl package = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
    if (::write(STDOUT_FILENO, "s", 1) != 1)
        return 2;
    for (;;) {
        TLMAccountsDocument document;
        document.newAccountsFileSetup();
        QVDocumentStatus status;
        if (!document.writeToURL(package, &status))
            return 3;
    }
}
