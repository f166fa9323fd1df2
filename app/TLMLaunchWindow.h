// The window shown while no Accounts document is open: the program's logo and large faint icon,
// its version, buttons for a new document, opening a document, help and quitting, and on its right
// the list of recent documents. It reaches the document controller only through the actions it is
// given, so that it knows nothing of how documents are made or opened; an action that is missing
// leaves its button disabled. Help stays disabled until there is help to show.
//
// A row of the list opens with Return or a double-click; Ctrl (the platform's command key) with the
// double-click shows the document's folder instead.
#pragma once

#include "widgets/tables/ZARNTableViewDelegate.h"
#include "widgets/windows/ZARNWindow.h"

#include <functional>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class TLMLaunchWindowView;
class ZARNTableView;

class TLMLaunchWindow : public ZARNWindow, public ZARNTableViewDelegate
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
        // The recent document at `row`: opened, or its folder shown.
        std::function<void(int row)> openRecentDocument;
        std::function<void(int row)> revealRecentDocument;
        // Brings the badge up to date once the window shows.
        std::function<void()> updateDockTile;
        // The program's help, shown as the Help menu's first item shows it.
        std::function<void()> getHelp;
    };
    // The table's selection look: rounded, bold white shadowed text, drawn by the kit.
    static constexpr quint32 recentDocumentsHighlightStyle = 84;

    explicit TLMLaunchWindow(Actions actions, QWidget *parent = nullptr);
    ~TLMLaunchWindow() override;

    // The rows of the recent-documents table (not owned).
    void setRecentDocumentsModel(QAbstractItemModel *model);

    // Shows the window, centred and in front, unless a document is open: the first row selected
    // and the table focused when there are rows, the New button otherwise.
    void launchWindow_Open();
    void launchWindow_Close();

    // The buttons' actions: each runs once the click has been handled. New and Open take the
    // window away when a document opened.
    void launchWindow_NewAccountsFile_Button();
    void launchWindow_OpenAccountsFile_Button();
    void launchWindow_Quit_Button();
    void launchWindow_GetHelp_Button();
    // Opens the first selected row (or shows its folder with `modifiers` holding Ctrl); the
    // window comes back when no document opened.
    void launchWindow_RecentDocuments_DoubleAction(Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QPushButton *newButton() const { return newAccountsFileButton; }
    QPushButton *openButton() const { return openAccountsFileButton; }
    QPushButton *helpButton() const { return getHelpButton; }
    QPushButton *quitButton() const { return quitApplicationButton; }
    ZARNTableView *recentDocumentsTable() const { return launchWindow_RecentDocuments_Table; }
    QString versionText() const;

    // Return in the table opens the selected row.
    std::optional<bool> tableViewReturnKey(ZARNTableView *table) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runAfterClick(const std::function<void()> &action, bool closesWhenOpened);

    Actions actions;
    TLMLaunchWindowView *view = nullptr;
    QLabel *launchWindow_Version_Field = nullptr;
    ZARNTableView *launchWindow_RecentDocuments_Table = nullptr;
    QPushButton *newAccountsFileButton = nullptr;
    QPushButton *openAccountsFileButton = nullptr;
    QPushButton *getHelpButton = nullptr;
    QPushButton *quitApplicationButton = nullptr;
};
