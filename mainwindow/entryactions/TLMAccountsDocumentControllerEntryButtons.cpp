// The buttons under the account register: what they may do with the current account, and the
// Transfer button, which a document of one account has no use for. Hidden, it leaves no gap: Edit
// and Delete move left by the distance between the Debit and Transfer buttons' right edges, and
// come back by as much when a second account arrives.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "store/document/TLMAccountsDocument.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Whether a layout places the widget; then the layout closes and opens the gap itself.
bool laidOut(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return false;
    if (parent->layout() && parent->layout()->indexOf(widget) >= 0)
        return true;
    const QList<QLayout *> layouts = parent->findChildren<QLayout *>();
    return std::any_of(layouts.begin(), layouts.end(),
                       [widget](const QLayout *layout) { return layout->indexOf(widget) >= 0; });
}

int rightEdge(const QWidget *widget)
{
    return widget->x() + widget->width();
}

} // namespace

void TLMAccountsDocumentController::Entry_SyncInterface()
{
    if (!mainWindow)
        return;
    TLMAccountsDocument *document = accountsDocument();
    const auto control = [this](const char *name) { return windowControl(name); };
    QWidget *deposit = control("depositEntry_Button");
    QWidget *debit = control("debitEntry_Button");
    QWidget *transfer = control("transferEntry_Button");
    QWidget *transferLabel = control("transferEntry_Label");
    const QList<QWidget *> moved = {control("editEntry_Button"), control("editEntry_Label"),
                                    control("deleteEntry_Button"), control("deleteEntry_Label")};
    const bool several = document && document->accounts().size() >= 2;
    // 1: Edit and Delete follow the account register's own rows, whatever the register shown.
    const bool account = currentAccount_ != nullptr;
    const bool listsEntries = entryRegister && !entryRegister->entries().isEmpty();
    for (QWidget *button : {deposit, debit})
        if (button)
            button->setEnabled(account);
    if (transfer)
        transfer->setEnabled(account && several);
    for (QWidget *button : {moved[0], moved[2]})
        if (button)
            button->setEnabled(account && listsEntries);
    // 2, 3.
    if (!debit || !transfer || several == !transferEntryButtonHidden)
        return;
    const int shift = int(std::trunc(several ? rightEdge(transfer) - rightEdge(debit)
                                             : rightEdge(debit) - rightEdge(transfer)));
    transfer->setVisible(several);
    if (transferLabel)
        transferLabel->setVisible(several);
    for (QWidget *widget : moved)
        if (widget && !laidOut(widget))
            widget->move(widget->x() + shift, widget->y());
    transferEntryButtonHidden = !several;
}
