// The questions and messages that code below the windows asks the user. Headless code describes
// the alert it wants (QVPrompt) and asks the installed prompter, which the window layer supplies
// with the kit's alert and tests supply with scripted answers. Without a prompter every question
// answers noPrompterCode, which no button index equals.
#pragma once

#include <QString>
#include <QStringList>

class QObject;

struct QVPrompt
{
    QString title;
    QString statement;
    // Plain text, or HTML when Qt would take it for rich text.
    QString message;
    // The first title is the rightmost button; none gives one "OK".
    QStringList buttonTitles;
    // The button that takes Escape, and the one that takes Return (-1: none).
    int escapeButton = -1;
    int returnButton = -1;
    // A button that stays disabled for this many seconds (0: none).
    int countdownButton = -1;
    int countdownSeconds = 0;
    // The name of the program's image the alert shows as its icon; empty: the standard icon.
    QString iconName;
    // The window the alert runs as a sheet on; null: modal to the whole program.
    QObject *parentWindow = nullptr;
    // When set, the alert shows its "do not show this again" box, unticked, and the box's state
    // comes back here with the answer.
    bool *dontShowThisAgain = nullptr;
    // When set, the question is a folder panel opened at this path instead of an alert: the title
    // is the panel's, the message its text and the first button title its confirming button. The
    // answer is 0 when a folder was chosen, 1 when the panel was cancelled.
    QString folderPanelPath;
    // When set, the folder panel offers the item at its path alone, every other item disabled: a
    // folder or a package as one item, or a file, by what is there.
    bool folderPanelOffersOnlyItsPath = false;
};

// A panel that asks where to save something.
struct QVSavePanel
{
    QString title;
    // The confirming button's title (empty: the panel's own).
    QString prompt;
    // The file name it proposes, and the folder it starts in (empty: the panel's choice).
    QString nameFieldStringValue;
    QString directory;
    // The extensions (without the dot) of what may be saved; the chosen name ends in the first.
    QStringList allowedFileTypes;
};

class QVPrompter
{
public:
    static constexpr qint64 noPrompterCode = -1;

    virtual ~QVPrompter() = default;
    // The index of the clicked button's title.
    virtual qint64 prompt(const QVPrompt &prompt) = 0;
    // The chosen path, or empty when cancelled; a prompter without panels cancels.
    virtual QString runSavePanel(const QVSavePanel &) { return QString(); }
};

// The installed prompter (not owned); null removes it.
void QVSetPrompter(QVPrompter *prompter);
QVPrompter *QVSharedPrompter();
// Asks the installed prompter; noPrompterCode without one.
qint64 QVPromptUser(const QVPrompt &prompt);
// Tells the user something with a single "OK" button, which Return chooses.
void QVShowOKAlert(const QString &statement, const QString &message);
// Runs the installed prompter's save panel; empty (cancelled) without one.
QString QVRunSavePanel(const QVSavePanel &panel);
