// The All Accounts options sheet of the layout "AllAccountsOptionsSheet": a kit window begun as a
// sheet on the document window, whose mode control switches the general, categories and
// currencies tabs. Everything the user does changes only its working copy: categories are added,
// renamed, moved and removed (those in use with a replacement asked for), currencies added,
// edited and removed, and the base currency chosen, its rates re-based.
#pragma once

#include "accounts/TLMAllAccountsOptionsSheetServices.h"
#include "widgets/windows/ZARNWindow.h"

#include <memory>

namespace Ui {
class AllAccountsOptionsSheet;
}

class QDialog;
class TLMCategoriesOutlineModel;
class TLMCategoryNameDelegate;
class TLMCurrenciesTableModel;

class TLMAllAccountsOptionsSheet : public ZARNWindow, public TLMAllAccountsOptionsSheetServices
{
    Q_OBJECT
public:
    explicit TLMAllAccountsOptionsSheet(QWidget *parent = nullptr);
    ~TLMAllAccountsOptionsSheet() override;

    ZARNWindow *allAccountsOptionsSheet() const override
    {
        return const_cast<TLMAllAccountsOptionsSheet *>(this);
    }
    void allAccountsOptionsSheet_Populate(TLMAllAccountsOptionsWorkingCopy workingCopy,
                                          std::function<QVUIID()> nextIdee, QSize categoriesSize) override;
    TLMAllAccountsOptionsWorkingCopy &editAllAccountsDictionary() override { return workingCopy; }
    bool selectedTabMayBeLeft() override;
    void allAccountsOptionsSheet_Close() override;
    QSize categoriesViewSize() const override;

    QVSegmentedControl *allAccountsOptionsSheetModeControl() const override;
    ZARNTabView *allAccountsOptionsSheet_TabView() const override;
    QTreeView *allAccountsOptionsSheet_Categories_Outline() const override;
    QPushButton *allAccountsOptionsSheet_Categories_Add_Button() const override;
    QPushButton *allAccountsOptionsSheet_Categories_Delete_Button() const override;
    QTableView *allAccountsOptionsSheet_Currencies_Table() const override;
    QVPopUpButton *allAccountsOptionsSheet_Currencies_BaseCurrency_Button() const override;
    QPushButton *allAccountsOptionsSheet_OK_Button() const override;
    QPushButton *allAccountsOptionsSheet_Cancel_Button() const override;

    void allAccountsOptionsSheetModeControl_(int tag);
    void allAccountsOptionsSheet_Categories_Add();
    void allAccountsOptionsSheet_Categories_Remove();
    // The selected categories without those whose parent is selected too.
    QList<TLMAccountEntryCategory *> allAccountsOptionsSheet_Categories_Selection() const;
    QList<TLMAccountEntryCategory *> allAccountsOptionsSheet_Categories_ActualSelection() const;
    void allAccountsOptionsSheet_Categories_SyncInterface();
    void allAccountsOptionsSheet_Categories_Sort();
    void allAccountsOptionsSheet_Currencies_Add();
    void allAccountsOptionsSheet_Currencies_Edit();
    void allAccountsOptionsSheet_Currencies_Remove();
    void allAccountsOptionsSheet_Currencies_SyncInterface();
    void allAccountsOptionsSheet_Currencies_BaseCurrency_Button_(int index);
    // The window that asks for a new base when the base currency is removed: 1 for OK, 0 for Cancel.
    int removeBaseCurrencyWindow_Run();
    void removeBaseCurrencyWindow_Populate();
    QDialog *removeBaseCurrencyWindow() const { return removeBaseWindow; }
    QVPopUpButton *removeBaseCurrencyWindow_Currencies_Button() const { return removeBasePopUp; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The categories tab may be resized (never below its smallest size); the other tabs keep the
    // sheet's size as it is.
    void fixSheetSize(bool resizable);
    void layOutCategoriesView();
    void reloadCategories();
    void selectCategory(const TLMAccountEntryCategory *category, bool edit);
    void rebase(const std::shared_ptr<TLMEditingCurrency> &base);
    QList<int> selectedCurrencyRows() const;
    void runCurrencyEditor(const std::shared_ptr<TLMEditingCurrency> &currency);

    std::unique_ptr<Ui::AllAccountsOptionsSheet> form;
    TLMAllAccountsOptionsWorkingCopy workingCopy;
    std::function<QVUIID()> ideeSource;
    TLMCategoriesOutlineModel *categoriesModel = nullptr;
    TLMCategoryNameDelegate *nameDelegate = nullptr;
    TLMCurrenciesTableModel *currenciesModel = nullptr;
    QDialog *removeBaseWindow = nullptr;
    QVPopUpButton *removeBasePopUp = nullptr;
};
