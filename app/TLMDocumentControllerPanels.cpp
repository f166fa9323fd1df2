// The file dialogs of the open, new and move commands: the program's package-aware dialog, in
// which a folder ending in ".tlaccounts" is one document, chosen rather than entered.

#include "app/TLMDocumentController.h"

#include "foundation/files/TLMApplicationFolders.h"
#include "foundation/text/TLMLocalized.h"
#include "widgets/windows/TLMPackageFileDialog.h"

QString TLMDocumentController::runFilePanel(const TLMFilePanelRequest &request) const
{
    if (!m_chooser)
        return runFileDialog(request);
    // A chooser stands for the user's picks: the panel's checks still decide, and a pick they
    // refuse leaves the panel asking.
    for (;;) {
        const QString chosen = m_chooser(request);
        if (chosen.isEmpty() || request.kind == TLMFilePanelRequest::Kind::open)
            return chosen;
        if ((!request.itemEnabled || request.itemEnabled(chosen)) &&
            (!request.choiceCheck || request.choiceCheck(chosen)))
            return chosen;
    }
}

QString TLMDocumentController::runFileDialog(const TLMFilePanelRequest &request)
{
    const QString extension = QLatin1Char('.') + accountsDocumentExtension;
    TLMPackageFileDialog dialog(nullptr, request.title,
                                request.directory.isEmpty() ? TLMApplicationSupportFolder()
                                                            : request.directory);
    if (request.kind == TLMFilePanelRequest::Kind::folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (request.itemEnabled)
            dialog.setItemEnabledCheck(request.itemEnabled);
        if (request.choiceCheck)
            dialog.setChoiceCheck(request.choiceCheck);
    } else if (request.kind == TLMFilePanelRequest::Kind::open) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {TLMLocalized("Accounts Documents (*%1 *.%2)").arg(extension, legacyDocumentType)});
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({TLMLocalized("Accounts Documents (*%1)").arg(extension)});
        dialog.setDefaultSuffix(accountsDocumentExtension);
        dialog.selectFile(request.suggestedName);
        if (request.choiceCheck)
            dialog.setSaveCheck(request.choiceCheck);
    }
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenPath() : QString();
}
