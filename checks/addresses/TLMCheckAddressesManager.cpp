/*
 * Runs the dialog in which the user adds, renames, edits and removes a document's check addresses,
 * grouped by payee. The buttons and the add menu change the groups held by the list object and
 * then have it shown again, while typed text comes through the edit delegate and the model to
 * setObjectValue. Commands that change or save the list first end the open edit and stop if its
 * text is refused. runModal saves the document's identifier counter and empties the list of
 * removals; OK closes the dialog only after saveToDocument succeeds, and Cancel or Escape puts the
 * counter back.
 */
#include "checks/addresses/TLMCheckAddressesManager.h"

#include "checks/addresses/TLMCheckAddressEditDelegate.h"
#include "checks/addresses/TLMContactsPickerServices.h"
#include "checks/addresses/TLMPayeeGroupList.h"
#include "checks/addresses/TLMPayeeGroupModel.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/identifiers/QVKitNames.h"
#include "store/document/TLMAccountsDocument.h"

#include "ui_CheckAddressesManager.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// The moments after which editing starts, the list is shown again and sorted again: after the
// event that caused them, inside the modal run.
constexpr int editingDelayMilliseconds = 10;
constexpr int reloadDelayMilliseconds = 10;
// Shorter than the reload delay, so after a stored edit the sort falls due before the reload that
// setObjectValue has asked for.
constexpr int sortDelayMilliseconds = 1;

// The Delete key in the list removes the selected row, unless a row is being edited.
class DeleteKeyFilter : public QObject
{
public:
    DeleteKeyFilter(TLMCheckAddressesManager *manager, QTreeView *outline)
        : QObject(outline), manager(manager)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // During an edit the key belongs to the text, so it is passed on.
        if (event->type() != QEvent::KeyPress || manager->editDelegate()->openEditor())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Backspace counts too, since the main delete key of a Mac keyboard sends it.
        if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
            return false;
        manager->removeButton();
        return true;
    }

private:
    TLMCheckAddressesManager *manager;
};

// Only the base name: callers pass it through QVUniqueNameAmongNames, because payees are told
// apart by name.
QString newPayeeName()
{
    return QObject::tr("Someone New");
}

} // namespace

