// What the document asks of the running application: whether a modal window is up, and the
// application delegate's menu validation, to which the document leaves every item it does not
// decide itself. The application installs itself at start-up; without one, no modal window is up
// and the delegate enables every item.
#pragma once

#include "platform/QVMenuItem.h"

class TLMAccountsDocumentApplication
{
public:
    virtual ~TLMAccountsDocumentApplication() = default;

    virtual bool hasModalWindow() const = 0;
    virtual bool validateMenuItem(const QVMenuItem &item) = 0;

    // The installed application; null until one is installed.
    static TLMAccountsDocumentApplication *sharedApplication();
    // Not owned; null uninstalls.
    static void setSharedApplication(TLMAccountsDocumentApplication *application);
};
