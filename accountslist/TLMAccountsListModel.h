// The accounts list's rows, as a tree over the document's own lists. Nothing is copied: every
// question is answered from the document and the window controller as they are now, and a
// reloadData (a model reset) makes the view ask again.
//
// The root holds All Accounts, the visible accounts, the show/hide row when there are hidden
// accounts, and the hidden accounts while they are shown; no rows while the window closes and All
// Accounts alone while the document is locked. All Accounts holds the document's smart folders; an
// unlocked account its smart folders, then its folders.
//
// A top-level index carries no pointer; a child's index carries its parent's object (the All
// Accounts item, else the account), so that every index is answered from the lists
// themselves.
#pragma once

#include "accountslist/TLMAccountsListItem.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

class TLMAccountsDocument;
class TLMCurrency;

class TLMAccountsListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { accountsColumn = 0, balanceColumn = 1, columnCount_ = 2 };
    enum Role {
        // Set on both cells of the All Accounts row: the text carries a shadow while the row is not
        // selected.
        ShadowRole = Qt::UserRole + 40,
        // The picture a locked account shows in its balance cell instead of a figure.
        LockImageRole,
    };

    // What the list asks of its window: the document, whether the window closes and shows the
    // hidden accounts, the items of the All Accounts and show/hide rows, fonts and pictures.
    struct Source
    {
        std::function<TLMAccountsDocument *()> document;
        std::function<bool()> isClosing;
        std::function<bool()> showsHiddenAccounts;
        TLMAccountsDocumentController *allAccountsItem = nullptr;
        TLMShowHideAccountsItem *showHideItem = nullptr;
        std::function<QFont()> listFont;
        std::function<QFont()> allAccountsListFont;
        std::function<QImage(TLMAccount *)> accountImage;
        std::function<QImage()> smartFolderImage;
        std::function<QImage()> folderImage;
    };

    explicit TLMAccountsListModel(Source source, QObject *parent = nullptr);

    // Makes the view ask for every row again.
    void reloadData();

    TLMAccountsListItem itemForIndex(const QModelIndex &index) const;
    // The index of the item's row in column 0; invalid when the list has no row for it.
    QModelIndex indexForItem(const TLMAccountsListItem &item) const;
    // The top-level items in order.
    QList<TLMAccountsListItem> rootItems() const;
    QList<TLMAccountsListItem> childItems(const TLMAccountsListItem &parent) const;
    bool isItemExpandable(const TLMAccountsListItem &item) const;

    // The figure of a row's balance cell, the currency that formats it and whether its account is
    // left out of All Accounts; by the preference accountsListBalanceMode, the balance (0) or
    // today's balance (any other value).
    struct Balance
    {
        double amount = 0;
        std::shared_ptr<TLMCurrency> currency;
        bool excluded = false;
    };
    Balance balanceOfItem(const TLMAccountsListItem &item) const;
    // The colour of a balance: the debit or deposit colour by the sign while the preferences colour
    // balances, else black; an excluded account's at three quarters of its alpha. All Accounts is
    // always black.
    static QColor balanceColor(const TLMAccountsListItem &item, const Balance &balance);
    static QImage lockImage();
    // The show/hide row's text while the hidden accounts are shown or not.
    static QString showHideRowText(bool hiddenAccountsShown);
    bool showsHiddenAccounts() const { return source.showsHiddenAccounts && source.showsHiddenAccounts(); }
    QFont listFont() const { return source.listFont ? source.listFont() : QFont(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TLMAccountsDocument *document() const;
    QVariant nameData(const TLMAccountsListItem &item, int role) const;
    QVariant balanceData(const TLMAccountsListItem &item, int role) const;
    int rootRowOfAccount(const TLMAccount *account) const;

    Source source;
};
