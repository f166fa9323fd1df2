// The restore of an automatic backup in place of a damaged document. No backup can be restored
// yet, so the user is told that none was found and nothing changes.
#include "store/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/text/TLMLocalized.h"

#include <QCoreApplication>

#include <tuple>

int32_t TLMAccountsDocument::restoreRecentAutomaticBackup()
{
    QVPrompt prompt;
    prompt.statement = QVFormat(TLMLocalized("%@ can't find a recent automatic backup of the document \"%@\" "
                                             "that can be restored."),
                                TLMLocalized("Tallomir"), displayName());
    prompt.message = TLMLocalized("Try repairing the document or restoring your own backup instead.");
    prompt.buttonTitles = {TLMLocalized("OK")};
    prompt.returnButton = 0;
    std::ignore = QVPromptUser(prompt); // one button: nothing to choose
    QVLog(QStringLiteral("No suitable backups for the document \"%@\" could be found."),
          fileURL().toLocalFile());
    return -1;
}