TLMCheckAddressesManager &TLMCheckAddressesManager::sharedCheckAddressesManager()
{
    // Deleted at aboutToQuit, while the QApplication that its widgets need still exists; the
    // QPointer then reads null.
    static QPointer<TLMCheckAddressesManager> shared;
    if (!shared) {
        shared = new TLMCheckAddressesManager;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMCheckAddressesManager::TLMCheckAddressesManager()
{
    dialog = new QDialog;
    Ui::CheckAddressesManager form;
    form.setupUi(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    listView = form.view;
    outline = form.addressesOutlineView;
    addCommands = form.addButton;
    groupList =
        new TLMPayeeGroupList(outline, TLMPayeeGroupList::Members::copies,
                              {TLMPayeeGroupModel::addressColumn, TLMPayeeGroupModel::inUseColumn}, this);
    TLMPayeeGroupModel *model = groupList->model();
    model->showsToolTips = true;
    // The document is looked up at each call, so the answer follows a later setDocument; with no
    // document no address is in use.
    model->addressIsInUse = [this](const QVUIID &idee) {
        TLMAccountsDocument *document = groupList->document();
        return document && document->checkAddressIsInUse(idee);
    };
    model->setObjectValue = [this](const TLMPayeeGroupItem &item, const QString &text) {
        setObjectValue(item, text);
    };
    delegate = new TLMCheckAddressEditDelegate(outline);
    delegate->textShouldEndEditing = [this](const QModelIndex &index, const QString &text) {
        return textShouldEndEditing(groupList->model()->itemForIndex(index), text);
    };
    delegate->editsSeveralLines = [this](const QModelIndex &index) {
        return groupList->model()->itemForIndex(index).isAddress();
    };
    outline->setItemDelegateForColumn(0, delegate);
    // Also emitted after a cancelled edit. The sort waits until the view has finished closing the
    // editor, and is skipped if the dialog has gone by then.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        QTimer::singleShot(sortDelayMilliseconds, this, [this] {
            if (dialog->isVisible())
                groupList->sortCheckAddresses();
        });
    });
    outline->installEventFilter(new DeleteKeyFilter(this, outline));
    outline->header()->setStretchLastSection(false);
    outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    outline->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    outline->header()->resizeSection(1, 56);

    auto *menu = new QMenu(addCommands);
    menu->setObjectName(QStringLiteral("addMenu"));
    // The order matters: the aboutToShow handler below uses the addressFromContacts tag as a
    // position among the menu's actions, so that entry must stand at the index equal to its tag.
    const struct
    {
        const char *title;
        int tag;
    } commands[] = {{"New Address", newAddress},
                    {"New Payee", newPayee},
                    {"New Address from Contacts…", addressFromContacts}};
    for (const auto &command : commands) {
        QAction *item = menu->addAction(tr(command.title));
        item->setData(command.tag);
        connect(item, &QAction::triggered, this, [this, tag = command.tag] { addButton(tag); });
    }
    // The contacts come later on some systems: without a picker the command cannot be used.
    connect(menu, &QMenu::aboutToShow, menu, [menu] {
        menu->actions().at(addressFromContacts)->setEnabled(TLMSharedContactsPicker() != nullptr);
    });
    addCommands->setMenu(menu);
    connect(form.removeButton, &QPushButton::clicked, this, &TLMCheckAddressesManager::removeButton);
    connect(form.changeButton, &QPushButton::clicked, this, &TLMCheckAddressesManager::changeButton);
    connect(form.OKButton, &QPushButton::clicked, this, &TLMCheckAddressesManager::OKButton);
    connect(form.cancelButton, &QPushButton::clicked, this, &TLMCheckAddressesManager::cancelButton);
    // Escape cancels as the Cancel button does.
    connect(dialog, &QDialog::rejected, this, [this] {
        // Cancel arrives here as well, because done(0) emits rejected; restoring the counter in
        // this one place serves both ways out.
        if (TLMAccountsDocument *document = groupList->document())
            document->ideeGenerator().restoreCounter();
    });
}

TLMCheckAddressesManager::~TLMCheckAddressesManager()
{
    delete dialog;
}

void TLMCheckAddressesManager::setDocument(TLMAccountsDocument *document)
{
    groupList->setDocument(document);
}

bool TLMCheckAddressesManager::runModal()
{
    TLMAccountsDocument *document = groupList->document();
    if (!document)
        return false;
    // Marks the point to which a cancelled run returns, since appendAddress takes new identifiers
    // from the document before the user has confirmed anything.
    document->ideeGenerator().saveCounter();
    // The dialog is used again for later runs, so removals noted in an earlier one must not carry
    // over.
    removed.clear();
    TLMPayeeGroupList::placeView(listView, dialog);
    outline->header()->setFixedHeight(17);
    const int code = dialog->exec();
    dialog->hide();
    // OK ends with 1 and gives true; Cancel and Escape end with 0 and give false.
    return code != 0;
}

bool TLMCheckAddressesManager::addressIsInUse(const TLMCheckAddress &address) const
{
    TLMAccountsDocument *document = groupList->document();
    return document && document->checkAddressIsInUse(address.idee());
}

// An address row counts 0 or 1, a payee row the number of its addresses in use: a payee with three
// addresses, two of them in use, gives 2. removeButton picks its wording from this number.
int TLMCheckAddressesManager::addressesInUse(const TLMPayeeGroupItem &item) const
{
    if (item.isAddress())
        return addressIsInUse(*item.address) ? 1 : 0;
    if (!item.group)
        return 0;
    return int(std::count_if(item.group->addresses.begin(), item.group->addresses.end(),
                             [this](const auto &address) { return addressIsInUse(*address); }));
}

