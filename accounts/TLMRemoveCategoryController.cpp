/*
 * Asks which category shall take the place of each one being removed, and writes the answers into
 * the caller's Data. With one old category it shows a sentence and a single pop-up; otherwise it
 * shows a table with a pop-up in each row. The pop-ups share one item order, the categories, a
 * separator and None, and choiceIndex and setChoiceIndex translate between that order and the
 * stored ids. The Data is borrowed: run sets it before the dialog and takes it away afterwards.
 */
#include "accounts/TLMRemoveCategoryController.h"

#include "widgets/buttons/QVPopUpButton.h"

#include "ui_RemoveCategory.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

enum Column { oldCategoryColumn, newCategoryColumn, columnCount };

// The old categories' full names; the choices are pop-ups laid over the second column.
class OldCategoriesModel : public QAbstractTableModel
{
public:
    explicit OldCategoriesModel(TLMRemoveCategoryController &owner) : owner(owner) {}
    // The names live in the owner's data, so there is nothing to replace here; the reset makes the
    // view ask for rows again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !owner.data() ? 0 : int(owner.data()->oldCategories.size());
    }
    // Qualified because this method's own name hides the enumerator.
    int columnCount(const QModelIndex & = {}) const override { return Column::columnCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == oldCategoryColumn && owner.data())
            return owner.data()->oldCategories.value(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == oldCategoryColumn ? QObject::tr("Category") : QObject::tr("Replace With");
    }

private:
    TLMRemoveCategoryController &owner;
};

// A null item stands for the separator, as menuForCategories writes it; the separator takes up an
// index like other items.
void fillPopUp(QVPopUpButton *popUp, const QStringList &items)
{
    popUp->clear();
    for (const QString &item : items) {
        if (item.isNull())
            popUp->insertSeparator(popUp->count());
        else
            popUp->addItem(item);
    }
}

} // namespace

