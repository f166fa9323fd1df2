/*
 * Keeps one process-wide pointer to the installed prompter and passes questions and save panels on
 * to it, with a fixed answer when there is none.
 */
#include "foundation/diagnostics/QVPrompter.h"

#include "foundation/text/TLMLocalized.h"

#include <atomic>

namespace {

std::atomic<QVPrompter *> installedPrompter{nullptr};

} // namespace

void QVSetPrompter(QVPrompter *prompter)
{
    installedPrompter = prompter;
}

QVPrompter *QVSharedPrompter()
{
    return installedPrompter;
}

qint64 QVPromptUser(const QVPrompt &prompt)
{
    // Read once, so that the null test and the call use the same pointer even if another thread
    // changes it between them. This does not keep the prompter alive: its owner must do so until
    // the call returns.
    QVPrompter *prompter = installedPrompter;
    return prompter ? prompter->prompt(prompt) : QVPrompter::noPrompterCode;
}

QString QVRunSavePanel(const QVSavePanel &panel)
{
    QVPrompter *prompter = installedPrompter;
    return prompter ? prompter->runSavePanel(panel) : QString();
}

void QVShowOKAlert(const QString &statement, const QString &message)
{
    QVPrompt prompt;
    prompt.statement = statement;
    prompt.message = message;
    prompt.buttonTitles = {TLMLocalized("OK")};
    prompt.returnButton = 0;
    std::ignore = QVPromptUser(prompt); // one button: nothing to choose
}
