// What the summary commands of the account and of All Accounts share around their writes: saving
// held off for as long as a command runs, and a write in an error scope of its own whose failure
// shows its errors on the window.
#pragma once

#include "foundation/diagnostics/QVErrorController.h"
#include "store/document/TLMAccountsDocument.h"

// Holds saving off for as long as it lives.
class TLMSavingHeldOff
{
public:
    explicit TLMSavingHeldOff(TLMAccountsDocument *document) : held(document)
    {
        if (held)
            held->preventCanSaveOrSync();
    }
    ~TLMSavingHeldOff()
    {
        if (held)
            held->allowCanSaveOrSync();
    }
    TLMSavingHeldOff(const TLMSavingHeldOff &) = delete;
    TLMSavingHeldOff &operator=(const TLMSavingHeldOff &) = delete;

private:
    TLMAccountsDocument *held;
};

// Runs a write in an error scope of its own; false (with the errors shown on the controller's
// window) when it failed.
template <typename Controller, typename Write> bool TLMWriteShowingErrors(Controller &controller, Write write)
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const bool written = write();
    errors.endErrorScope(scope);
    if (!written)
        controller.displayFailureErrors();
    return written;
}
