/*
 * Runs the options sheet for all accounts on a working copy that Populate takes over and Close
 * empties. The handlers change the lists in that copy, then reset the tree or table model that
 * reads them through a pointer, then select rows again and refresh the buttons. Removed categories
 * and the replacements chosen for them are recorded in the copy beside the remaining ones.
 * Populate must run before the sheet is used. The Categories tab cannot be left while an open name
 * editor refuses to end, and a removal asks its questions before it changes anything.
 */
#include "accounts/TLMAllAccountsOptionsSheet.h"

#include "accounts/TLMCategoriesOutlineModel.h"
#include "accounts/TLMEditCurrencyController.h"
#include "accounts/TLMRemoveCategoryController.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/windows/ZARNTabViewItem.h"

#include "ui_AllAccountsOptionsSheet.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The position of each identifier equals its tab's tag, so the array converts both ways between
// the mode control's tags and the tab view's items.
const char *const tabIdentifiers[] = {"general", "categories", "currency"};
// The smallest categories view, and what the sheet has around its tab view: the mode control above,
// the OK and Cancel buttons below.
constexpr QSize smallestCategoriesView{452, 252};
constexpr QSize aroundTabView{24, 100};

// A category that is not of the editing class carries no use flag and counts as not in use.
bool isInUse(const TLMAccountEntryCategory &category)
{
    const auto *editing = dynamic_cast<const TLMEditingAccountEntryCategory *>(&category);
    return editing && editing->inUse();
}

// Does nothing for a category that is not of the editing class.
void setInUse(TLMAccountEntryCategory &category)
{
    if (auto *editing = dynamic_cast<TLMEditingAccountEntryCategory *>(&category))
        editing->setInUse(true);
}

// The result of nameIsGreaterThan is read as a three-way comparison: below zero puts a before b.
// The stable sort leaves categories with equal names in their present order.
void sortByName(TLMAccountEntryCategoryList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

// Every category, each top-level one followed by its descendants, depth first.
TLMAccountEntryCategoryList outlineOrder(const TLMAccountEntryCategoryList &topLevel)
{
    TLMAccountEntryCategoryList all;
    for (const auto &category : topLevel) {
        all.append(category);
        all.append(category->allChildren());
    }
    return all;
}

// Fills in an alert with a single OK button, which Return presses; the caller shows it with
// QVPromptUser.
QVPrompt okAlert(const QString &statement, const QString &message, QObject *window)
{
    QVPrompt alert;
    alert.statement = statement;
    alert.message = message;
    alert.iconName = QStringLiteral("alert_icon");
    alert.buttonTitles = {QObject::tr("OK")};
    alert.returnButton = 0;
    alert.parentWindow = window;
    return alert;
}

} // namespace

// The working currencies: code, description, rate and use.
class TLMCurrenciesTableModel : public QAbstractTableModel
{
public:
    // columnTotal must stay last, because columnCount returns it, and the titles in headerData
    // must keep this same order.
    enum Column { currencyColumn, descriptionColumn, basePerCurrencyColumn, inUseColumn, columnTotal };
    explicit TLMCurrenciesTableModel(QObject *parent) : QAbstractTableModel(parent) {}
    // Keeps a pointer to the caller's list instead of a copy, so the list must outlive its use
    // here and later changes to it need reload(). A null pointer empties the table.
    void setCurrencies(const QList<std::shared_ptr<TLMEditingCurrency>> *list)
    {
        beginResetModel();
        currencies = list;
        endResetModel();
    }
    // To be called after the list or a currency in it has changed. The reset clears the view's
    // selection without a selectionChanged signal, so callers select a row again or sync the
    // buttons themselves.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !currencies ? 0 : int(currencies->size());
    }
    int columnCount(const QModelIndex & = {}) const override { return Column::columnTotal; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!currencies || index.row() >= currencies->size())
            return {};
        const TLMEditingCurrency &currency = *currencies->at(index.row());
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case currencyColumn:
                return currency.code();
            case descriptionColumn:
                return currency.description();
            case basePerCurrencyColumn:
                // The text comes from the currency editor's own formatter, so a rate reads the
                // same in the table as that formatter writes it.
                return TLMEditCurrencyController::rateText(currency.rate());
            case inUseColumn:
                return currency.inUse() ? QStringLiteral("\u2713") : QString();
            default:
                return {};
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() == inUseColumn)
            return int(Qt::AlignCenter);
        // The tip explains the tick, so a currency that is not in use gets neither.
        if (role == Qt::ToolTipRole && index.column() == inUseColumn && currency.inUse())
            return QObject::tr("This Currency is assigned to one or more Accounts.");
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        const char *titles[] = {"Currency", "Description", "Rate", "In Use"};
        return QObject::tr(titles[section]);
    }

private:
    const QList<std::shared_ptr<TLMEditingCurrency>> *currencies = nullptr;
};

// Hands the sheet out through its services interface; the caller owns it.
std::unique_ptr<TLMAllAccountsOptionsSheetServices>
TLMAllAccountsOptionsSheetServices::makeAllAccountsOptionsSheet()
{
    return std::make_unique<TLMAllAccountsOptionsSheet>();
}

