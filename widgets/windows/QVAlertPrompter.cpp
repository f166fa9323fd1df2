/*
 * Turns the prompts of headless code into dialogs and their answers back into plain values. A
 * prompt with a folder panel path goes to the file dialog; the others build an alert, set its
 * keys, countdown and checkbox, then run it and return its code. Collected errors are first
 * reduced to such a prompt by promptForErrors. The dialogs live only for the call, so whatever the
 * caller needs is read before returning.
 */
#include "widgets/windows/QVAlertPrompter.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/files/QVKitPaths.h"
#include "widgets/errors/QVErrorWindowController.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/TLMPackageFileDialog.h"
#include "widgets/windows/ZARNWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>

#include <memory>
#include <tuple>

namespace {

// The folder panel: the program's file dialog, which can show the question's text under its file
// list.
qint64 runFolderPanel(const QVPrompt &prompt)
{
    // Null when the prompt names no parent or one that is not a kit window; the panel then opens
    // without a parent.
    auto *window = qobject_cast<ZARNWindow *>(prompt.parentWindow);
    const QString path = QDir::cleanPath(prompt.folderPanelPath);
    const QFileInfo item(path);
    const bool onlyItem = prompt.folderPanelOffersOnlyItsPath;
    // The panel offering one item shows it among its neighbours, selected.
    TLMPackageFileDialog panel(window, prompt.title, onlyItem && item.exists() ? item.absolutePath() : path);
    panel.setObjectName(QStringLiteral("folderPanel"));
    panel.setAccessibleName(prompt.title);
    panel.setFileMode(QFileDialog::Directory);
    // An offered item that is a plain file needs a file mode, since a directory mode with
    // directories only would not let it be chosen.
    if (onlyItem && item.exists() && !item.isDir())
        panel.setFileMode(QFileDialog::ExistingFile);
    else
        panel.setOption(QFileDialog::ShowDirsOnly);
    if (onlyItem) {
        // The lambda holds its own copy of the path. Equal strings are accepted at once, and only
        // differing ones go on to the file comparison.
        panel.setItemEnabledCheck([path](const QString &candidate) {
            return candidate == path || QVPathsReferToSameFile(candidate, path);
        });
        if (item.exists())
            panel.selectFile(item.fileName());
    }
    if (!prompt.buttonTitles.isEmpty())
        panel.setLabelText(QFileDialog::Accept, prompt.buttonTitles.first());
    // The message takes a new row below the dialog's own rows, across all columns; with another
    // kind of layout it is left out.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()); grid && !prompt.message.isEmpty()) {
        auto *text = new QLabel(prompt.message, &panel);
        text->setWordWrap(true);
        grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // The results match button indexes: 0 stands for the first title, which labels the accept
    // button, and 1 for a cancelled panel.
    return panel.exec() == QDialog::Accepted ? 0 : 1;
}

} // namespace

qint64 QVAlertPrompter::prompt(const QVPrompt &prompt)
{
    if (!prompt.folderPanelPath.isEmpty())
        return runFolderPanel(prompt);
    const QPixmap icon = prompt.iconName.isEmpty()
                             ? QPixmap()
                             : QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(prompt.iconName).value(0));
    const std::unique_ptr<QVAlert> alert(
        QVAlert::alertWithTitle(prompt.title, prompt.statement, prompt.message, icon, prompt.buttonTitles));
    if (!alert)
        return noPrompterCode;
    if (QVAlertButton *button = alert->buttonAtIndex(prompt.escapeButton))
        button->setShortcut(QKeySequence(Qt::Key_Escape));
    // A button holds one shortcut, so when both indexes name the same button, Return replaces
    // Escape.
    if (QVAlertButton *button = alert->buttonAtIndex(prompt.returnButton))
        button->setShortcut(QKeySequence(Qt::Key_Return));
    // Zero or negative seconds must be stopped here, because countdownForSeconds raises them to 1
    // and would still disable the button for a second.
    if (QVAlertButton *button = alert->buttonAtIndex(prompt.countdownButton);
        button && prompt.countdownSeconds > 0)
        button->countdownForSeconds(prompt.countdownSeconds);
    // The pointer both asks for the checkbox and receives its state; null leaves the checkbox
    // alone.
    if (prompt.dontShowThisAgain) {
        alert->dontShowThisAgainButton()->setChecked(false);
        // Set again, so that the label takes the width its text needs in the program's font.
        alert->setDontShowThisAgainMessage(alert->dontShowThisAgainButtonLabel()->text());
        alert->showDontShowThisAgainButton();
    }
    auto *window = qobject_cast<ZARNWindow *>(prompt.parentWindow);
    // A sheet needs a visible kit window to hang on; a hidden or foreign parent gives a modal run.
    const qint64 answer =
        window && window->isVisible() ? alert->runAsSheetForWindow(window) : alert->runModal();
    // Written after every run, whichever button ended it, so the caller must weigh the answer
    // before acting on it.
    if (prompt.dontShowThisAgain)
        *prompt.dontShowThisAgain = alert->dontShowThisAgainButton()->isChecked();
    return answer;
}

QString QVAlertPrompter::runSavePanel(const QVSavePanel &savePanel)
{
    TLMPackageFileDialog panel(nullptr, savePanel.title, savePanel.directory);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.selectFile(savePanel.nameFieldStringValue);
    if (!savePanel.prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, savePanel.prompt);
    if (!savePanel.allowedFileTypes.isEmpty())
        panel.setDefaultSuffix(savePanel.allowedFileTypes.first());
    // An empty path tells the caller that the panel was cancelled.
    return panel.exec() == QDialog::Accepted ? panel.chosenPath() : QString();
}

QVPrompt QVAlertPrompter::promptForErrors(QVErrorController &controller, QObject *parentWindow)
{
    QVPrompt prompt;
    QStringList paragraphs;
    // One error is the statement itself; several are listed under the controller's master title.
    const QVErrorEntryList errors = controller.actualErrors();
    // With no errors at all the master title is still the statement, and the message stays empty.
    const bool alone = errors.size() == 1;
    prompt.statement =
        alone ? errors.first()->title() : controller.masterError().value(QStringLiteral("title")).toString();
    for (const QVErrorEntryRef &entry : errors) {
        if (!entry->message().isEmpty()) {
            paragraphs << entry->message();
            continue;
        }
        // An error without a message of its own is told by its details (the file and the reason),
        // never by the statement a second time.
        QStringList text;
        // A lone error's title is already the statement. Among several, an error titled "Copy
        // failed" with the details "a.txt" gives a paragraph of those two lines.
        if (!alone)
            text << entry->title();
        text << entry->details().trimmed();
        // Drops empty titles and details, so that an error with neither adds no blank paragraph.
        text.removeAll(QString());
        if (!text.isEmpty())
            paragraphs << text.join(QLatin1Char('\n'));
    }
    prompt.message = paragraphs.join(QStringLiteral("\n\n"));
    prompt.returnButton = 0;
    prompt.parentWindow = parentWindow;
    return prompt;
}

void QVAlertPrompter::install()
{
    // Static, because the prompter is handed over by address and must outlive this call.
    static QVAlertPrompter shared;
    QVSetPrompter(&shared);
    QVErrorWindowController::install();
}
