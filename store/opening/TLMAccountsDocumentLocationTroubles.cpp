// What the document tells the user when its package goes where it cannot stay: out of the
// program's reach (no longer readable and writable), or into a Trash.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/ZARNSandboxPathAccess.h"
#include "foundation/text/TLMLocalized.h"
#include "store/backup/TLMTrash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <tuple>

using namespace QVNSFileManagerAdditions;

namespace {

constexpr int sheetRetryMilliseconds = 1000;
constexpr int eventLoopStepMilliseconds = 10;
// The move command may be refused before its panel shows (its save failed, say); the wait for the
// panel gives up after this long instead of waiting for ever.
constexpr int movePanelAppearanceMilliseconds = 2000;

void turnEventLoopOneStep()
{
    QEventLoop loop;
    QTimer::singleShot(eventLoopStepMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void TLMAccountsDocument::setFileURL(const QUrl &url)
{
    QVDocument::setFileURL(url);
    followFileURL(url);
    const QString path = url.toLocalFile();
    // Not at once: whoever sets the URL finishes first.
    if (!path.isEmpty() && !isAccessibleFileAtPath(path))
        singleShotTimer(m_noLongerInSandboxTimer, &TLMAccountsDocument::handleDocumentNoLongerInSandbox)
            .start(0);
}

void TLMAccountsDocument::handleDocumentNoLongerInSandbox()
{
    // The URL may have changed again, or the package come back, since this was asked for.
    const QString path = fileURL().toLocalFile();
    if (m_handlingDocumentNoLongerInSandbox || path.isEmpty() || isAccessibleFileAtPath(path))
        return;
    m_handlingDocumentNoLongerInSandbox = true;

    QVPrompt alert;
    alert.statement = QVFormat(TLMLocalized("The document \"%@\" is no longer accessible."), displayName());
    alert.message =
        QVFormat(TLMLocalized("Click the <strong>Allow</strong> button in the next window or %@ will "
                              "not be able to save your work."),
                 TLMLocalized("Tallomir"));
    alert.buttonTitles = {TLMLocalized("OK")};
    alert.returnButton = 0;
    std::ignore = QVPromptUser(alert); // one button: nothing to decide
    // Best effort: a package still out of reach fails the next save, which says so.
    std::ignore = ZARNConfirmSandboxPathAccess(path);

    m_handlingDocumentNoLongerInSandbox = false;
}

const QTimer &TLMAccountsDocument::presentItemIsInTrashTimer()
{
    return singleShotTimer(m_presentItemIsInTrashTimer, &TLMAccountsDocument::presentItemIsInTrash);
}

void TLMAccountsDocument::presentItemIsInTrash()
{
    if (const TLMAccountsDocumentWindowController *controller = windowController();
        controller && controller->windowHasAttachedSheet()) {
        singleShotTimer(m_presentItemIsInTrashTimer, &TLMAccountsDocument::presentItemIsInTrash)
            .start(sheetRetryMilliseconds);
        return;
    }

    while (TLMPathIsInTrash(fileURL().toLocalFile())) {
        QVPrompt alert;
        alert.statement = QVFormat(TLMLocalized("The document \"%@\" is now in the Trash."), displayName());
        alert.message = QVFormat(
            TLMLocalized(
                "Drag \"%@\" out of the Trash and put it somewhere safe, like your Documents folder."),
            displayName());
        alert.buttonTitles = {TLMLocalized("OK"), TLMLocalized("Move Document...")};
        alert.returnButton = 0;
        const qint64 answer = QVPromptUser(alert);
        if (answer == QVPrompter::noPrompterCode)
            return; // nobody to tell
        TLMAccountsDocumentWindowController *controller = windowController();
        if (answer != 1 || !controller)
            continue;

        controller->moveDocument();
        QElapsedTimer waited;
        waited.start();
        const auto movePanelAttached = [this] {
            const TLMAccountsDocumentWindowController *current = windowController();
            return current && current->windowHasMovePanelAttached();
        };
        while (!movePanelAttached() && waited.elapsed() < movePanelAppearanceMilliseconds)
            turnEventLoopOneStep();
        while (movePanelAttached())
            turnEventLoopOneStep();
    }
}