TLMAllAccountsOptionsSheet::TLMAllAccountsOptionsSheet(QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), form(std::make_unique<Ui::AllAccountsOptionsSheet>())
{
    form->setupUi(this);
    setObjectName(QStringLiteral("allAccountsOptionsSheet"));
    setWindowTitle(tr("All Accounts Options"));
    setCancelButton(form->allAccountsOptionsSheet_Cancel_Button);
    const QString labels[] = {tr("General"), tr("Categories"), tr("Currencies")};
    QWidget *views[] = {form->allAccountsOptionsSheet_General_View,
                        form->allAccountsOptionsSheet_Categories_View,
                        form->allAccountsOptionsSheet_Currencies_View};
    ZARNTabView *tabs = form->allAccountsOptionsSheet_TabView;
    tabs->setShowsTabBar(false);
    // The tag is also the index into labels, views and tabIdentifiers, so the three arrays and the
    // tab constants must keep the same order.
    for (int tag = generalTab; tag <= currenciesTab; ++tag) {
        form->allAccountsOptionsSheetModeControl->addSegment(labels[tag], tag);
        auto item = std::make_unique<ZARNTabViewItem>(QString::fromLatin1(tabIdentifiers[tag]));
        item->setLabel(labels[tag]);
        item->setCustomView(views[tag]);
        tabs->addTabViewItem(std::move(item));
    }
    connect(form->allAccountsOptionsSheetModeControl, &QVSegmentedControl::segmentSelected, this,
            [this](int tag) { allAccountsOptionsSheetModeControl_(tag); });

    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    categoriesModel = new TLMCategoriesOutlineModel(this);
    categoriesModel->alertWindow = this;
    // The list of changed categories is not used: after a change the whole tree is sorted and
    // loaded again, and a single selected category is found again by its pointer.
    categoriesModel->treeChanged = [this](const QList<TLMAccountEntryCategory *> &) {
        allAccountsOptionsSheet_Categories_Sort();
    };
    outline->setModel(categoriesModel);
    nameDelegate = new TLMCategoryNameDelegate(*categoriesModel, outline);
    outline->setItemDelegateForColumn(TLMCategoriesOutlineModel::categoryColumn, nameDelegate);
    outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    outline->setDragDropMode(QAbstractItemView::InternalMove);
    outline->setDragEnabled(true);
    outline->setAcceptDrops(true);
    outline->setDropIndicatorShown(true);
    outline->header()->setStretchLastSection(false);
    // Sections exist once the model is set, so sizing a section by its column has to come after
    // setModel.
    outline->header()->setSectionResizeMode(TLMCategoriesOutlineModel::categoryColumn, QHeaderView::Stretch);
    outline->header()->resizeSection(TLMCategoriesOutlineModel::inUseColumn, 60);
    // The outline is watched for Delete and Backspace, and the view around it for size changes;
    // both arrive in eventFilter.
    outline->installEventFilter(this);
    form->allAccountsOptionsSheet_Categories_View->installEventFilter(this);
    // setModel gives the view a new selection model, so this connection must follow it; made
    // earlier, it would listen to an object the view no longer uses.
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { allAccountsOptionsSheet_Categories_SyncInterface(); });
    connect(form->allAccountsOptionsSheet_Categories_Add_Button, &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Categories_Add(); });
    connect(form->allAccountsOptionsSheet_Categories_Delete_Button, &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Categories_Remove(); });

    QTableView *table = form->allAccountsOptionsSheet_Currencies_Table;
    currenciesModel = new TLMCurrenciesTableModel(this);
    table->setModel(currenciesModel);
    table->verticalHeader()->hide();
    // As with the outline, the column can be addressed only after setModel has given the header
    // its sections.
    table->horizontalHeader()->setSectionResizeMode(TLMCurrenciesTableModel::descriptionColumn,
                                                    QHeaderView::Stretch);
    // Lets eventFilter turn Return and Enter in the table into an edit of the selected currency.
    table->installEventFilter(this);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { allAccountsOptionsSheet_Currencies_SyncInterface(); });
    connect(table, &QTableView::doubleClicked, this, [this] { allAccountsOptionsSheet_Currencies_Edit(); });
    connect(form->allAccountsOptionsSheet_Currencies_Add_Button, &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Currencies_Add(); });
    connect(form->allAccountsOptionsSheet_Currencies_Edit_Button, &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Currencies_Edit(); });
    connect(form->allAccountsOptionsSheet_Currencies_Remove_Button, &QPushButton::clicked, this,
            [this] { allAccountsOptionsSheet_Currencies_Remove(); });
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so refilling
    // the pop-up in SyncInterface does not trigger a change of base.
    connect(form->allAccountsOptionsSheet_Currencies_BaseCurrency_Button, &QComboBox::activated, this,
            [this](int index) { allAccountsOptionsSheet_Currencies_BaseCurrency_Button_(index); });

    // This question is built once and used again for each removal of the base currency; its pop-up
    // is filled just before it is shown. As a child of the sheet it is deleted with it.
    removeBaseWindow = new QDialog(this);
    removeBaseWindow->setObjectName(QStringLiteral("removeBaseCurrencyWindow"));
    removeBaseWindow->setAccessibleName(tr("New Base Currency"));
    removeBaseWindow->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(removeBaseWindow);
    auto *question = new QLabel(tr("Choose a new base Currency to replace the one you are removing."));
    question->setWordWrap(true);
    layout->addWidget(question);
    removeBasePopUp = new QVPopUpButton;
    removeBasePopUp->setObjectName(QStringLiteral("removeBaseCurrencyWindow_Currencies_Button"));
    removeBasePopUp->setAccessibleName(tr("New Base Currency"));
    layout->addWidget(removeBasePopUp);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The tags become the dialog's result codes: 0 for Cancel, which is also what Escape gives in
    // a QDialog, and 1 for OK.
    for (const auto &[title, tag] : {std::pair{tr("Cancel"), 0}, std::pair{tr("OK"), 1}}) {
        auto *button = new QPushButton(title);
        button->setObjectName(tag == 1 ? QStringLiteral("removeBaseCurrencyWindow_OK_Button")
                                       : QStringLiteral("removeBaseCurrencyWindow_Cancel_Button"));
        button->setDefault(tag == 1);
        // Buttons in a dialog are auto-default unless told otherwise, and Cancel would then answer
        // Return as soon as it had the focus.
        button->setAutoDefault(tag == 1);
        // The capture tag = tag makes a plain copy, since a structured binding cannot be captured
        // directly in every C++ standard that has them.
        connect(button, &QPushButton::clicked, removeBaseWindow,
                [this, tag = tag] { removeBaseWindow->done(tag); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

// Defined here and not in the header because destroying the form needs the complete type from the
// generated ui header.
TLMAllAccountsOptionsSheet::~TLMAllAccountsOptionsSheet() = default;

QVSegmentedControl *TLMAllAccountsOptionsSheet::allAccountsOptionsSheetModeControl() const
{
    return form->allAccountsOptionsSheetModeControl;
}
ZARNTabView *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_TabView() const
{
    return form->allAccountsOptionsSheet_TabView;
}
QTreeView *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Outline() const
{
    return form->allAccountsOptionsSheet_Categories_Outline;
}
QPushButton *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Add_Button() const
{
    return form->allAccountsOptionsSheet_Categories_Add_Button;
}
QPushButton *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Delete_Button() const
{
    return form->allAccountsOptionsSheet_Categories_Delete_Button;
}
QTableView *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_Table() const
{
    return form->allAccountsOptionsSheet_Currencies_Table;
}
QVPopUpButton *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_BaseCurrency_Button() const
{
    return form->allAccountsOptionsSheet_Currencies_BaseCurrency_Button;
}
QPushButton *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_OK_Button() const
{
    return form->allAccountsOptionsSheet_OK_Button;
}
QPushButton *TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Cancel_Button() const
{
    return form->allAccountsOptionsSheet_Cancel_Button;
}

// Starts a session: takes over the working copy, points both models at it and opens on the
// Categories tab with the first category current. An invalid categoriesSize stands for the
// smallest size. The working copy has to be stored first, since everything after it reads from it.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Populate(TLMAllAccountsOptionsWorkingCopy copy,
                                                                  std::function<QVUIID()> nextIdee,
                                                                  QSize categoriesSize)
{
    workingCopy = std::move(copy);
    ideeSource = std::move(nextIdee);
    reloadCategories();
    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    if (categoriesModel->rowCount() > 0)
        outline->setCurrentIndex(categoriesModel->index(0, 0));
    // The limits must be released before resize, because a fixed size left from another tab in an
    // earlier session would hold the sheet at that size.
    fixSheetSize(true);
    // Each dimension is raised to the minimum on its own: 500 x 200 becomes 500 x 252, and the
    // sheet then measures 524 x 352.
    const QSize view =
        categoriesSize.isValid() ? categoriesSize.expandedTo(smallestCategoriesView) : smallestCategoriesView;
    resize(view + aroundTabView);
    currenciesModel->setCurrencies(&workingCopy.currencies);
    // Both syncs are called directly, so that the buttons are right even when filling the models
    // emitted no selection signal.
    allAccountsOptionsSheet_Currencies_SyncInterface();
    allAccountsOptionsSheet_Categories_SyncInterface();
    form->allAccountsOptionsSheetModeControl->selectSegmentWithTag(categoriesTab);
    form->allAccountsOptionsSheet_TabView->selectTabViewItemWithIdentifier(QStringLiteral("categories"));
    outline->setFocus();
}

// Ends an open name edit when the Categories tab is shown, and reports false if the delegate
// cannot end it. On the other tabs the delegate is not asked and the answer is true.
bool TLMAllAccountsOptionsSheet::selectedTabMayBeLeft()
{
    const QString shown = form->allAccountsOptionsSheet_TabView->selectedTabViewItem()
                              ? form->allAccountsOptionsSheet_TabView->selectedTabViewItem()->identifier()
                              : QString();
    return shown != QLatin1String("categories") || nameDelegate->endEditing();
}

// Ends the session. An open editor is closed first and its text dropped, while the model still has
// the category it belongs to. The models then let go of the lists before the working copy is
// emptied; in the other order the views could ask for rows that are already gone.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Close()
{
    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    if (QWidget *editor = nameDelegate->openEditor())
        Q_EMIT nameDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    categoriesModel->setCategories(nullptr);
    currenciesModel->setCurrencies(nullptr);
    workingCopy = {};
    outline->clearSelection();
}

QSize TLMAllAccountsOptionsSheet::categoriesViewSize() const
{
    return form->allAccountsOptionsSheet_Categories_View->size();
}

// Switches tabs, unless the shown tab refuses to be left. The new tab gets its sizing rule and,
// except for General, the keyboard focus.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheetModeControl_(int tag)
{
    ZARNTabView *tabs = form->allAccountsOptionsSheet_TabView;
    const QString shown = tabs->selectedTabViewItem() ? tabs->selectedTabViewItem()->identifier() : QString();
    // Turns the shown identifier back into its tag, for example "currency" into 2. With no tab
    // shown the search runs to the end and gives 3, which matches no segment, so the switch goes
    // ahead.
    const int shownTag = int(std::find_if(std::begin(tabIdentifiers), std::end(tabIdentifiers),
                                          [&](const char *id) { return shown == QLatin1String(id); }) -
                             std::begin(tabIdentifiers));
    if (tag == shownTag || !selectedTabMayBeLeft()) {
        // The control may already show the segment just clicked, so it is set back to the tab that
        // is really visible.
        form->allAccountsOptionsSheetModeControl->selectSegmentWithTag(shownTag);
        return;
    }
    // Guards the index into tabIdentifiers below.
    if (tag < generalTab || tag > currenciesTab)
        return;
    tabs->selectTabViewItemWithIdentifier(QString::fromLatin1(tabIdentifiers[tag]));
    fixSheetSize(tag == categoriesTab);
    if (tag == categoriesTab)
        form->allAccountsOptionsSheet_Categories_Outline->setFocus();
    else if (tag == currenciesTab)
        form->allAccountsOptionsSheet_Currencies_Table->setFocus();
}

// The sheet can be resized on the Categories tab and keeps its current size on the other two.
// setFixedSize sets both the minimum and the maximum, so both have to be set again to make the
// sheet resizable.
void TLMAllAccountsOptionsSheet::fixSheetSize(bool resizable)
{
    if (resizable) {
        setMinimumSize(smallestCategoriesView + aroundTabView);
        setMaximumSize(10000, 10000);
    } else {
        setFixedSize(size());
    }
}

// Places the controls by hand from the sheet's size. At the smallest size, 476 x 352, the tab view
// gets 452 x 252, the mode control is 452 wide, and OK ends 12 from the right edge at height 310.
void TLMAllAccountsOptionsSheet::resizeEvent(QResizeEvent *event)
{
    ZARNWindow::resizeEvent(event);
    const QSize shown = size();
    form->allAccountsOptionsSheetModeControl->resize(shown.width() - 24,
                                                     form->allAccountsOptionsSheetModeControl->height());
    form->allAccountsOptionsSheet_TabView->resize(shown - aroundTabView);
    QPushButton *ok = form->allAccountsOptionsSheet_OK_Button;
    QPushButton *cancel = form->allAccountsOptionsSheet_Cancel_Button;
    ok->move(shown.width() - 12 - ok->width(), shown.height() - 42);
    // Placed from the position of OK, so OK has to be moved first.
    cancel->move(ok->x() - 12 - cancel->width(), shown.height() - 42);
}

// Gives the outline the room above the buttons. In a view of 452 x 252 the outline becomes 432 x
// 198 and both buttons move to height 216; their horizontal positions stay as they are.
void TLMAllAccountsOptionsSheet::layOutCategoriesView()
{
    const QSize view = form->allAccountsOptionsSheet_Categories_View->size();
    QPushButton *add = form->allAccountsOptionsSheet_Categories_Add_Button;
    QPushButton *remove = form->allAccountsOptionsSheet_Categories_Delete_Button;
    form->allAccountsOptionsSheet_Categories_Outline->resize(view.width() - 20, view.height() - 54);
    add->move(add->x(), view.height() - 36);
    remove->move(remove->x(), view.height() - 36);
}

// Has the tree read the working copy again and opens all levels. A QTreeView forgets which rows
// were open when its model is reset, and its selection too, so callers that want a row selected
// must select it afterwards.
void TLMAllAccountsOptionsSheet::reloadCategories()
{
    categoriesModel->setCategories(&workingCopy.categories);
    form->allAccountsOptionsSheet_Categories_Outline->expandAll();
}

// Selects one category by its pointer and scrolls it to the middle; with edit set, its name editor
// opens as well. A category the model does not find leaves the selection as it is.
void TLMAllAccountsOptionsSheet::selectCategory(const TLMAccountEntryCategory *category, bool edit)
{
    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    const QModelIndex index = categoriesModel->indexOfCategory(category);
    if (!index.isValid())
        return;
    // The Rows flag matters: selectedRows, on which the removal and the sorting depend, reports a
    // row only when all its columns are selected.
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    outline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    if (edit)
        outline->edit(index);
}

// Returns the selected categories from top to bottom, children included even when their parent is
// selected too. Their order decides the sibling of a new category.
QList<TLMAccountEntryCategory *>
TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_ActualSelection() const
{
    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    QModelIndexList rows = outline->selectionModel()->selectedRows();
    // Row order is the order shown.
    std::sort(rows.begin(), rows.end(), [outline](const QModelIndex &a, const QModelIndex &b) {
        // Compares screen positions because a row number in a tree counts within its parent and
        // says nothing across levels.
        return outline->visualRect(a).top() < outline->visualRect(b).top();
    });
    QList<TLMAccountEntryCategory *> selection;
    for (const QModelIndex &row : rows)
        selection.append(categoriesModel->categoryAtIndex(row));
    return selection;
}

// The selection without those categories whose direct parent is also in it, as they go along with
// the parent when it is removed.
QList<TLMAccountEntryCategory *>
TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Selection() const
{
    QList<TLMAccountEntryCategory *> selection = allAccountsOptionsSheet_Categories_ActualSelection();
    // A parent is listed above its children, so entries taken out lie after position i and the
    // loop index stays valid. For A, its child B and an unrelated C, the pass for A drops B and
    // the next pass looks at C.
    for (qsizetype i = 0; i < selection.size(); ++i) {
        const TLMAccountEntryCategory *item = selection.at(i);
        selection.removeIf([item](const TLMAccountEntryCategory *other) { return other->parent() == item; });
    }
    return selection;
}

void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_SyncInterface()
{
    const auto *selection = form->allAccountsOptionsSheet_Categories_Outline->selectionModel();
    form->allAccountsOptionsSheet_Categories_Delete_Button->setEnabled(selection &&
                                                                       selection->hasSelection());
}

// Adds a category beside the selected one, or at the top level when nothing is selected, and opens
// its name for editing at once. It is part of the working copy before the user has typed anything.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Add()
{
    auto category = std::make_shared<TLMEditingAccountEntryCategory>();
    category->setName(QStringLiteral(""));
    // Without a source of identifiers the category gets the null one.
    category->setIdee(ideeSource ? ideeSource() : QVUIIDNull());
    // The shallowest selected category, the last of equally shallow ones, is the new one's sibling.
    const TLMAccountEntryCategory *anchor = nullptr;
    qsizetype anchorDepth = 0;
    for (const TLMAccountEntryCategory *selected : allAccountsOptionsSheet_Categories_ActualSelection()) {
        const qsizetype depth = selected->parents().size();
        // A depth of 0 is the top level. With depths 1, 0, 0 from top to bottom the third category
        // wins, because an equal depth replaces the earlier choice.
        if (!anchor || depth <= anchorDepth) {
            anchor = selected;
            anchorDepth = depth;
        }
    }
    // A top-level anchor has no parent, which leads to the same place as no anchor: the working
    // copy's own list.
    TLMAccountEntryCategory *parent = anchor ? anchor->parent() : nullptr;
    const TLMAccountEntryCategoryList &siblings = parent ? parent->children() : workingCopy.categories;
    const QString base = tr("Category");
    QString name = base;
    const auto taken = [&siblings](const QString &candidate) {
        return std::any_of(siblings.begin(), siblings.end(),
                           [&](const auto &sibling) { return sibling->name() == candidate; });
    };
    // Tries "Category", then "Category 1", "Category 2" and so on until no sibling has the name.
    // Names under other parents are not compared, and the comparison is case-sensitive.
    for (int number = 1; taken(name); ++number)
        name = QStringLiteral("%1 %2").arg(base).arg(number);
    category->setName(name);
    if (parent) {
        parent->addChild(category);
    } else {
        workingCopy.categories.append(category);
        // Sorted before the reload, so the editor opens on the category in its proper place and
        // not at the end of the list.
        sortByName(workingCopy.categories);
    }
    form->allAccountsOptionsSheet_Categories_Outline->clearSelection();
    reloadCategories();
    // The shared pointer is already in the tree, and the reload has made the new row known, so the
    // category can be found here.
    selectCategory(category.get(), true);
    allAccountsOptionsSheet_Categories_SyncInterface();
}

// Removes the selected categories. Whoever removes all top-level ones confirms that once;
// otherwise a replacement is asked for each category in use. Either question can be cancelled, and
// up to that point the working copy is unchanged. Afterwards the row nearest to the first removed
// one is selected.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Remove()
{
    QTreeView *outline = form->allAccountsOptionsSheet_Categories_Outline;
    // An open name editor belongs to a row that may be about to go, so it is closed first and its
    // text dropped.
    if (QWidget *editor = nameDelegate->openEditor())
        Q_EMIT nameDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    QList<int> formerRows;
    const QList<TLMAccountEntryCategory *> all = allAccountsOptionsSheet_Categories_ActualSelection();
    // A flat list of the tree as it is before the removal. It holds shared pointers, so the
    // categories stay alive while they are taken out below, and it leads from a raw pointer back
    // to its shared owner.
    const TLMAccountEntryCategoryList shown = outlineOrder(workingCopy.categories);
    for (const TLMAccountEntryCategory *category : all) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown.at(i).get() == category)
                formerRows.append(int(i));
        }
    }
    std::sort(formerRows.begin(), formerRows.end());
    const QList<TLMAccountEntryCategory *> selection = allAccountsOptionsSheet_Categories_Selection();
    if (selection.isEmpty())
        return;

    // True when no top-level category would remain. The selection is not empty here, so the list
    // is not empty either.
    const bool everyTopLevel =
        std::all_of(workingCopy.categories.begin(), workingCopy.categories.end(),
                    [&](const auto &category) { return selection.contains(category.get()); });
    if (everyTopLevel) {
        QVPrompt question;
        question.statement = tr("Are you sure you want to remove all Categories?");
        question.message = tr("Removing all Categories may affect your Entry workflow and make your Account "
                              "Summaries less useful.");
        question.buttonTitles = {tr("Continue"), tr("Cancel")};
        question.returnButton = 0;
        question.escapeButton = 1;
        question.parentWindow = this;
        // The answer is the index of the button: 0 is Continue, and anything else leaves
        // everything as it is.
        if (QVPromptUser(question) != 0)
            return;
    } else {
        QList<TLMAccountEntryCategory *> inUse;
        // Notes a category in use once, even if it is reached both through its own selection and
        // as a descendant of another selected one.
        const auto note = [&inUse](TLMAccountEntryCategory *category) {
            if (isInUse(*category) && !inUse.contains(category))
                inUse.append(category);
        };
        for (TLMAccountEntryCategory *category : selection) {
            note(category);
            // Descendants disappear with their ancestor, so those in use need a replacement as
            // well.
            for (const auto &child : category->allChildren())
                note(child.get());
        }
        if (!inUse.isEmpty()) {
            TLMRemoveCategoryController::Data data;
            for (const auto &category : shown) {
                // A category cannot serve as a replacement if it is itself selected or lies below
                // a selected one, since it would be gone too.
                const bool removed =
                    std::any_of(selection.begin(), selection.end(), [&](const auto *selected) {
                        return category.get() == selected || category->parents().contains(selected);
                    });
                if (!removed)
                    data.categories.append(category);
            }
            // Both lists get one entry per category in use, so that position i names an old
            // category and holds the identifier of its replacement, at first the null one.
            for (const TLMAccountEntryCategory *category : inUse) {
                data.oldCategories.append(category->fullName());
                data.newCategories.append(QVUIIDNull());
            }
            if (!TLMRemoveCategoryController::runForCategories(data))
                return;
            TLMAllAccountsOptionsWorkingCopy::Substitution substitution;
            for (TLMAccountEntryCategory *category : inUse) {
                const auto found = std::find_if(shown.begin(), shown.end(), [category](const auto &each) {
                    return each.get() == category;
                });
                // Stores the shared pointer, not the raw one, so the removed category lives on
                // with the substitution. The order is that of inUse, which keeps it aligned with
                // newCategories.
                substitution.oldCategories.append(*found);
            }
            substitution.newCategories = data.newCategories;
            workingCopy.categorySubstitutions.append(substitution);
            // A chosen replacement now counts as in use, so that removing it later in the same
            // session asks for a replacement in its turn.
            for (const auto &category : data.categories) {
                if (std::any_of(data.newCategories.begin(), data.newCategories.end(),
                                [&](const QVUIID &idee) { return QVUIIDEqual(idee, category->idee()); }))
                    setInUse(*category);
            }
        }
    }

    for (TLMAccountEntryCategory *category : selection) {
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [category](const auto &each) { return each.get() == category; });
        // This copy keeps the category alive after its parent or the top-level list has dropped
        // it, until removedCategories takes it.
        const std::shared_ptr<TLMAccountEntryCategory> removed = *found;
        if (TLMAccountEntryCategory *parent = removed->parent())
            parent->removeChild(removed.get());
        else
            workingCopy.categories.removeAll(removed);
        // One entry stands for a removed branch; its children stay attached to it.
        workingCopy.removedCategories.append(removed);
    }
    outline->clearSelection();
    reloadCategories();
    const TLMAccountEntryCategoryList remaining = outlineOrder(workingCopy.categories);
    if (!remaining.isEmpty()) {
        // The first removed position now belongs to the category that followed. With rows 1 and 2
        // of 5 removed, row 1 of the remaining 3 is selected; with row 4 of 5 removed, 4 is out of
        // range and the last one, row 3, is taken.
        const int row = !formerRows.isEmpty() && formerRows.first() < remaining.size()
                            ? formerRows.first()
                            : int(remaining.size() - 1);
        selectCategory(remaining.at(row).get(), false);
    }
    // Needed when nothing remains: no row is selected then, and the Delete button must be
    // disabled.
    allAccountsOptionsSheet_Categories_SyncInterface();
}

