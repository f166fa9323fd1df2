/*
 * Wires a dialog built from a form to a payee group list and turns the row the user leaves
 * selected into the returned address. A run goes in order: setDocument fills the list,
 * selectCheckAddressWithIdee may preselect a row, and runModal blocks until OKButton or
 * cancelButton ends the dialog with 1 or 0. The answer is then read from the list's selection,
 * which alone carries the choice.
 */
#include "checks/addresses/TLMCheckAddressChooser.h"

#include "checks/addresses/TLMPayeeGroupList.h"
#include "checks/addresses/TLMPayeeGroupModel.h"

#include "ui_CheckAddressChooser.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

TLMCheckAddressChooser &TLMCheckAddressChooser::sharedCheckAddressChooser()
{
    // Deleted when the application is about to quit, because the dialog's widgets must go before
    // the QApplication does. The QPointer turns null at that moment, so no dangling pointer stays
    // behind.
    static QPointer<TLMCheckAddressChooser> shared;
    if (!shared) {
        shared = new TLMCheckAddressChooser;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMCheckAddressChooser::TLMCheckAddressChooser()
{
    dialog = new QDialog;
    Ui::CheckAddressChooser form;
    form.setupUi(dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    listView = form.view;
    outline = form.addressesOutlineView;
    groupList = new TLMPayeeGroupList(outline, TLMPayeeGroupList::Members::documentsOwn,
                                      {TLMPayeeGroupModel::addressColumn}, this);
    groupList->model()->groupsSelectable = false;
    // Payee rows are headings: always open, without a disclosure indicator.
    outline->setRootIsDecorated(false);
    // Hiding the indicator alone would still let a double click or an arrow key close a payee row.
    outline->setItemsExpandable(false);
    outline->setHeaderHidden(true);
    outline->setIndentation(12);
    groupList->updateTableRowHeights();
    connect(outline, &QTreeView::doubleClicked, this,
            &TLMCheckAddressChooser::addressesOutlineViewDoubleClick);
    connect(form.OKButton, &QPushButton::clicked, this, &TLMCheckAddressChooser::OKButton);
    connect(form.cancelButton, &QPushButton::clicked, this, &TLMCheckAddressChooser::cancelButton);
}

TLMCheckAddressChooser::~TLMCheckAddressChooser()
{
    delete dialog;
}

void TLMCheckAddressChooser::setDocument(TLMAccountsDocument *document)
{
    groupList->setDocument(document);
}

std::shared_ptr<TLMCheckAddress> TLMCheckAddressChooser::checkAddressWithIdee(const QVUIID &idee) const
{
    for (const TLMPayeeGroupRef &group : std::as_const(groupList->checkAddresses()))
        for (const auto &address : std::as_const(group->addresses))
            if (QVUIIDEqual(address->idee(), idee))
                return address;
    return nullptr;
}

void TLMCheckAddressChooser::selectCheckAddressWithIdee(const QVUIID &idee)
{
    if (const auto address = checkAddressWithIdee(idee)) {
        // A row is selected by payee and address together, so the payee holding the address is
        // looked up too.
        for (const TLMPayeeGroupRef &group : std::as_const(groupList->checkAddresses()))
            if (group->addresses.contains(address)) {
                groupList->selectItem({group, address});
                return;
            }
    }
    // Row 1: the first address of the first payee.
    const TLMPayeeGroupRef first = groupList->checkAddresses().value(0);
    // value(0) gives a null payee for an empty list; the selection then stays as it was.
    if (first && !first->addresses.isEmpty())
        groupList->selectItem({first, first->addresses.first()});
}

std::shared_ptr<TLMCheckAddress> TLMCheckAddressChooser::runModal()
{
    TLMPayeeGroupList::placeView(listView, dialog);
    const int code = dialog->exec();
    dialog->hide();
    // Escape ends a QDialog with 0 as well, so it counts as Cancel.
    if (code != 1)
        return nullptr;
    return groupList->selectedItem().address;
}

void TLMCheckAddressChooser::OKButton()
{
    dialog->done(1);
}

void TLMCheckAddressChooser::cancelButton()
{
    dialog->done(0);
}

void TLMCheckAddressChooser::addressesOutlineViewDoubleClick(const QModelIndex &index)
{
    if (groupList->model()->itemForIndex(index).isAddress())
        OKButton();
}
