/*
 * Builds the two-button alert shown when a newer version has written the document, and leaves
 * showing it and acting on the answer to the caller.
 */
#include "store/opening/TLMNewerVersionPrompt.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/TLMLocalized.h"

#include <QCoreApplication>

QVPrompt TLMNewerVersionPrompt(const QString &displayName, bool waitingVersion)
{
    const QString applicationName = TLMLocalized("Tallomir");
    QVPrompt prompt;
    // Both sentences take the document's name first and the program's second, so one argument list
    // serves either; each is looked up for translation whole.
    prompt.statement =
        QVFormat(TLMLocalized(waitingVersion
                                  ? "A version of the document \"%@\" waiting to sync has been modified by a "
                                    "newer version of %@ and can't be synced.  The document will be closed."
                                  : "The document \"%@\" has been modified by a newer version of %@ in the "
                                    "background and can't be synced.  The document will be closed."),
                 displayName, applicationName);
    prompt.message =
        QVFormat(TLMLocalized("Install the most recent version of %@, then try to open the document "
                              "again.  You can save the current version of the document to another "
                              "location by clicking the Save As... button."),
                 applicationName);
    prompt.buttonTitles = {TLMLocalized("Close"), TLMLocalized("Save As...")};
    // These are positions in buttonTitles: reordering the titles means changing both numbers and
    // the answer callers test for.
    prompt.escapeButton = 0;
    prompt.returnButton = 1;
    return prompt;
}