// The new payee has no address yet; the callers here add one straight away, so that no payee stays
// empty.
TLMPayeeGroupRef TLMCheckAddressesManager::appendGroupNamed(const QString &name)
{
    auto group = std::make_shared<TLMPayeeGroup>();
    group->to = name;
    groupList->checkAddresses().append(group);
    return group;
}

TLMPayeeGroupRef TLMCheckAddressesManager::targetGroup()
{
    // An address row carries its payee too, so a new address goes to the same payee whichever of
    // the two kinds of row is selected.
    if (const TLMPayeeGroupItem selected = groupList->selectedItem())
        return selected.group;
    return appendGroupNamed(QVUniqueNameAmongNames(newPayeeName(), groupList->allCheckToNames()));
}

std::shared_ptr<TLMCheckAddress> TLMCheckAddressesManager::appendAddress(const TLMPayeeGroupRef &group,
                                                                         const QString &text)
{
    auto address = std::make_shared<TLMCheckAddress>();
    // Needs a document, which addButton has checked before it gets here.
    address->setIdee(groupList->document()->nextIdee());
    address->setAddress(text);
    // The payee's name is stored in each address as well as in the group; setObjectValue keeps the
    // two equal on a rename.
    address->setTo(group->to);
    group->addresses.append(address);
    return address;
}

void TLMCheckAddressesManager::showAddedItem(const TLMPayeeGroupItem &item)
{
    // The reload comes first, as the new item has no row to select until the list is shown again.
    groupList->reloadData();
    groupList->selectItem(item);
    QTimer::singleShot(editingDelayMilliseconds, this, [this, item] {
        // The row is looked up when the timer fires, not before, because a sort or reload in
        // between may have moved or removed it.
        const QModelIndex index = groupList->model()->indexForItem(item);
        if (index.isValid() && dialog->isVisible())
            outline->edit(index);
    });
}

void TLMCheckAddressesManager::addButton(int tag)
{
    // The edit in progress ends first, so that the list shown again holds its text.
    if (!groupList->document() || !delegate->endEditing())
        return;
    const QString sample = tr("123 Any Street\nAny Town, Any State  45678");
    TLMPayeeGroupItem added;
    switch (tag) {
    case newAddress: {
        // With nothing selected this makes a new payee too, and the edit then opens on the
        // address, not on the payee's name.
        const TLMPayeeGroupRef group = targetGroup();
        added = {group, appendAddress(group, sample)};
        break;
    }
    case newPayee: {
        const TLMPayeeGroupRef group =
            appendGroupNamed(QVUniqueNameAmongNames(newPayeeName(), groupList->allCheckToNames()));
        appendAddress(group, sample);
        // The item names no address, so the payee row is selected and its name is edited first.
        added = {group, nullptr};
        break;
    }
    case addressFromContacts: {
        TLMContactsPickerServices *picker = TLMSharedContactsPicker();
        // No picker counts the same as no contact picked: nothing is added and the list is just
        // shown again.
        const std::optional<TLMPickedContact> contact = picker ? picker->runModal() : std::nullopt;
        if (!TLMContactHasAddress(contact))
            break;
        TLMPayeeGroupRef group;
        // A selected payee wins over the contact's own name. Otherwise an existing payee of that
        // name takes the address, and only when there is none is a new one made, which keeps names
        // unique.
        if (const TLMPayeeGroupItem selected = groupList->selectedItem())
            group = selected.group;
        else if (!(group = groupList->checkToWithName(contact->displayName)))
            group = appendGroupNamed(contact->displayName);
        added = {group, appendAddress(group, contact->displayAddress)};
        break;
    }
    default:
        break;
    }
    groupList->updateTableRowHeights();
    if (added)
        showAddedItem(added);
    else
        groupList->reloadData();
}

bool TLMCheckAddressesManager::textShouldEndEditing(const TLMPayeeGroupItem &item, const QString &text) const
{
    if (text.isEmpty())
        return false;
    // A payee may keep its own name, so ending an edit without a change is allowed; a name found
    // on another payee is refused.
    if (item.isGroup() && text != item.group->to && groupList->checkToWithName(text))
        return false;
    return true;
}

