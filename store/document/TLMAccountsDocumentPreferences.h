// What the document store asks of the application's preferences. The application's preferences
// object implements it and installs itself at start-up, so that the store builds without the
// application shell.
#pragma once

#include <QString>

class TLMAccountsDocumentPreferences
{
public:
    virtual ~TLMAccountsDocumentPreferences() = default;

    // The location of the last document opened; an empty path clears it.
    virtual void setAccountsFileLocation(const QString &path) = 0;
    // Whole days between two periodic backups of a document.
    virtual int backupInterval() const = 0;

    // The installed preferences; null until the application (or a test) installs them.
    static TLMAccountsDocumentPreferences *sharedPreferences();
    // Not owned; null uninstalls.
    static void setSharedPreferences(TLMAccountsDocumentPreferences *preferences);
};
