// The account sheet of the layout "AccountEditSheet": a kit window begun as a sheet on the document
// window, whose mode control switches five panes. It keeps the values the user chose but has not
// stored yet (the edit values): the currency of the pop-up, the icons of the icon control, and the
// account's default types as they were found among its types.
#pragma once

#include "accounts/TLMAccountEditSheetServices.h"
#include "widgets/windows/ZARNWindow.h"

#include <memory>

class QAction;

namespace Ui {
class AccountEditSheet;
}

class TLMAccountEditSheet : public ZARNWindow, public TLMAccountEditSheetServices
{
    Q_OBJECT
public:
    // The size a chosen picture is fitted into for the small and the large icon.
    static constexpr QSize smallIconBox{40, 20};
    static constexpr QSize largeIconBox{128, 64};

    explicit TLMAccountEditSheet(QWidget *parent = nullptr);
    ~TLMAccountEditSheet() override;

    ZARNWindow *accountEditSheet() const override { return const_cast<TLMAccountEditSheet *>(this); }
    void AccountEditSheet_Populate(TLMAccount &account, const QList<std::shared_ptr<TLMCurrency>> &currencies,
                                   bool cancellable) override;
    void accountEditSheet_General_Tab_Enter() override;
    bool selectedTabMayBeLeft() override;
    void AccountEditSheet_Close() override;

    QString name() const override;
    double startingBalance() const override;
    bool showAccount() const override;
    bool includeInAllAccounts() const override;
    bool enableSchedules() const override;
    std::shared_ptr<TLMCurrency> selectedCurrency() const override { return editCurrency; }
    std::optional<QImage> chosenIcon() const override { return editIcon; }
    std::optional<QImage> chosenIcon128() const override { return editIcon128; }
    std::shared_ptr<TLMAccountEntryType> defaultDebitType() const override { return editDefaultDebitType; }
    std::shared_ptr<TLMAccountEntryType> defaultDepositType() const override
    {
        return editDefaultDepositType;
    }

    QVSegmentedControl *accountEditSheet_ModeControl() const override;
    ZARNTabView *accountEditSheet_TabView() const override;
    QLineEdit *accountEditSheet_Name_Field() const override;
    ZARNImageViewPopUpButton *accountEditSheet_Icon_Button() const override;
    QVPopUpButton *accountEditSheet_Currency_Button() const override;
    QVTextField *accountEditSheet_StartingBalance_Field() const override;
    QCheckBox *accountEditSheet_ShowAccount_Button() const override;
    QCheckBox *accountEditSheet_IncludeInAllAccounts_Button() const override;
    QCheckBox *accountEditSheet_EnableSchedules_Button() const override;
    QByteArray chosenPassword(const QByteArray &current) const override;
    void storeLists(TLMAccount &account) const override;
    class TLMSpecificListsPane *descriptionsPane() const { return descriptionsPane_.get(); }
    class TLMSpecificListsPane *toFromPane() const { return toFromPane_.get(); }
    void setDocumentAccounts(const QList<TLMAccount *> &accountsInNameOrder) override
    {
        documentAccounts = accountsInNameOrder;
    }
    void setIdeeSource(std::function<QVUIID()> nextIdee) override { ideeSource = std::move(nextIdee); }
    QList<std::shared_ptr<TLMAccountEntryType>> removedTypes() const override { return editRemovedTypes; }
    void AccountEditSheet_Types_Reload() override;
    QTableView *accountEditSheet_Types_Table() const override;
    QPushButton *accountEditSheet_Types_Add_Button() const override;
    QPushButton *accountEditSheet_Types_Edit_Button() const override;
    QPushButton *accountEditSheet_Types_Delete_Button() const override;
    QVPopUpButton *accountEditSheet_Types_DefaultDebitType_Button() const override;
    QVPopUpButton *accountEditSheet_Types_DefaultDepositType_Button() const override;
    QVPopUpButton *accountEditSheet_Types_Import_Button() const override;
    QLineEdit *accountEditSheet_Security_Password_Field() const override;
    QLineEdit *accountEditSheet_Security_RetypePassword_Field() const override;
    QLabel *accountEditSheet_Security_PasswordAlert_Field() const override;
    QPushButton *accountEditSheet_OK_Button() const override;
    QPushButton *accountEditSheet_Cancel_Button() const override;

