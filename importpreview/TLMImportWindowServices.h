// What an import command asks of the document window it imports into: the document, the account
// it shows, the window itself, and the refresh once the import has ended. The shell implements it
// over the document window.
#pragma once

#include <QtGlobal>

class QWidget;
class TLMAccount;
class TLMAccountsDocument;

class TLMImportWindowServices
{
public:
    virtual ~TLMImportWindowServices() = default;
    virtual TLMAccountsDocument *accountsDocument() const = 0;
    virtual TLMAccount *currentAccount() const = 0;
    virtual QWidget *window() const = 0;
    // After the options and the preview: lists, balances and tabs up to date, and when the
    // account's entry count changed, the save in flight cancelled and the change recorded.
    virtual void Import_Refresh(qsizetype entryCountBefore) = 0;
};
