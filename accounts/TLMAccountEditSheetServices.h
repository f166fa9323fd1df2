// What the document window asks of the account sheet, where an account is created or its settings
// are changed: the sheet shows one account's values (Populate), says whether the pane shown may be
// left, and hands back what the user chose. The sheet writes nothing: the window stores the values
// into the account and writes it, so that a failed write can put the account back.
//
// The General pane holds the name, icon, currency, starting balance and three flags; the
// Descriptions, To/From, Types and Security panes are empty and may always be left.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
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
    // The default types found among the account's types when the sheet was filled.
    virtual std::shared_ptr<TLMAccountEntryType> defaultDebitType() const = 0;
    virtual std::shared_ptr<TLMAccountEntryType> defaultDepositType() const = 0;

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
    virtual QPushButton *accountEditSheet_OK_Button() const = 0;
    virtual QPushButton *accountEditSheet_Cancel_Button() const = 0;
};
