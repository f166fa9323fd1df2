/*
 * Runs an import's options window modally and reduces its result to a step code, then shows the
 * preview or calls the runner given in its place.
 */
#include "importpreview/TLMImportOptionsRun.h"

#include "importpreview/TLMImportPreviewController.h"
#include "interchange/TLMImportSteps.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include <QMetaObject>

int TLMRunImportOptionsWindow(ZARNWindow &window, bool &running, QObject &context,
                              const std::function<void()> &shownHook)
{
    running = true;
    // Queued, since the modal session below has not begun: its event loop delivers the hook.
    if (shownHook)
        QMetaObject::invokeMethod(&context, shownHook, Qt::QueuedConnection);
    const qint64 code = ZARNRunModalSession(&window);
    running = false;
    window.hide();
    // Any code but Next, whatever ended the session, counts as Stop.
    return code == TLMImportStepNext ? TLMImportStepNext : TLMImportStepStop;
}

int TLMRunImportPreview(TLMImport &reader, TLMAccountsDocument &document, TLMAccount &account,
                        const TLMImportPreviewRunner &runner)
{
    if (runner)
        return runner(reader, document, account);
    TLMImportPreviewController preview(reader, document, account);
    return preview.Run();
}
