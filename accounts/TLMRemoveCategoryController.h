// The window that asks, when categories in use are removed in the options sheet, which remaining
// category takes the place of each of them, or none. With one category it shows a statement naming
// it and a pop-up; with several, a table of the old categories and a pop-up cell each. It only
// fills the caller's "newCategories"; the sheet applies the choice at OK. It runs
// application-modally and returns when it closes.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include <QObject>
#include <QStringList>

class QAbstractTableModel;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVPopUpButton;
class QWidget;

class TLMRemoveCategoryController : public QObject
{
    Q_OBJECT
public:
    // What the window works on: the categories offered, the full names of the removed ones in use,
    // and for each of those the chosen replacement (a null identifier for none).
    struct Data
    {
        TLMAccountEntryCategoryList categories;
        QStringList oldCategories;
        QList<QVUIID> newCategories;
    };

    static TLMRemoveCategoryController &sharedRemoveCategoryController();
    // true when the user confirmed; the choices are then in data's newCategories.
    static bool runForCategories(Data &data) { return sharedRemoveCategoryController().run(data); }

    TLMRemoveCategoryController();
    ~TLMRemoveCategoryController() override;

    bool run(Data &data);
    // One item per category titled with its full name, then a separator and "None"; none for an
    // empty list.
    static QStringList menuForCategories(const TLMAccountEntryCategoryList &categories);
    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) const;
    // The index of a row's choice in the menu: the category's, else the "None" item's.
    int choiceIndex(int row) const;
    void setChoiceIndex(int row, int index);
    Data *data() const { return data_; }
    void OK();
    void cancel();

    QDialog *removeCategoryWindow() const { return window; }
    QVPopUpButton *newCategoryButton() const { return popUp; }
    QTableView *newCategoriesOutline() const { return table; }
    QLabel *removeCategoryWindowStatementField() const { return statement; }

private:
    void setData(Data *data);
    QDialog *window = nullptr;
    QStackedWidget *pages = nullptr;
    QVPopUpButton *popUp = nullptr;
    QTableView *table = nullptr;
    QLabel *statement = nullptr;
    QWidget *messageView = nullptr;
    QAbstractTableModel *model = nullptr;
    Data *data_ = nullptr;
};
