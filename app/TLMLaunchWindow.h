// The window shown while no Accounts document is open: the program's icon and name, its version,
// and buttons for a new document, opening a document and quitting. It reaches the document
// controller only through the actions it is given, so that it knows nothing of how documents are
// made or opened; an action that is missing leaves its button disabled.
#pragma once

#include "widgets/ZARNWindow.h"

#include <functional>

class QLabel;
class QPushButton;

class TLMLaunchWindow : public ZARNWindow
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> newAccountsFile;
        std::function<void()> openAccountsFile;
        std::function<void()> quit;
        // Whether a document is open: the window then stays away.
        std::function<bool()> documentIsOpen;
    };

    explicit TLMLaunchWindow(Actions actions, QWidget *parent = nullptr);
    ~TLMLaunchWindow() override;

    // Shows the window, centred and in front, unless a document is open.
    void launchWindow_Open();
    void launchWindow_Close();

    // The buttons' actions: each runs once the click has been handled. New and Open take the
    // window away when a document opened.
    void launchWindow_NewAccountsFile_Button();
    void launchWindow_OpenAccountsFile_Button();
    void launchWindow_Quit_Button();

    QPushButton *newButton() const { return newAccountsFileButton; }
    QPushButton *openButton() const { return openAccountsFileButton; }
    QPushButton *quitButton() const { return quitApplicationButton; }
    QString versionText() const;

private:
    void runAfterClick(const std::function<void()> &action, bool closesWhenOpened);

    Actions actions;
    QLabel *launchWindow_Version_Field = nullptr;
    QPushButton *newAccountsFileButton = nullptr;
    QPushButton *openAccountsFileButton = nullptr;
    QPushButton *quitApplicationButton = nullptr;
};
