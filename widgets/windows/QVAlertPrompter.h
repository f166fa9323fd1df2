// The window layer's side of the prompter: every question of the headless code becomes a kit alert,
// run as a sheet when the prompt names a kit window and modal otherwise. Installing it also makes
// the error window the display of collected errors.
#pragma once

#include "foundation/diagnostics/QVPrompter.h"

class QVErrorController;

class QVAlertPrompter : public QVPrompter
{
public:
    qint64 prompt(const QVPrompt &prompt) override;
    // The program's save dialog; a name without an extension takes the first allowed one, and an
    // existing item is replaced only when the user agrees.
    QString runSavePanel(const QVSavePanel &panel) override;

    // Installs one shared prompter and the error window as the display of collected errors.
    static void install();
    // The text of the actual errors a controller holds: the first error's title is the statement,
    // each error's message (or title) is a paragraph of the message.
    static QVPrompt promptForErrors(QVErrorController &controller, QObject *parentWindow);
};
