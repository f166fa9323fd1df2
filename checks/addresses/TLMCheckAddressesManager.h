// The address manager: the user adds, renames, edits and removes payees and their check
// addresses. It works on copies of the document's addresses; only OK writes, all or nothing:
// the tombstones of the removed addresses, the entries that used them set to no address, and the
// document's list with its table rewritten. Cancel drops the copies and hands the identifiers
// taken for new addresses out again.
#pragma once

#include "checks/addresses/TLMPayeeGroup.h"

#include <QObject>

class QDialog;
class QPushButton;
class QTreeView;
class QWidget;
class TLMAccountsDocument;
class TLMCheckAddressEditDelegate;
class TLMPayeeGroupList;

class TLMCheckAddressesManager : public QObject
{
    Q_OBJECT
public:
    // The add commands, by the tag of their menu items.
    enum AddTag { newAddress = 0, newPayee = 1, addressFromContacts = 2 };

    static TLMCheckAddressesManager &sharedCheckAddressesManager();
    TLMCheckAddressesManager();
    ~TLMCheckAddressesManager() override;

    // Builds the list from copies of the document's addresses; the caller sets it before every run.
    void setDocument(TLMAccountsDocument *document);
    TLMPayeeGroupList &list() const { return *groupList; }

    // true when the user pressed OK and the changes were stored.
    bool runModal();
    void addButton(int tag);
    // Kept for the layout's button; it changes nothing.
    void changeButton() {}
    void removeButton();
    // Ends the edit in progress and stores everything; a refused edit or a failed write keeps the
    // window open, the failure shown and the user's changes still there.
    void OKButton();
    void cancelButton();

    // The rules of editing in the list.
    bool textShouldEndEditing(const TLMPayeeGroupItem &item, const QString &text) const;
    void setObjectValue(const TLMPayeeGroupItem &item, const QString &text);

    // The document's addresses removed during this run, in the order of removal.
    const TLMCheckAddressList &removedCheckAddresses() const { return removed; }
    // Whether an entry uses the address, and how many of the item's addresses are used.
    bool addressIsInUse(const TLMCheckAddress &address) const;
    int addressesInUse(const TLMPayeeGroupItem &item) const;

    QDialog *window() const { return dialog; }
    QWidget *view() const { return listView; }
    QTreeView *addressesOutlineView() const { return outline; }
    TLMCheckAddressEditDelegate *editDelegate() const { return delegate; }
    QPushButton *addControl() const { return addCommands; }

private:
    // The OK's writes, in one savepoint (TLMCheckAddressesManagerSave.cpp).
    [[nodiscard]] bool saveToDocument();
    // The group a new address goes to: the selected row's group, else a new "Someone New".
    TLMPayeeGroupRef targetGroup();
    TLMPayeeGroupRef appendGroupNamed(const QString &name);
    std::shared_ptr<TLMCheckAddress> appendAddress(const TLMPayeeGroupRef &group, const QString &text);
    // Shows the added item selected and starts editing it a moment later, inside the modal run.
    void showAddedItem(const TLMPayeeGroupItem &item);
    void removeItem(const TLMPayeeGroupItem &item);
    void noteRemoved(const TLMCheckAddress &address);

    QDialog *dialog = nullptr;
    QWidget *listView = nullptr;
    QTreeView *outline = nullptr;
    QPushButton *addCommands = nullptr;
    TLMPayeeGroupList *groupList = nullptr;
    TLMCheckAddressEditDelegate *delegate = nullptr;
    TLMCheckAddressList removed;
};
