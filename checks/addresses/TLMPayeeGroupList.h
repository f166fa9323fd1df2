// The payee-group list that the address chooser and the address manager share: the document's
// check addresses grouped by payee, groups sorted by payee name and each group's addresses by
// text, shown in an outline whose rows are as tall as their text. The chooser's groups hold the
// document's own addresses; the manager's hold copies, so that nothing changes before its OK.
#pragma once

#include "checks/addresses/TLMPayeeGroup.h"

#include <QObject>
#include <QSizeF>
#include <QStringList>

class QTreeView;
class QWidget;
class TLMAccountsDocument;
class TLMPayeeGroupModel;

class TLMPayeeGroupList : public QObject
{
    Q_OBJECT
public:
    enum class Members { documentsOwn, copies };

    // The list shows itself in `outlineView`, which it gives its model.
    TLMPayeeGroupList(QTreeView *outlineView, Members members, const QStringList &columnIdentifiers,
                      QObject *parent = nullptr);

    // Stores the document (not owned) and builds the groups from its check addresses.
    void setDocument(TLMAccountsDocument *document);
    TLMAccountsDocument *document() const { return accountsDocument; }
    // Rebuilds the groups from `addresses`, in their order, then sorts and opens every group.
    void setCheckAddresses(const TLMCheckAddressList &addresses);
    // Sorts the groups and their addresses, keeping a single selected row selected and in view.
    void sortCheckAddresses();
    // The first group whose name takes the same place as `name`; only identical names do.
    TLMPayeeGroupRef checkToWithName(const QString &name) const;
    QStringList allCheckToNames() const;
    // The default row height and cell inset, from the address with the most lines.
    void updateTableRowHeights();
    // The group or address at the first selected row; empty when nothing is selected.
    TLMPayeeGroupItem selectedItem() const;
    // A row's own height: its text's, rounded up, plus 4 points.
    double heightOfRowByItem(const TLMPayeeGroupItem &item) const;
    double rowHeight() const { return defaultRowHeight; }
    QSizeF cellInset() const { return inset; }

    // The groups in list order, which the owner may change and then reload.
    TLMPayeeGroups &checkAddresses() { return groups; }
    TLMPayeeGroupModel *model() const { return groupModel; }
    QTreeView *outlineView() const { return outline; }
    // Shows the groups again, the groups the user closed staying closed and every other open.
    void reloadData();
    // Selects the item's row alone and scrolls it to the middle of the view; false when not shown.
    bool selectItem(const TLMPayeeGroupItem &item);

    // Puts the list's view into the window's content: 7 points over each side, 55 points left
    // below it and 15 above.
    static void placeView(QWidget *view, QWidget *contentView);
    // The order of payee names: the display order (letter case ignored, digit runs by value), and
    // names alike in that sense but not identical in a fixed order of their characters.
    static int compareNames(const QString &a, const QString &b);

private:
    QTreeView *outline;
    TLMPayeeGroupModel *groupModel;
    Members members;
    TLMAccountsDocument *accountsDocument = nullptr;
    TLMPayeeGroups groups;
    TLMPayeeGroups closedGroups;
    double defaultRowHeight = 0;
    QSizeF inset;
};
