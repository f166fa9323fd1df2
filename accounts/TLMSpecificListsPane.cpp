/*
 * Drives a set of borrowed widgets over a tree of two fixed groups whose children are editable
 * texts. populate loads an account's style, count and texts into the radio buttons, the pop-up and
 * the tree, and storeInto reads them back, so populate has to run first. In between, the button
 * handlers work on the tree and the controls, not on the account. A change to the tree's shape
 * ends in a reload and a re-expansion of the groups. Specific_Enable and Specific_Disable decide
 * which controls can be used.
 */
#include "accounts/TLMSpecificListsPane.h"

#include "model/accounts/TLMAccount.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewDataSource.h"
#include "widgets/outlines/ZARNOutlineViewItem.h"

#include <QFont>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// One top-level row and the type of its children. The position in the two arrays below is the
// group number that populate, Add_Button, ImportFromAccount and storeInto share, so swapping the
// entries of an array would put one list's texts under the other's title.
struct Group
{
    const char *title;
    const char *identifier;
    const char *childType;
};
constexpr Group descriptionGroups[2] = {{"Debits", "debits", "debit"}, {"Deposits", "deposits", "deposit"}};
constexpr Group toFromGroups[2] = {{"To", "to", "to"}, {"From", "from", "from"}};
const QString typeKey = QStringLiteral("type");

// The keyed tree with its group rows' titles in bold.
class GroupTitlesDataSource : public ZARNOutlineViewDataSource
{
public:
    using ZARNOutlineViewDataSource::ZARNOutlineViewDataSource;
    // Just the top-level rows, valid indexes without a valid parent, get the bold font. It is
    // built from the default attributes, so they keep the point size set in the constructor.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole && index.isValid() && !index.parent().isValid()) {
            QFont bold = defaultAttributes().value(Qt::FontRole).value<QFont>();
            bold.setBold(true);
            return bold;
        }
        return ZARNOutlineViewDataSource::data(index, role);
    }
};

} // namespace

TLMSpecificListsPane::TLMSpecificListsPane(Kind paneKind, const Controls &controls, QObject *parent)
    : QObject(parent), kind(paneKind), shown(controls)
{
    source = new GroupTitlesDataSource(this);
    source->setColumnIdentifiers({valueKey()});
    QFont font;
    font.setPointSize(11);
    source->setDefaultAttributes({{Qt::FontRole, font}, {Qt::ForegroundRole, QColor(Qt::black)}});
    shown.outline->setModel(source);
    shown.outline->setDelegate(this);
    shown.outline->setHighlightFollowsIndentation(false);
    shown.outline->setHeaderHidden(true);
    // The counts the Some pop-up offers are its items' texts; they are its tags.
    for (int index = 0; index < shown.somePopUp->count(); ++index)
        shown.somePopUp->setItemData(index, shown.somePopUp->itemText(index).toInt());
    shown.importButton->setPullsDown(true);
    connect(shown.allButton, &QRadioButton::clicked, this, [this] { All_Button(); });
    connect(shown.someButton, &QRadioButton::clicked, this, [this] { Some_Button(); });
    connect(shown.specificButton, &QRadioButton::clicked, this, [this] { Specific_Button(); });
    connect(shown.addButton, &QPushButton::clicked, this, [this] { Add_Button(); });
    connect(shown.changeButton, &QPushButton::clicked, this, [this] { Change(); });
    connect(shown.removeButton, &QPushButton::clicked, this, [this] { Remove(); });
    connect(shown.importButton, &QComboBox::activated, this, [this](int index) { Import_Button(index); });
    connect(shown.outline, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &clicked) { Outline_DoubleClick(clicked); });
    // The outline gets its selection model with setModel, so this connection has to follow it;
    // another setModel later would leave the connection on the old selection model.
    connect(shown.outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // populate selects a row while the outline is disabled. Without this test that would
        // switch the buttons on although the style is All or Some.
        if (shown.outline->isEnabled())
            Specific_Enable();
    });
}

// The outline is not owned and can outlive the pane, so its pointer to this delegate is taken
// back. The outline must therefore still exist when the pane is destroyed.
TLMSpecificListsPane::~TLMSpecificListsPane()
{
    shown.outline->setDelegate(nullptr);
}

QString TLMSpecificListsPane::valueKey() const
{
    return kind == Kind::descriptions ? QStringLiteral("description") : QStringLiteral("toFrom");
}

// The root's direct children are the groups. Null gives false, so a caller that goes on to use the
// item has to test for null itself.
bool TLMSpecificListsPane::isGroup(const ZARNOutlineViewItem *item) const
{
    return item && item->parent() == &source->root();
}

