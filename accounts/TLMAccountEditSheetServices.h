// What the document window asks of the account sheet, where an account is created or its settings
// are changed: the sheet shows one account's values (Populate), says whether the pane shown may be
// left, and hands back what the user chose. The sheet writes nothing: the window stores the values
// into the account and writes it, so that a failed write can put the account back.
//
// The General pane holds the name, icon, currency, starting balance and three flags; the
// Descriptions and To/From panes how the account's completion lists are made; the Types pane
// the account's entry types, changed in the account's own list at once (the window puts the list
// saved at opening back on Cancel), the types removed, and the default types; the Security pane
// the account's password, typed twice, and may be left only while both texts agree.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "foundation/identifiers/QVUIID.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVPopUpButton;
class QVSegmentedControl;
class QVTextField;
class TLMAccount;
class TLMAccountEntryType;
class TLMCurrency;
class ZARNImageViewPopUpButton;
class ZARNTabView;
class ZARNWindow;

class TLMAccountEditSheetServices
{
public:
    // Segment tags of the mode control, one per pane.
    enum Tab { generalTab = 0, descriptionsTab = 1, toFromTab = 2, typesTab = 3, securityTab = 4 };

    // The sheet of the program's account settings.
    static std::unique_ptr<TLMAccountEditSheetServices> makeAccountEditSheet();
    virtual ~TLMAccountEditSheetServices() = default;

    virtual ZARNWindow *accountEditSheet() const = 0;

    // Fills the panes from the account and makes the edit values afresh. `currencies` are the
    // document's, in its order; Cancel is enabled only when `cancellable`.
    virtual void AccountEditSheet_Populate(TLMAccount &account,
                                           const QList<std::shared_ptr<TLMCurrency>> &currencies,
                                           bool cancellable) = 0;
    // The document's accounts in name order, which the Import pop-ups offer, and where a new entry
    // type gets its identifier; both given before Populate.
    virtual void setDocumentAccounts(const QList<TLMAccount *> &accountsInNameOrder) = 0;
    virtual void setIdeeSource(std::function<QVUIID()> nextIdee) = 0;
    // The types removed in the Types pane since Populate, in the order removed.
    virtual QList<std::shared_ptr<TLMAccountEntryType>> removedTypes() const = 0;
    // The Types pane shows the account's list again (after Cancel put the saved one back).
    virtual void AccountEditSheet_Types_Reload() = 0;
    // Selects the General pane.
    virtual void accountEditSheet_General_Tab_Enter() = 0;
    // The leaving check of the pane shown: the General pane refuses an empty name and puts the
    // account's name back into the field.
    virtual bool selectedTabMayBeLeft() = 0;
    // Lets go of the icon menu, and of the account, once the sheet has closed.
    virtual void AccountEditSheet_Close() = 0;

    // What the user chose.
    virtual QString name() const = 0;
    virtual double startingBalance() const = 0;
    virtual bool showAccount() const = 0;
    virtual bool includeInAllAccounts() const = 0;
    virtual bool enableSchedules() const = 0;
    // The currency of the pop-up's selected item (the edit values' "currency").
    virtual std::shared_ptr<TLMCurrency> selectedCurrency() const = 0;
    // The icons chosen in the icon control; none until one is chosen.
    virtual std::optional<QImage> chosenIcon() const = 0;
    virtual std::optional<QImage> chosenIcon128() const = 0;
    // The default types chosen in the Types pane's pop-ups; at first those found among the
    // account's types when the sheet was filled.
    virtual std::shared_ptr<TLMAccountEntryType> defaultDebitType() const = 0;
    virtual std::shared_ptr<TLMAccountEntryType> defaultDepositType() const = 0;

    // OK of the Descriptions and To/From panes: the styles, counts and specific lists chosen.
    virtual void storeLists(TLMAccount &account) const = 0;
    // The password digest the Security pane chose for an account whose digest is `current`: both
    // fields empty remove the password, the placeholder keeps `current`, any other text is digested.
    virtual QByteArray chosenPassword(const QByteArray &current) const = 0;

    // The controls, for the window's wiring.
    virtual QVSegmentedControl *accountEditSheet_ModeControl() const = 0;
    virtual ZARNTabView *accountEditSheet_TabView() const = 0;
    virtual QLineEdit *accountEditSheet_Name_Field() const = 0;
    virtual ZARNImageViewPopUpButton *accountEditSheet_Icon_Button() const = 0;
    virtual QVPopUpButton *accountEditSheet_Currency_Button() const = 0;
    virtual QVTextField *accountEditSheet_StartingBalance_Field() const = 0;
    virtual QCheckBox *accountEditSheet_ShowAccount_Button() const = 0;
    virtual QCheckBox *accountEditSheet_IncludeInAllAccounts_Button() const = 0;
    virtual QCheckBox *accountEditSheet_EnableSchedules_Button() const = 0;
    virtual QTableView *accountEditSheet_Types_Table() const = 0;
    virtual QPushButton *accountEditSheet_Types_Add_Button() const = 0;
    virtual QPushButton *accountEditSheet_Types_Edit_Button() const = 0;
    virtual QPushButton *accountEditSheet_Types_Delete_Button() const = 0;
    virtual QVPopUpButton *accountEditSheet_Types_DefaultDebitType_Button() const = 0;
    virtual QVPopUpButton *accountEditSheet_Types_DefaultDepositType_Button() const = 0;
    virtual QVPopUpButton *accountEditSheet_Types_Import_Button() const = 0;
    virtual QLineEdit *accountEditSheet_Security_Password_Field() const = 0;
    virtual QLineEdit *accountEditSheet_Security_RetypePassword_Field() const = 0;
    virtual QLabel *accountEditSheet_Security_PasswordAlert_Field() const = 0;
    virtual QPushButton *accountEditSheet_OK_Button() const = 0;
    virtual QPushButton *accountEditSheet_Cancel_Button() const = 0;
};
