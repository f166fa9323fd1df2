// What the document asks of the running application: whether a modal window is up, and the
// application delegate's menu validation, to which the document leaves every item it does not
// decide itself, the update check and web pages a refused document offers, the program's own
// folders that backups go into, and the place of the document the first launch converts. The
// application installs itself at start-up; without one, no modal window is up, the delegate enables
// every item and no backup is made.
#pragma once

#include "platform/QVMenuItem.h"

#include <QString>
#include <QUrl>

class TLMAccountsDocumentApplication
{
public:
    virtual ~TLMAccountsDocumentApplication() = default;

    virtual bool hasModalWindow() const = 0;
    virtual bool validateMenuItem(const QVMenuItem &item) = 0;

    // What a refused newer document offers: the application's update check, and a page in the
    // browser. Nothing happens unless the application does them.
    virtual void checkForUpdates() {}
    virtual void openURL(const QUrl &) {}

    // Makes sure the program's folders, the backups folder among them, exist; false, after the
    // user has been told why, when one cannot be had.
    [[nodiscard]] virtual bool constructNecessaryFileStructure() = 0;
    // Where the first launch's conversion of an older Accounts file puts its new document, taken
    // once: the path is cleared as it is answered. Null when there is none.
    virtual QString takeFirstDocumentFilePath() { return QString(); }

    // The installed application; null until one is installed.
    static TLMAccountsDocumentApplication *sharedApplication();
    // Not owned; null uninstalls.
    static void setSharedApplication(TLMAccountsDocumentApplication *application);
};