// The first selected row counts; null means no selection. The pointer is borrowed from the tree
// and must not be used after its node is removed.
ZARNOutlineViewItem *TLMSpecificListsPane::selectedItem() const
{
    const QModelIndexList rows = shown.outline->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : source->itemForIndex(rows.first());
}

// Qt keeps the selection and the current index apart: selectedItem reads the first and Remove
// finds the open editor through the second, so both are set to the same row.
void TLMSpecificListsPane::selectItem(const ZARNOutlineViewItem *item)
{
    const QModelIndex index = source->indexForItem(item);
    shown.outline->selectionModel()->select(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    shown.outline->setCurrentIndex(index);
}

std::optional<bool> TLMSpecificListsPane::outlineViewShouldEditTableColumn(ZARNOutlineView *,
                                                                           const ZARNTableColumn &,
                                                                           const QModelIndex &item)
{
    return !isGroup(source->itemForIndex(item));
}

// The steps run out of the order of their numbers. The tree is filled and a text selected while
// the outline is disabled, and the style comes later because Specific_Enable sets its buttons by
// the selection. Another call replaces the tree and the Import items.
void TLMSpecificListsPane::populate(TLMAccount &account, const QList<TLMAccount *> &accounts)
{
    const bool descriptions = kind == Kind::descriptions;
    const int style = descriptions ? account.descriptionsStyle() : account.toFromStyle();
    const int count =
        descriptions ? account.descriptionsSomeSelectionCount() : account.toFromSomeSelectionCount();
    // 1.
    for (QRadioButton *cell : {shown.allButton, shown.someButton, shown.specificButton}) {
        // An auto-exclusive radio button that is on can't be switched off by setChecked(false), so
        // exclusivity is lifted for the moment. Otherwise the choice of an earlier populate could
        // remain.
        cell->setAutoExclusive(false);
        cell->setChecked(false);
        cell->setAutoExclusive(true);
    }
    shown.somePopUp->setEnabled(false);
    // findData gives -1 for a count that no item offers; the first item is then shown, and
    // storeInto stores that item's count.
    const int tagged = shown.somePopUp->findData(count);
    shown.somePopUp->setCurrentIndex(std::max(tagged, 0));
    Specific_Disable();
    // 3: the groups, each text a child, sorted ignoring letter case.
    source->root().removeChildren();
    const Group *groups = descriptions ? descriptionGroups : toFromGroups;
    const QStringList lists[2] = {
        descriptions ? account.debitDescriptions_Specific() : account.tos_Specific(),
        descriptions ? account.depositDescriptions_Specific() : account.froms_Specific()};
    for (int group = 0; group < 2; ++group) {
        auto node = std::make_shared<ZARNOutlineViewItem>();
        node->setObject(tr(groups[group].title), valueKey());
        node->setIdentifier(QString::fromLatin1(groups[group].identifier));
        QStringList texts = lists[group];
        // The sort is stable, so texts that differ just in case keep the account's order: "b",
        // "A", "a" becomes "A", "a", "b".
        std::stable_sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        for (const QString &text : std::as_const(texts)) {
            auto child = std::make_shared<ZARNOutlineViewItem>();
            child->setObject(text, valueKey());
            child->setObject(QString::fromLatin1(groups[group].childType), typeKey);
            node->addChild(child);
        }
        source->root().addChild(node);
    }
    source->reloadData();
    // 4: both groups open, the first text selected.
    shown.outline->selectionModel()->clearSelection();
    // The first text can lie in the second group: with no debits, the first deposit is selected.
    // With no texts at all nothing is selected here, and Specific_Enable falls back on the first
    // group.
    const ZARNOutlineViewItem *first = nullptr;
    for (const auto &group : source->root().children()) {
        shown.outline->expand(source->indexForItem(group.get()));
        if (!first && !group->children().empty())
            first = group->children().front().get();
    }
    if (first)
        selectItem(first);
    // 2.
    if (style == specific) {
        shown.specificButton->setChecked(true);
        Specific_Enable();
    } else if (style == some) {
        shown.someButton->setChecked(true);
        shown.somePopUp->setEnabled(true);
    } else {
        // A style other than 1 or 2 also ends here, and storeInto then writes 0.
        shown.allButton->setChecked(true);
    }
    // 5.
    QVPopUpButton *import = shown.importButton;
    import->clear();
    import->addItem(QStringLiteral("%1:").arg(descriptions ? tr("Import Descriptions From")
                                                           : tr("Import To/From Items From")),
                    -1);
    import->insertSeparator(1);
    // The Import items carry positions in this list as their data, so both are renewed together.
    // The accounts are borrowed and must live as long as they can be chosen here.
    importAccounts = accounts;
    // Single entries can be greyed out only through the item model. The title is item 0 and the
    // separator item 1, so account 0 is item 2; count() - 1 is the entry just added.
    auto *items = qobject_cast<QStandardItemModel *>(import->model());
    for (qsizetype index = 0; index < accounts.size(); ++index) {
        import->addItem(accounts.at(index)->name(), int(index));
        if (items)
            items->item(import->count() - 1)->setEnabled(accounts.at(index)->authenticated());
    }
    if (items)
        items->item(0)->setEnabled(false);
    import->setCurrentIndex(0);
}

void TLMSpecificListsPane::All_Button()
{
    shown.somePopUp->setEnabled(false);
    Specific_Disable();
}

void TLMSpecificListsPane::Specific_Button()
{
    shown.somePopUp->setEnabled(false);
    Specific_Enable();
}

void TLMSpecificListsPane::Some_Button()
{
    shown.somePopUp->setEnabled(true);
    Specific_Disable();
}

// Selecting the first group here fires selectionChanged, and as the outline is already enabled
// this method runs a second time inside the first; that run finds a selection, so it goes no
// deeper. With a group selected, Add is on while Change and Remove are off.
void TLMSpecificListsPane::Specific_Enable()
{
    shown.outline->setEnabled(true);
    if (!selectedItem() && source->rowCount() > 0)
        selectItem(&*source->root().children().front());
    const ZARNOutlineViewItem *selected = selectedItem();
    shown.addButton->setEnabled(selected);
    shown.changeButton->setEnabled(selected && !isGroup(selected));
    shown.removeButton->setEnabled(selected && !isGroup(selected));
    shown.importButton->setEnabled(true);
}

// The texts and the selection stay, so going back to Specific shows the same row again.
void TLMSpecificListsPane::Specific_Disable()
{
    shown.outline->setEnabled(false);
    for (QWidget *control :
         {static_cast<QWidget *>(shown.addButton), static_cast<QWidget *>(shown.removeButton),
          static_cast<QWidget *>(shown.changeButton), static_cast<QWidget *>(shown.importButton)})
        control->setEnabled(false);
}

void TLMSpecificListsPane::Add_Button()
{
    ZARNOutlineViewItem *selected = selectedItem();
    if (!selected)
        return;
    // A selected text leads to its parent group, and the new node goes right behind it: with the
    // text at position 0 it is inserted at 1. With a group selected it goes to the end.
    ZARNOutlineViewItem *group = isGroup(selected) ? selected : selected->parent();
    if (!group)
        return;
    const int groupIndex = source->root().indexOfChild(group);
    const Group *groups = kind == Kind::descriptions ? descriptionGroups : toFromGroups;
    auto node = std::make_shared<ZARNOutlineViewItem>();
    node->setSelectable(true);
    node->setObject(QString(QLatin1String("")), valueKey());
    node->setObject(QString::fromLatin1(groups[std::max(groupIndex, 0)].childType), typeKey);
    if (isGroup(selected))
        group->addChild(node);
    else
        group->insertChild(node, group->indexOfChild(selected) + 1);
    // The view learns of the new node through the reload, so this precedes the lookups below. The
    // groups are opened next because editing needs the node's visible row number.
    source->reloadData();
    for (const auto &each : source->root().children())
        shown.outline->expand(source->indexForItem(each.get()));
    selectItem(node.get());
    const QModelIndex index = source->indexForItem(node.get());
    shown.outline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    std::ignore =
        shown.outline->editColumn(0, shown.outline->rowForItem(index)); // a new text is typed at once
}

void TLMSpecificListsPane::Change()
{
    const ZARNOutlineViewItem *selected = selectedItem();
    if (!selected || isGroup(selected))
        return;
    std::ignore = shown.outline->editColumn(0, shown.outline->rowForItem(source->indexForItem(selected)));
}

// The row below moves up into the gap and is selected, which can be a group. With Debits, a, b,
// Deposits, x in rows 0 to 4, removing b selects row 2, now Deposits.
void TLMSpecificListsPane::Remove()
{
    ZARNOutlineViewItem *selected = selectedItem();
    if (!selected || isGroup(selected))
        return;
    // Any text being typed goes in first, then the editor goes.
    if (QWidget *editor = shown.outline->indexWidget(shown.outline->currentIndex()))
        editor->clearFocus();
    // This can change the selection, which is why the item was fetched before and isn't asked for
    // again.
    shown.outline->setCurrentIndex(QModelIndex());
    // The row and the parent are read while the node is still in the tree.
    const qint64 row = shown.outline->rowForItem(source->indexForItem(selected));
    ZARNOutlineViewItem *group = selected->parent();
    for (const auto &child : group->children())
        if (child.get() == selected) {
            // The copy keeps the node alive during removeChild, which changes the list being
            // walked; the loop must therefore stop right after it.
            const std::shared_ptr<ZARNOutlineViewItem> held = child;
            group->removeChild(held);
            break;
        }
    source->reloadData();
    for (const auto &each : source->root().children())
        shown.outline->expand(source->indexForItem(each.get()));
    // The old row number is limited to the last row: removing x in row 4 of five leaves rows 0 to
    // 3, so row 3 is selected.
    const QModelIndex next = shown.outline->itemAtRow(std::min(row, shown.outline->numberOfRows() - 1));
    shown.outline->selectionModel()->clearSelection();
    if (next.isValid())
        selectItem(source->itemForIndex(next));
    Specific_Enable();
}

// A group opens or closes; a text is edited in the clicked column.
void TLMSpecificListsPane::Outline_DoubleClick(const QModelIndex &clicked)
{
    if (!clicked.isValid())
        return;
    const ZARNOutlineViewItem *item = source->itemForIndex(clicked);
    if (isGroup(item)) {
        shown.outline->setExpanded(clicked, !shown.outline->isExpanded(clicked));
        return;
    }
    std::ignore = shown.outline->editColumn(clicked.column(), shown.outline->rowForItem(clicked));
}

void TLMSpecificListsPane::Import_Button(int index)
{
    const int chosen = shown.importButton->itemData(index).toInt();
    // Back to the title item. activated is sent for choices by the user only, so this doesn't call
    // the handler again. The title carries -1 and imports nothing.
    shown.importButton->setCurrentIndex(0);
    if (chosen >= 0)
        ImportFromAccount(importAccounts.value(chosen));
}

// Null is accepted because value() in Import_Button gives it for a position outside the list. New
// texts go to the end of their group unsorted; the next populate sorts what was stored.
void TLMSpecificListsPane::ImportFromAccount(TLMAccount *other)
{
    if (!other || !other->authenticated())
        return;
    const bool descriptions = kind == Kind::descriptions;
    const Group *groups = descriptions ? descriptionGroups : toFromGroups;
    const std::optional<QStringList> lists[2] = {
        descriptions ? other->preferredDebitDescriptions() : other->preferredTos(),
        descriptions ? other->preferredDepositDescriptions() : other->preferredFroms()};
    for (int group = 0; group < 2 && group < int(source->root().children().size()); ++group) {
        ZARNOutlineViewItem &node = *source->root().children()[size_t(group)];
        for (const QString &text : lists[group].value_or(QStringList())) {
            // The test sees children added earlier in this loop, so duplicates within the other
            // list are dropped too: with "Rent" present, "rent", "Food", "food" adds just "Food".
            const bool present =
                std::any_of(node.children().begin(), node.children().end(), [&](const auto &child) {
                    return child->objectForKey(valueKey()).toString().compare(text, Qt::CaseInsensitive) == 0;
                });
            if (present)
                continue;
            auto child = std::make_shared<ZARNOutlineViewItem>();
            child->setObject(text, valueKey());
            child->setObject(QString::fromLatin1(groups[group].childType), typeKey);
            node.addChild(child);
        }
    }
    source->reloadData();
    for (const auto &each : source->root().children())
        shown.outline->expand(source->indexForItem(each.get()));
}

// Texts come in the order shown, empty ones included. Before populate there are no groups and the
// result is empty.
QStringList TLMSpecificListsPane::groupTexts(int group) const
{
    QStringList texts;
    if (group >= int(source->root().children().size()))
        return texts;
    for (const auto &child : source->root().children()[size_t(group)]->children())
        texts << child->objectForKey(valueKey()).toString();
    return texts;
}

// With no radio button on, neither style nor lists are written.
void TLMSpecificListsPane::storeInto(TLMAccount &account) const
{
    const bool descriptions = kind == Kind::descriptions;
    std::optional<int> style;
    if (shown.allButton->isChecked())
        style = all;
    else if (shown.someButton->isChecked())
        style = some;
    else if (shown.specificButton->isChecked())
        style = specific;
    if (style) {
        if (descriptions)
            account.setDescriptionsStyle(*style);
        else
            account.setToFromStyle(*style);
    }
    // With All or Some the account keeps its stored lists, so edits made in the outline before
    // switching away are dropped.
    if (style == specific) {
        if (descriptions) {
            account.setPreferredDebitDescriptions(groupTexts(0));
            account.setPreferredDepositDescriptions(groupTexts(1));
        } else {
            account.setPreferredTos(groupTexts(0));
            account.setPreferredFroms(groupTexts(1));
        }
    }
    // The count is stored whatever the style is.
    const int32_t count = shown.somePopUp->currentData().toInt();
    if (descriptions)
        account.setDescriptionsSomeSelectionCount(count);
    else
        account.setToFromSomeSelectionCount(count);
}