TLMRemoveCategoryController &TLMRemoveCategoryController::sharedRemoveCategoryController()
{
    static QPointer<TLMRemoveCategoryController> shared;
    if (!shared) {
        shared = new TLMRemoveCategoryController;
        // Deletes the controller, and with it the dialog, while the application object still
        // exists, as widgets require.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMRemoveCategoryController::TLMRemoveCategoryController()
{
    window = new QDialog;
    // The form only holds pointers, so it may go at the end of the constructor; the widgets stay,
    // owned by the window.
    Ui::RemoveCategory form;
    form.setupUi(window);
    window->setWindowModality(Qt::ApplicationModal);
    pages = form.removeCategoryPages;
    popUp = form.newCategoryButton;
    table = form.newCategoriesOutline;
    statement = form.removeCategoryWindowStatementField;
    messageView = form.removeCategoryWindowMessageView;
    model = new OldCategoriesModel(*this);
    model->setParent(this);
    table->setModel(model);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    connect(form.okButton, &QPushButton::clicked, this, &TLMRemoveCategoryController::OK);
    connect(form.cancelButton, &QPushButton::clicked, this, &TLMRemoveCategoryController::cancel);
}

TLMRemoveCategoryController::~TLMRemoveCategoryController()
{
    delete window;
}

QStringList TLMRemoveCategoryController::menuForCategories(const TLMAccountEntryCategoryList &categories)
{
    QStringList items;
    if (categories.isEmpty())
        return items;
    for (const auto &category : categories)
        items.append(category->fullName());
    items.append(QString()); // the separator
    items.append(tr("None"));
    return items;
}

// Answers null when no data is set, as after a run, or when no category has the id.
std::shared_ptr<TLMAccountEntryCategory>
TLMRemoveCategoryController::categoryWithIdee(const QVUIID &idee) const
{
    if (!data_)
        return nullptr;
    for (const auto &category : data_->categories) {
        if (QVUIIDEqual(category->idee(), idee))
            return category;
    }
    return nullptr;
}

// Falls back to None for a missing row, a null id or an id no longer among the categories. With
// three categories, indexes 0 to 2 are theirs, 3 is the separator and None is 3 + 1 = 4.
int TLMRemoveCategoryController::choiceIndex(int row) const
{
    const qsizetype count = data_ ? data_->categories.size() : 0;
    if (!data_ || row < 0 || row >= data_->newCategories.size())
        return int(count + 1);
    const QVUIID chosen = data_->newCategories.at(row);
    if (QVUIIDIsNull(chosen))
        return int(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        if (QVUIIDEqual(data_->categories.at(i)->idee(), chosen))
            return int(i);
    }
    return int(count + 1);
}

// The reverse of choiceIndex: an index outside the categories, whether None, the separator or -1
// for no selection, stores the null id.
void TLMRemoveCategoryController::setChoiceIndex(int row, int index)
{
    if (!data_ || row < 0 || row >= data_->newCategories.size())
        return;
    data_->newCategories[row] =
        index >= 0 && index < data_->categories.size() ? data_->categories.at(index)->idee() : QVUIIDNull();
}

void TLMRemoveCategoryController::setData(Data *data)
{
    data_ = data;
    for (int row = 0; row < model->rowCount(); ++row)
        table->setIndexWidget(model->index(row, newCategoryColumn), nullptr);
    // Must come before the new pop-ups are laid, since a model reset makes the view drop its index
    // widgets.
    static_cast<OldCategoriesModel *>(model)->reload();
    if (!data_)
        return;
    const QStringList items = menuForCategories(data_->categories);
    if (data_->oldCategories.size() == 1)
        statement->setText(
            tr("The Category \"%1\" is in use in one or more Entries.").arg(data_->oldCategories.first()));
    fillPopUp(popUp, items);
    popUp->setCurrentIndex(choiceIndex(0));
    for (int row = 0; row < model->rowCount(); ++row) {
        auto *cell = new QVPopUpButton;
        cell->setObjectName(QStringLiteral("newCategory_%1").arg(row));
        cell->setAccessibleName(tr("Replacement for %1").arg(data_->oldCategories.at(row)));
        fillPopUp(cell, items);
        cell->setCurrentIndex(choiceIndex(row));
        // The activated signal comes only from the user's choice, so presetting the index above
        // writes nothing. The view owns the cell once it is laid.
        connect(cell, &QComboBox::activated, this, [this, row](int index) { setChoiceIndex(row, index); });
        table->setIndexWidget(model->index(row, newCategoryColumn), cell);
    }
}

bool TLMRemoveCategoryController::run(Data &data)
{
    setData(&data);
    int result = 0;
    if (data.oldCategories.size() == 1) {
        pages->setCurrentIndex(0);
        // Both frames are kept so that the next run starts from the same places. With a statement
        // 20 high and the message at y 50, a long name gives 40 and 70 until they are put back.
        const QRect statementFrame = statement->geometry();
        const QRect messageFrame = messageView->geometry();
        // A long name needs a statement of two lines' height more; the message moves down with it.
        if (statement->heightForWidth(statement->width()) > statement->height()) {
            statement->resize(statement->width(), statementFrame.height() * 2);
            messageView->move(messageFrame.x(), messageFrame.y() + statementFrame.height());
        }
        result = window->exec() == QDialog::Accepted ? 1 : 0;
        statement->setGeometry(statementFrame);
        messageView->setGeometry(messageFrame);
        // On this page the choice is written only after OK; in the table each choice is written as
        // it is made, so there the returned value alone tells whether the choices count.
        if (result == 1)
            setChoiceIndex(0, popUp->currentIndex());
    } else {
        pages->setCurrentIndex(1);
        result = window->exec() == QDialog::Accepted ? 1 : 0;
    }
    window->hide();
    // Lets go of the caller's Data, which need not outlive this call.
    setData(nullptr);
    return result == 1;
}

void TLMRemoveCategoryController::OK()
{
    window->accept();
}

void TLMRemoveCategoryController::cancel()
{
    window->reject();
}
