/*
 * Passes the shell's print request on to the one shared controller and reports whether the
 * template store exists.
 */
#include "checks/TLMCheckPrintingServices.h"

#include "checks/TLMCheckPrintingController.h"
#include "checks/TLMCheckTemplateStore.h"

bool TLMCheckTemplatesUnavailable()
{
    return TLMCheckTemplateStore::sharedCheckTemplateStore() == nullptr;
}

void TLMPrintChecks(const QList<std::shared_ptr<TLMAccountEntry>> &entries, bool explicitly, QObject *window,
                    std::function<void()> entriesChanged)
{
    TLMCheckPrintingController &controller = TLMCheckPrintingController::sharedCheckPrintingController();
    // The shared controller keeps both values between calls, so they are replaced before the run
    // starts.
    controller.setWindow(window);
    controller.setEntriesChangedHandler(std::move(entriesChanged));
    if (explicitly)
        controller.runWithSelectedEntries(entries);
    else
        controller.runWithEntries(entries);
}