    // The mode control's action: shows the pane of the selected segment once the pane shown agrees.
    void accountEditSheet_ModeControl(int tag);
    // The leaving checks of the five panes.
    bool accountEditSheet_General_Tab_Exit();
    bool accountEditSheet_Descriptions_Tab_Exit() { return true; }
    bool accountEditSheet_ToFroms_Tab_Exit() { return true; }
    bool accountEditSheet_Types_Tab_Exit() { return true; }
    // The two password texts must agree; otherwise the alert field says so.
    bool accountEditSheet_Security_Tab_Exit();
    // The text the Security pane answers two texts that differ with.
    static QString passwordMismatchMessage();
    // The Types pane. Add and Edit run the entry-type window on a new or the selected type;
    // Delete takes the selected type out of the account's list into the removed types (and out of
    // the defaults) without asking; Import copies the types another account has and this one lacks.
    void AccountEditSheet_Types_Add();
    void AccountEditSheet_Types_Edit();
    void AccountEditSheet_Types_Remove();
    void accountEditSheet_Types_Import_Button(int index);
    void accountEditSheet_Types_DefaultDebitType_Choose();
    void accountEditSheet_Types_DefaultDepositType_Choose();
    void AccountEditSheet_Types_SyncInterface();
    // The entry-type window, made on first use; null before.
    class TLMTypeEditWindow *typeEditWindow() const { return typeEditWindow_; }
    // An item of the icon menu was chosen: its icons become the edit values and the control shows it.
    void accountEditSheet_Icon_Button(QAction *item);
    // A currency was chosen: the starting balance keeps its value in the new currency's format.
    void accountEditSheet_Currency_Button(QVPopUpButton *sender);
    // A picture chosen by the user as an icon: a new item, newest first after the current icon.
    void addCustomIcon(const QImage &image);
    // A picture's size fitted into a box keeping its proportions (a small picture is enlarged), in
    // whole points.
    static QSize fittedIconSize(const QSizeF &size, const QSize &box);

private:
    void populateIconMenu(const QImage &icon, const QImage &icon128);
    QAction *iconItem(const QImage &icon, const QImage &icon128, bool custom);
    void resetIconSelection();
    void clearIconMenu();
    // The "Choose..." item: a picture file of the user's becomes a custom icon.
    void accountEditSheet_Icon_Choose();
    void setStartingBalanceFormatter(const std::shared_ptr<TLMCurrency> &currency, double value);
    void colourStartingBalance();
    int shownTab() const;
    void TypeEditWindow_Open(const std::shared_ptr<TLMAccountEntryType> &type, bool isNew);
    void populateDefaultTypePopUp(QVPopUpButton *popUp, bool deposit);
    void populateTypesImportPopUp();
    int selectedTypeRow() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::AccountEditSheet> form;
    TLMAccount *editAccount = nullptr;
    std::shared_ptr<TLMCurrency> editCurrency;
    QList<std::shared_ptr<TLMCurrency>> currencyChoices;
    std::optional<QImage> editIcon;
    std::optional<QImage> editIcon128;
    std::shared_ptr<TLMAccountEntryType> editDefaultDebitType;
    std::shared_ptr<TLMAccountEntryType> editDefaultDepositType;
    QList<std::shared_ptr<TLMAccountEntryType>> editRemovedTypes;
    QList<TLMAccount *> documentAccounts;
    std::function<QVUIID()> ideeSource;
    class TLMAccountTypesTableModel *typesModel = nullptr;
    class TLMTypeEditWindow *typeEditWindow_ = nullptr;
    std::unique_ptr<class TLMSpecificListsPane> descriptionsPane_;
    std::unique_ptr<class TLMSpecificListsPane> toFromPane_;
    std::unique_ptr<class QVTextFieldFormatter> startingBalanceFormatter;
    std::unique_ptr<class QVTextFieldFormatter> startingBalanceEditingFormatter;
};
