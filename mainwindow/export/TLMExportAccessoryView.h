// The controls the export save panels show below their file list: what to export, the date pattern
// and the text encoding. The QIF and text exports each keep one, made from its layout file.
#pragma once

#include "platform/QVStringEncoding.h"

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;
class TLMAccount;

class TLMExportAccessoryView : public QWidget
{
    Q_OBJECT
public:
    // The export choices other than an account, as the preferences store them.
    enum : qint64 { allAccountsChoice = -10, currentAccountChoice = -5, currentSearchResultsChoice = -1 };

    // "Current Search Results", the accounts in their order ("(Locked)" and off while locked), then
    // "All Accounts", with separators between. An account's item holds the number of this run that
    // the preferences store for it.
    void populateExportAccountsButton(const QList<std::shared_ptr<TLMAccount>> &accounts);
    // The selected choice: -1, -10 or the selected account's number.
    qint64 exportAccount() const;
    // The account selected; null for the other choices.
    std::shared_ptr<TLMAccount> exportedAccount() const;
    // -10 selects the last item, -1 the first, an account's number its item; anything else changes
    // nothing. When nothing is selected afterwards the first item is.
    void setExportAccount(qint64 choice);
    // Selects the account's item, when the list holds it.
    void setExportedAccount(const TLMAccount &account);

    // The pattern of the selected date format.
    QString exportDateFormat() const;
    // Selects the item of the pattern's date format code; a pattern of no code changes nothing.
    void setExportDateFormat(const QString &pattern);

    QVStringEncodingNumber encoding() const;
    // An encoding the menu does not offer changes nothing.
    void setEncoding(QVStringEncodingNumber encoding);
    void populateEncodingMenu();

    QComboBox *encoding_Button() const { return encodingButton; }
    QComboBox *exportAccounts_Button() const { return exportAccountsButton; }
    QComboBox *exportDateFormat_Button() const { return exportDateFormatButton; }

protected:
    explicit TLMExportAccessoryView(QWidget *parent = nullptr);
    // Called by the subclass once its layout is made: fills the date and encoding menus.
    void awakeFromNib(QComboBox *encoding, QComboBox *exportAccounts, QComboBox *exportDateFormat);

private:
    QComboBox *encodingButton = nullptr;
    QComboBox *exportAccountsButton = nullptr;
    QComboBox *exportDateFormatButton = nullptr;
    // Not kept alive here: the shared accessory outlives the documents it showed.
    QList<std::weak_ptr<TLMAccount>> accounts;
};
