// The address chooser: the user picks one of the document's check addresses from the list
// grouped by payee. Payee rows are headings only: they cannot be selected or closed. A double
// click on an address chooses it. It runs modal to the whole program and answers the chosen
// address, or nothing.
#pragma once

#include "checks/addresses/TLMPayeeGroup.h"

#include <QFont>
#include <QObject>

class QDialog;
class QPushButton;
class QTreeView;
class QWidget;
class TLMAccountsDocument;
class TLMPayeeGroupList;

class TLMCheckAddressChooser : public QObject
{
    Q_OBJECT
public:
    static TLMCheckAddressChooser &sharedCheckAddressChooser();
    TLMCheckAddressChooser();
    ~TLMCheckAddressChooser() override;

    // Builds the list from the document's addresses; the caller sets it before every run.
    void setDocument(TLMAccountsDocument *document);
    TLMPayeeGroupList &list() const { return *groupList; }

    // The address of the list with that identifier, or null.
    std::shared_ptr<TLMCheckAddress> checkAddressWithIdee(const QVUIID &idee) const;
    // Selects that address's row, or the first address of the first payee when none has it.
    void selectCheckAddressWithIdee(const QVUIID &idee);
    // The selected address after OK; null after Cancel, or when nothing was selected.
    std::shared_ptr<TLMCheckAddress> runModal();
    void OKButton();
    void cancelButton();
    // The list's double action: OK on an address row, nothing elsewhere.
    void addressesOutlineViewDoubleClick(const QModelIndex &index);

    // Kept for whoever draws the list with it.
    QFont font() const { return listFont; }
    void setFont(const QFont &font) { listFont = font; }

    QDialog *window() const { return dialog; }
    QWidget *view() const { return listView; }
    QTreeView *addressesOutlineView() const { return outline; }

private:
    QDialog *dialog = nullptr;
    QWidget *listView = nullptr;
    QTreeView *outline = nullptr;
    TLMPayeeGroupList *groupList = nullptr;
    QFont listFont;
};
