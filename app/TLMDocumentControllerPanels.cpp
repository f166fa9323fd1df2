// The file dialogs of the open, new and move commands. A package is a folder: the dialogs take a
// folder ending in ".tlaccounts" as one document, chosen rather than entered.

#include "app/TLMDocumentController.h"

#include "foundation/files/TLMApplicationFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

QString TLMDocumentController::runFilePanel(const TLMFilePanelRequest &request) const
{
    return m_chooser ? m_chooser(request) : runFileDialog(request);
}

QString TLMDocumentController::runFileDialog(const TLMFilePanelRequest &request)
{
    const QString extension = QLatin1Char('.') + accountsDocumentExtension;
    QFileDialog dialog(nullptr, request.title,
                       request.directory.isEmpty() ? TLMApplicationSupportFolder() : request.directory);
    // The platform's own dialog would enter a package like any folder.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString accountsFilter =
        QCoreApplication::translate("Tallomir", "Accounts Documents (*%1)").arg(extension);
    QString chosen;
    if (request.kind == TLMFilePanelRequest::Kind::open) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QCoreApplication::translate("Tallomir", "Accounts Documents (*%1 *.%2)")
                                   .arg(extension, legacyDocumentType)});
        // Opening a package (double-click or Open) chooses it instead of entering it.
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString &folder) {
            if (folder.endsWith(extension, Qt::CaseInsensitive)) {
                chosen = QDir::cleanPath(folder);
                dialog.reject(); // ends the dialog; the choice is kept
            }
        });
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({accountsFilter});
        dialog.setDefaultSuffix(accountsDocumentExtension);
        dialog.selectFile(request.suggestedName);
    }
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (chosen.isEmpty() && accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
    return chosen;
}
