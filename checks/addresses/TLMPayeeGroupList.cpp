/*
 * Groups a flat list of addresses by payee name, sorts both levels and shows them in a tree view.
 * The model is given the groups once, at construction, so a change to them has to be followed by a
 * model reset. A reset loses the view's open rows and selection: reloadData opens the groups
 * again, except those in closedGroups, and sortCheckAddresses puts a single selection back. The
 * view's collapsed and expanded signals keep closedGroups up to date.
 */
#include "checks/addresses/TLMPayeeGroupList.h"

#include "checks/addresses/TLMPayeeGroupFonts.h"
#include "checks/addresses/TLMPayeeGroupModel.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "store/document/TLMAccountsDocument.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <cmath>

TLMPayeeGroupList::TLMPayeeGroupList(QTreeView *outlineView, Members members,
                                     const QStringList &columnIdentifiers, QObject *parent)
    : QObject(parent), outline(outlineView), members(members)
{
    groupModel = new TLMPayeeGroupModel(groups, columnIdentifiers, this);
    groupModel->heightOfRowByItem = [this](const TLMPayeeGroupItem &item) { return heightOfRowByItem(item); };
    outline->setModel(groupModel);
    // Rows are as tall as their text.
    outline->setUniformRowHeights(false);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    outline->setFont(TLMPayeeGroupFont());
    // The groups the user closed stay closed when the list is shown again.
    connect(outline, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        const TLMPayeeGroupItem item = groupModel->itemForIndex(index);
        if (item.isGroup() && !closedGroups.contains(item.group))
            closedGroups.append(item.group);
    });
    connect(outline, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        closedGroups.removeAll(groupModel->itemForIndex(index).group);
    });
}

int TLMPayeeGroupList::compareNames(const QString &a, const QString &b)
{
    const int order = QVLocalizedStandardCompare::localizedStandardCompare(a, b);
    if (order != 0)
        return order;
    // If "Bob" and "bob" tie above, the character values decide: B (66) comes before b (98), so
    // the result is -1. Only identical strings reach 0, which is what lets checkToWithName use 0
    // as its test for the same payee.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

void TLMPayeeGroupList::setDocument(TLMAccountsDocument *document)
{
    accountsDocument = document;
    setCheckAddresses(document ? document->checkAddresses() : TLMCheckAddressList());
}

void TLMPayeeGroupList::setCheckAddresses(const TLMCheckAddressList &addresses)
{
    groups.clear();
    // The model's indexes hold plain pointers to groups, so the view is made to drop them as soon
    // as the old groups are released, before new ones are built.
    groupModel->reloadData();
    for (const auto &address : addresses) {
        // Addresses for Ann, Bob and Ann give two groups: the third finds the group made by the
        // first and joins it.
        TLMPayeeGroupRef group = checkToWithName(address->to());
        if (!group) {
            group = std::make_shared<TLMPayeeGroup>();
            group->to = address->to();
            groups.append(group);
        }
        group->addresses.append(members == Members::copies ? address->copy() : address);
    }
    // This must be emptied before the sort, because the reload at the sort's end opens only the
    // groups that are not in it.
    closedGroups.clear();
    updateTableRowHeights();
    sortCheckAddresses();
}

void TLMPayeeGroupList::sortCheckAddresses()
{
    // The selection is remembered as a group and address, not as a row number, since sorting moves
    // rows and the reset clears the selection.
    TLMPayeeGroupItem remembered;
    if (outline->selectionModel() && outline->selectionModel()->selectedRows().size() == 1)
        remembered = selectedItem();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return compareNames(a->to, b->to) < 0; });
    for (const TLMPayeeGroupRef &group : std::as_const(groups))
        std::stable_sort(group->addresses.begin(), group->addresses.end(),
                         [](const auto &a, const auto &b) { return a->addressIsGreaterThan(*b) < 0; });
    reloadData();
    if (remembered)
        selectItem(remembered);
}

TLMPayeeGroupRef TLMPayeeGroupList::checkToWithName(const QString &name) const
{
    for (const TLMPayeeGroupRef &group : groups)
        if (compareNames(group->to, name) == 0)
            return group;
    return nullptr;
}

QStringList TLMPayeeGroupList::allCheckToNames() const
{
    QStringList names;
    for (const TLMPayeeGroupRef &group : groups)
        names.append(group->to);
    return names;
}

void TLMPayeeGroupList::updateTableRowHeights()
{
    QString tallest;
    // Starting at 2 means that only an address of three or more lines replaces the two-line sample
    // below. Among addresses with equally many lines the first one wins. Empty parts count, so
    // "a\nb\n" has three lines.
    qsizetype mostLines = 2;
    for (const TLMPayeeGroupRef &group : std::as_const(groups)) {
        for (const auto &address : std::as_const(group->addresses)) {
            const qsizetype lines = address->address().split(QLatin1Char('\n')).size();
            if (lines > mostLines) {
                mostLines = lines;
                tallest = address->address();
            }
        }
    }
    if (tallest.isNull())
        tallest = QStringLiteral("Xy\nXy");
    const double height = TLMPayeeGroupTextHeight(tallest, TLMPayeeGroupFont());
    // The 4 points added are twice the vertical inset of 2.
    defaultRowHeight = height + 4.0;
    inset = QSizeF(0, 2.0);
}

double TLMPayeeGroupList::heightOfRowByItem(const TLMPayeeGroupItem &item) const
{
    QString text;
    if (item.isAddress())
        text = item.address->address();
    else if (item.group)
        text = item.group->to;
    // An empty text is measured as one line, so a new or blank row still has a usable height.
    if (text.isEmpty())
        text = QStringLiteral("Xy");
    const QFont font = item.isGroup() ? TLMPayeeGroupBoldFont() : TLMPayeeGroupFont();
    // Rounding comes before the margin: a text 13.2 points high gives 14 + 4 = 18.
    return std::ceil(TLMPayeeGroupTextHeight(text, font)) + 4.0;
}

TLMPayeeGroupItem TLMPayeeGroupList::selectedItem() const
{
    if (!outline->selectionModel())
        return {};
    QModelIndexList rows = outline->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    // The first selected row from the top.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        return outline->visualRect(a).top() < outline->visualRect(b).top();
    });
    return groupModel->itemForIndex(rows.first());
}

void TLMPayeeGroupList::reloadData()
{
    groupModel->reloadData();
    // Groups that have left the list are dropped here; the shared references would otherwise keep
    // them alive.
    closedGroups.removeIf([this](const TLMPayeeGroupRef &group) { return !groups.contains(group); });
    for (int row = 0; row < groups.size(); ++row)
        if (!closedGroups.contains(groups.at(row)))
            outline->expand(groupModel->index(row, 0));
}

bool TLMPayeeGroupList::selectItem(const TLMPayeeGroupItem &item)
{
    const QModelIndex index = groupModel->indexForItem(item);
    if (!index.isValid())
        return false;
    // A row inside a closed group cannot be seen, so its group is opened first. If it was closed,
    // the expanded signal also takes it out of closedGroups.
    if (item.isAddress())
        outline->expand(index.parent());
    outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    outline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

void TLMPayeeGroupList::placeView(QWidget *view, QWidget *contentView)
{
    view->setParent(contentView);
    const int width = contentView->width();
    const int height = contentView->height();
    // 55 points below and 15 above: the top edge is 15 points down.
    view->setGeometry(-7, 15, width + 14, height - 70);
    // Setting a new parent hides a widget, so it has to be shown again.
    view->show();
}