// Sorts the tree by name at each level and loads it again. A single selected category is selected
// again at its new place; several selected ones are not restored.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Categories_Sort()
{
    const QList<TLMAccountEntryCategory *> selected = allAccountsOptionsSheet_Categories_ActualSelection();
    const TLMAccountEntryCategory *remembered = selected.size() == 1 ? selected.first() : nullptr;
    sortByName(workingCopy.categories);
    for (const auto &category : workingCopy.categories)
        category->sortChildren();
    reloadCategories();
    if (remembered)
        selectCategory(remembered, false);
}

// Returns the rows in ascending order, which callers rely on: first() is the topmost row, and the
// removal walks the list backwards.
QList<int> TLMAllAccountsOptionsSheet::selectedCurrencyRows() const
{
    QList<int> rows;
    for (const QModelIndex &index :
         form->allAccountsOptionsSheet_Currencies_Table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Brings the buttons in line with the selection and fills the base pop-up again from the working
// copy. Items are added in list order, so an item's index is also the currency's row, as the
// pop-up's handler expects.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_SyncInterface()
{
    const qsizetype selected = selectedCurrencyRows().size();
    form->allAccountsOptionsSheet_Currencies_Edit_Button->setEnabled(selected == 1);
    form->allAccountsOptionsSheet_Currencies_Remove_Button->setEnabled(selected > 0);
    QVPopUpButton *popUp = form->allAccountsOptionsSheet_Currencies_BaseCurrency_Button;
    popUp->clear();
    int chosen = -1;
    for (const auto &currency : std::as_const(workingCopy.currencies)) {
        popUp->addItem(currency->description().isEmpty()
                           ? currency->code()
                           : QStringLiteral("%1 (%2)").arg(currency->code(), currency->description()));
        // The base is recognised by its code, not by its pointer, and the first match counts.
        if (chosen < 0 && workingCopy.currency && currency->code() == workingCopy.currency->code())
            chosen = popUp->count() - 1;
    }
    // Without a match the first currency is shown, and with no currencies the pop-up has no
    // current item.
    popUp->setCurrentIndex(chosen >= 0 ? chosen : (popUp->count() > 0 ? 0 : -1));
    popUp->setEnabled(popUp->count() > 0);
}

// Makes another currency the base by dividing the other rates by its old rate. With A at 1, B at
// 0.5 and C at 2, choosing B gives A 2, C 4 and B 1, so the proportions between the currencies
// stay the same.
void TLMAllAccountsOptionsSheet::rebase(const std::shared_ptr<TLMEditingCurrency> &base)
{
    const double rate = base->rate();
    for (const auto &currency : std::as_const(workingCopy.currencies)) {
        if (currency != base)
            std::ignore = currency->setRate(currency->rate() / rate);
    }
    // Set after the loop, because the other rates are worked out from the old rate.
    std::ignore = base->setRate(1.0);
    workingCopy.currency = base;
    currenciesModel->reload();
}

// Rebases on the chosen item. The reload in rebase clears the table's selection without a signal,
// so the sync is what disables Edit and Remove.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_BaseCurrency_Button_(int index)
{
    if (index < 0 || index >= workingCopy.currencies.size())
        return;
    rebase(workingCopy.currencies.at(index));
    allAccountsOptionsSheet_Currencies_SyncInterface();
}

// Prepares the shared editor but does not open it; the callers run it themselves and go by its
// result. The editor is shared, so all its values are set afresh each time.
void TLMAllAccountsOptionsSheet::runCurrencyEditor(const std::shared_ptr<TLMEditingCurrency> &currency)
{
    workingCopy.editCurrency = currency;
    TLMEditCurrencyController &editor = TLMEditCurrencyController::sharedEditCurrencyController();
    // A new list is needed because the element type differs, but its pointers lead to the same
    // currency objects as the working copy's.
    QList<std::shared_ptr<TLMCurrency>> others(workingCopy.currencies.begin(), workingCopy.currencies.end());
    editor.setCurrencies(others);
    editor.setBaseCurrency(workingCopy.currency);
    editor.setEditCurrency(currency);
    editor.setShowRate(true);
}

// The new currency joins the list after the editor has returned 1, so a cancelled editor leaves
// the list unchanged.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_Add()
{
    auto currency = std::make_shared<TLMEditingCurrency>();
    currency->setDescription(tr("Quorvex Software Dollar"));
    runCurrencyEditor(currency);
    if (TLMEditCurrencyController::sharedEditCurrencyController().editCurrencyWindow_Run() != 1)
        return;
    workingCopy.currencies.append(currency);
    currenciesModel->reload();
    QTableView *table = form->allAccountsOptionsSheet_Currencies_Table;
    // The new currency was appended, so its row is the last one.
    table->selectRow(int(workingCopy.currencies.size() - 1));
    allAccountsOptionsSheet_Currencies_SyncInterface();
    table->scrollTo(currenciesModel->index(int(workingCopy.currencies.size() - 1), 0),
                    QAbstractItemView::PositionAtCenter);
}

// Reached from the Edit button, a double click and Return in the table. The button is disabled
// unless one row is selected, but the other two ways are not, hence the check.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_Edit()
{
    const QList<int> rows = selectedCurrencyRows();
    if (rows.size() != 1)
        return;
    runCurrencyEditor(workingCopy.currencies.at(rows.first()));
    if (TLMEditCurrencyController::sharedEditCurrencyController().editCurrencyWindow_Run() != 1)
        return;
    currenciesModel->reload();
    // The reload has cleared the selection, so the edited row is selected again.
    form->allAccountsOptionsSheet_Currencies_Table->selectRow(rows.first());
    allAccountsOptionsSheet_Currencies_SyncInterface();
}

// Removes the selected currencies after three checks in turn: none may be in use, at least one
// currency must remain, and if the base is among them a new base has to be chosen. The first two
// end in an alert, and cancelling the third also leaves everything as it was.
void TLMAllAccountsOptionsSheet::allAccountsOptionsSheet_Currencies_Remove()
{
    const QList<int> rows = selectedCurrencyRows();
    if (rows.isEmpty())
        return;
    const bool one = rows.size() == 1;
    if (std::any_of(rows.begin(), rows.end(),
                    [this](int row) { return workingCopy.currencies.at(row)->inUse(); })) {
        std::ignore = QVPromptUser(
            one ? okAlert(
                      tr("Unable to remove the selected Currency."),
                      tr("The selected Currency is in use in one or more Accounts.  To remove this Currency, "
                         "please select a new Currency in each of these Accounts first."),
                      this)
                : okAlert(
                      tr("Unable to remove the selected Currencies."),
                      tr("One or more of the selected Currencies may be in use in your Accounts.  To remove "
                         "these Currencies, please select a new Currency in each of the appropriate Accounts "
                         "first."),
                      this));
        return;
    }
    // The rows are distinct, so equal counts mean that all currencies are selected. This also
    // ensures that the window asking for a new base has something to offer.
    if (rows.size() == workingCopy.currencies.size()) {
        std::ignore = QVPromptUser(
            one ? okAlert(
                      tr("Unable to remove the selected Currency."),
                      tr("Your last Currency can't be removed.  To remove this Currency, please create a new "
                         "Currency first."),
                      this)
                : okAlert(
                      tr("Unable to remove the selected Currencies."),
                      tr("Your last Currency can't be removed.  To remove these Currencies, please create a "
                         "new Currency first."),
                      this));
        return;
    }
    if (std::any_of(rows.begin(), rows.end(),
                    [this](int row) { return workingCopy.currencies.at(row) == workingCopy.currency; })) {
        removeBaseCurrencyWindow_Populate();
        if (removeBaseCurrencyWindow_Run() != 1)
            return;
        // The item's data is the address of the chosen currency. It is compared but not
        // dereferenced, and the loop finds the shared pointer that rebase needs.
        const auto chosen = removeBasePopUp->currentData().value<void *>();
        for (const auto &currency : std::as_const(workingCopy.currencies)) {
            if (currency.get() == chosen)
                rebase(currency);
        }
    }
    // Goes from the highest row down, so that each removal leaves the lower row numbers valid. For
    // rows 1 and 3, row 3 goes first; the other way round, 3 would then mean the former row 4.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        workingCopy.currencies.removeAt(*row);
    currenciesModel->reload();
    QTableView *table = form->allAccountsOptionsSheet_Currencies_Table;
    // Selects what moved up into the first removed place, or the last row when the end of the list
    // was removed. The second check above ensures that a row is left.
    table->selectRow(rows.first() < workingCopy.currencies.size() ? rows.first()
                                                                  : int(workingCopy.currencies.size() - 1));
    allAccountsOptionsSheet_Currencies_SyncInterface();
}

// Offers the currencies that are not being removed. The row is not stored, because it would differ
// from the item's index; the item carries the currency's address instead.
void TLMAllAccountsOptionsSheet::removeBaseCurrencyWindow_Populate()
{
    const QList<int> rows = selectedCurrencyRows();
    if (rows.isEmpty())
        return;
    removeBasePopUp->clear();
    for (int row = 0; row < workingCopy.currencies.size(); ++row) {
        if (!rows.contains(row))
            removeBasePopUp->addItem(
                workingCopy.currencies.at(row)->code(),
                QVariant::fromValue(static_cast<void *>(workingCopy.currencies.at(row).get())));
    }
    removeBasePopUp->setCurrentIndex(0);
}

// Blocks until the question is answered, and reduces the result to 1 for OK and 0 for everything
// else, such as closing the window.
int TLMAllAccountsOptionsSheet::removeBaseCurrencyWindow_Run()
{
    const int result = removeBaseWindow->exec();
    removeBaseWindow->hide();
    return result == 1 ? 1 : 0;
}

// Handles the resizing of the categories view and the keys of the outline and the table. Handled
// keys return true, so the view does not act on them as well; a resize is passed on to the base
// class.
bool TLMAllAccountsOptionsSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The view already has its new size when the event arrives, so the layout can read it from the
    // widget.
    if (watched == form->allAccountsOptionsSheet_Categories_View && event->type() == QEvent::Resize)
        layOutCategoriesView();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == form->allAccountsOptionsSheet_Categories_Outline &&
            (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            allAccountsOptionsSheet_Categories_Remove();
            return true;
        }
        if (watched == form->allAccountsOptionsSheet_Currencies_Table &&
            (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            allAccountsOptionsSheet_Currencies_Edit();
            return true;
        }
    }
    return ZARNWindow::eventFilter(watched, event);
}
