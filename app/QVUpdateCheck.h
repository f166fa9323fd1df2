// Check for Updates: one shared check that reads the maker's feed on a worker thread and says
// whether a newer version suits this system. On demand it shows a progress window and always ends
// in a window (an update, up to date, or the feed unreadable); at launch it runs in the background
// and shows a window only for an update the user has not skipped. It only tells: nothing it
// downloads is ever run or installed, and its release notes load nothing.
#pragma once

#include "sync/updates/QVUpdateItemChoice.h"
#include "sync/updates/QVUpdatesElement.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class ZARNController;
class ZARNWindow;
namespace Ui {
class UpdateCheck;
}

class QVUpdateCheck : public QObject
{
    Q_OBJECT
public:
    // Made with its windows on first use (on the main thread) and kept for the life of the program.
    static QVUpdateCheck *sharedUpdateCheck();
    // Makes the menu command and the launch's background check run the shared check.
    static void install(ZARNController &controller);
    ~QVUpdateCheck() override;

    // On demand: does nothing while one runs or its progress window is up.
    void checkForUpdates();
    void checkForUpdatesInBackground();
    // The results, on the main thread: the feed's root, or nothing when it could not be had.
    void checkForUpdates_Complete(const std::optional<QVUpdatesElement> &root);
    void checkForUpdatesInBackground_Complete(const std::optional<QVUpdatesElement> &root);
    // The item to offer from the feed, honouring the skip list in a background check; Alt held
    // takes the "appStoreUpdateItem" elements too.
    std::optional<QVUpdateItemChoice::Item> updateItemInUpdatesElement(const QVUpdatesElement &root) const;

    void openUpdateCheckWindow();
    void closeUpdateCheckWindow();
    void openUpdateWindow();
    void closeUpdateWindow();
    void openNoUpdatesWindow();
    void openErrorWindow();

    void cancelUpdateCheckButton();
    void updateWindowMoreInfoButton();
    void updateWindowOKButton();
    void updateWindowSkipButton();
    void noUpdatesWindowOKButton();
    void errorWindowMoreInfoButton();
    void errorWindowOKButton();

    // A link clicked in the release notes opens in the user's browser when it is a web page; the
    // notes stay as they are whatever the link.
    void releaseNotesLinkClicked(const QUrl &link);

    ZARNWindow *updateCheckWindow() const { return progressWindow; }
    ZARNWindow *updateWindow() const { return offerWindow; }
    ZARNWindow *noUpdatesWindow() const { return upToDateWindow; }
    ZARNWindow *errorWindow() const { return failureWindow; }
    QTextBrowser *updateMessageWebView() const;
    QPushButton *updateMoreInfoButton() const;

    std::optional<QVUpdateItemChoice::Item> updateItem() const { return offered; }
    void setUpdateItem(const std::optional<QVUpdateItemChoice::Item> &item) { offered = item; }
    QUrl moreInfoURL() const { return moreInfoAddress; }
    void setMoreInfoURL(const QUrl &url) { moreInfoAddress = url; }
    bool userInitiatedUpdateCheckInProgress() const { return userInitiated; }
    bool skipSkippedVersions() const { return skipSkipped; }
    // Checks whose result has not come back yet.
    int pendingChecks() const { return pending; }

private:
    QVUpdateCheck();
    ZARNWindow *windowAround(QWidget *content, const QString &name);
    void bringToFront(ZARNWindow *window, QLabel *iconView);
    void clearReleaseNotes();

    std::unique_ptr<Ui::UpdateCheck> form;
    ZARNWindow *progressWindow = nullptr;
    ZARNWindow *offerWindow = nullptr;
    ZARNWindow *upToDateWindow = nullptr;
    ZARNWindow *failureWindow = nullptr;
    std::optional<QVUpdateItemChoice::Item> offered;
    bool userInitiated = false;
    bool skipSkipped = false;
    int pending = 0;
    QUrl moreInfoAddress;
};