void TLMCheckAddressesManager::setObjectValue(const TLMPayeeGroupItem &item, const QString &text)
{
    if (item.isGroup()) {
        // Also skips the payee's own unchanged name, which the lookup finds too; there is nothing
        // to store then.
        if (!groupList->checkToWithName(text)) {
            item.group->to = text;
            for (const auto &address : std::as_const(item.group->addresses))
                address->setTo(text);
        }
    } else if (item.isAddress()) {
        item.address->setAddress(text);
    }
    groupList->updateTableRowHeights();
    // Put off because this runs inside the view's commit, while the editor is still open. If the
    // user has opened another editor by then, the reload is left out, as it would take that
    // editor's row away.
    QTimer::singleShot(reloadDelayMilliseconds, this, [this] {
        if (dialog->isVisible() && !delegate->openEditor())
            groupList->reloadData();
    });
}

// Keeps the document's own object, found by identifier, and not the one from the list. The
// document must be set, which removeButton checks.
void TLMCheckAddressesManager::noteRemoved(const TLMCheckAddress &address)
{
    // Only what the document holds leaves a tombstone: an address added in this run never did.
    if (const auto held = groupList->document()->checkAddressWithIdee(address.idee()))
        removed.append(held);
}

void TLMCheckAddressesManager::removeItem(const TLMPayeeGroupItem &item)
{
    TLMPayeeGroups &groups = groupList->checkAddresses();
    if (item.isGroup()) {
        // The addresses are noted before the payee is dropped from the list.
        for (const auto &address : std::as_const(item.group->addresses))
            noteRemoved(*address);
        groups.removeAll(item.group);
        return;
    }
    noteRemoved(*item.address);
    // The last address takes its payee with it: from two addresses one stays and so does the
    // payee, from one the whole payee goes.
    if (item.group->addresses.size() < 2)
        groups.removeAll(item.group);
    else
        item.group->addresses.removeAll(item.address);
}

void TLMCheckAddressesManager::removeButton()
{
    // Taken before the edit ends, so the row the user meant is the one removed; the item shares
    // ownership of its payee and address and so outlasts changes to the list.
    const TLMPayeeGroupItem item = groupList->selectedItem();
    if (!item || !groupList->document() || !delegate->endEditing())
        return;
    const int inUse = addressesInUse(item);
    // Addresses not in use are removed without a question.
    if (inUse > 0) {
        QVPrompt question;
        if (inUse == 1) {
            question.statement =
                tr("You're about to remove an address that's assigned to one or more Entries.  "
                   "Are you sure you want to continue?");
            question.message = tr("Click the Remove button to remove the address, or click the Cancel button "
                                  "and the address won't be removed.");
        } else {
            question.statement = tr("You're about to remove some addresses that're assigned to one or more "
                                    "Entries.  Are you sure you want to continue?");
            question.message =
                tr("Click the Remove button to remove the addresses, or click the Cancel button "
                   "and the addresses won't be removed.");
        }
        question.iconName = QStringLiteral("alert_icon");
        question.buttonTitles = {tr("Remove"), tr("Cancel")};
        question.returnButton = 0;
        question.escapeButton = 1;
        question.parentWindow = nullptr;
        // The answer is the index into buttonTitles: 0 is Remove, and any other answer leaves the
        // list unchanged.
        if (QVPromptUser(question) != 0)
            return;
    }
    removeItem(item);
    groupList->updateTableRowHeights();
    groupList->reloadData();
}

void TLMCheckAddressesManager::OKButton()
{
    // Ending the edit stores its text in the list at once, so saveToDocument sees it; a refused
    // text keeps the dialog open.
    if (!delegate->endEditing())
        return;
    // A failed save leaves the dialog open with the user's changes still in the list.
    if (!saveToDocument())
        return;
    dialog->done(1);
}

// The open edit is not ended first, so a refused text cannot hold up cancelling.
void TLMCheckAddressesManager::cancelButton()
{
    // The counter goes back where the run found it (see the rejected handler).
    dialog->done(0);
}
