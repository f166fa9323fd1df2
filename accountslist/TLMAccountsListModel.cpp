/*
 * Answers Qt's item-model calls for a two-column accounts tree by rebuilding short lists of items
 * from the document on demand. rootItems and childItems decide which rows exist and in what order;
 * index, parent, rowCount and indexForItem turn those lists into positions and back, so they agree
 * only while the lists stay unchanged. data finds the item of a cell and hands it to nameData or
 * balanceData, the latter getting its figure from balanceOfItem. Changes in the document reach a
 * view through reloadData, which should follow a change in the rows.
 */
#include "accountslist/TLMAccountsListModel.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QColor>
#include <QFont>

using namespace TLMAccountsListItems;

TLMAccountsListModel::TLMAccountsListModel(Source listSource, QObject *parent)
    : QAbstractItemModel(parent), source(std::move(listSource))
{
}

// Null both when the source supplies no document function and when that function returns null, so
// callers test the result before use.
TLMAccountsDocument *TLMAccountsListModel::document() const
{
    return source.document ? source.document() : nullptr;
}

QString TLMAccountsListModel::showHideRowText(bool hiddenAccountsShown)
{
    return hiddenAccountsShown ? tr("Hide hidden Accounts") : tr("Show hidden Accounts");
}

// A full reset makes Qt drop the view's persistent indexes, along with the raw parent pointers in
// them. Selection and expansion are tied to those indexes, so whoever needs them afterwards has to
// restore them.
void TLMAccountsListModel::reloadData()
{
    beginResetModel();
    endResetModel();
}

QList<TLMAccountsListItem> TLMAccountsListModel::rootItems() const
{
    QList<TLMAccountsListItem> items;
    TLMAccountsDocument *accountsDocument = document();
    // An unset isClosing counts as not closing.
    if ((source.isClosing && source.isClosing()) || !accountsDocument)
        return items;
    items.append(source.allAccountsItem);
    if (!accountsDocument->authenticated())
        return items;
    for (const auto &account : std::as_const(accountsDocument->accounts_Visible()))
        items.append(account.get());
    const auto &hidden = accountsDocument->accounts_Hidden();
    if (!hidden.isEmpty()) {
        // This row comes whenever there are hidden accounts, shown or not, as it is the way to
        // bring them back. With 2 visible and 3 hidden accounts the root has 1 + 2 + 1 = 4 rows,
        // or 7 while the hidden ones are shown.
        items.append(source.showHideItem);
        if (showsHiddenAccounts())
            for (const auto &account : hidden)
                items.append(account.get());
    }
    return items;
}

// childItems asks this first and hasChildren relies on it alone, so a new kind of child has to be
// added here as well as in childItems, or its rows never appear.
bool TLMAccountsListModel::isItemExpandable(const TLMAccountsListItem &item) const
{
    if (isAllAccounts(item))
        return document() && !document()->smartFolders().isEmpty();
    if (const TLMAccount *owner = account(item))
        return owner->authenticated() && (!owner->smartFolders().isEmpty() || !owner->folders().isEmpty());
    return false;
}

// The order here is the row order that itemForIndex counts on. With 2 smart folders and 3 folders,
// row 3 is the second folder. A locked account gives an empty list because isItemExpandable turns
// it down.
QList<TLMAccountsListItem> TLMAccountsListModel::childItems(const TLMAccountsListItem &parent) const
{
    QList<TLMAccountsListItem> items;
    if (!isItemExpandable(parent))
        return items;
    if (isAllAccounts(parent)) {
        for (const auto &smartFolder : std::as_const(document()->smartFolders()))
            items.append(smartFolder.get());
    } else if (const TLMAccount *owner = account(parent)) {
        for (const auto &smartFolder : owner->smartFolders())
            items.append(smartFolder.get());
        for (const auto &folder : owner->folders())
            items.append(folder.get());
    }
    return items;
}

// Expects a non-null account, since account() gives null for rows of other kinds and a null owner
// would match one of those. Returns -1 when the account has no row, for instance a hidden account
// while hidden ones are not shown.
int TLMAccountsListModel::rootRowOfAccount(const TLMAccount *owner) const
{
    const QList<TLMAccountsListItem> roots = rootItems();
    for (int row = 0; row < roots.size(); ++row)
        if (account(roots[row]) == owner)
            return row;
    return -1;
}

TLMAccountsListItem TLMAccountsListModel::itemForIndex(const QModelIndex &index) const
{
    // The internal pointer means something only in this model's own indexes, so an index from
    // another model gives an empty item.
    if (!index.isValid() || index.model() != this)
        return {};
    void *parentObject = index.internalPointer();
    // value() gives an empty item for a row past the end, so an index left over from a longer list
    // does not read outside it.
    if (!parentObject)
        return rootItems().value(index.row());
    if (parentObject == source.allAccountsItem)
        return childItems(source.allAccountsItem).value(index.row());
    // The pointer is used as an account without being looked up in the lists first, so a child
    // index must not be used after its account is gone.
    return childItems(static_cast<TLMAccount *>(parentObject)).value(index.row());
}

// Top-level rows are tried first, then the children of each root in order, and the first match
// wins. A child of a locked account or of a hidden account that is not shown has no index.
QModelIndex TLMAccountsListModel::indexForItem(const TLMAccountsListItem &item) const
{
    if (std::holds_alternative<std::monostate>(item))
        return {};
    const QList<TLMAccountsListItem> roots = rootItems();
    if (const qsizetype row = roots.indexOf(item); row >= 0)
        return createIndex(int(row), 0, nullptr);
    // A smart folder or folder: under All Accounts or under the account that holds it.
    for (qsizetype row = 0; row < roots.size(); ++row) {
        const qsizetype child = childItems(roots[row]).indexOf(item);
        if (child < 0)
            continue;
        // This has to be the same pointer that index() stores, because Qt compares indexes by row,
        // column, internal pointer and model. With another one, the view would not recognise the
        // row.
        void *parentObject = isAllAccounts(roots[row]) ? static_cast<void *>(source.allAccountsItem)
                                                       : static_cast<void *>(account(roots[row]));
        return createIndex(int(child), 0, parentObject);
    }
    return {};
}

QModelIndex TLMAccountsListModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount gives 0 for a parent outside column 0, so such a parent is refused here too.
    if (row < 0 || column < 0 || column >= columnCount_ || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    const TLMAccountsListItem parentItem = itemForIndex(parent);
    // The account goes into the void pointer as a TLMAccount *, the type that itemForIndex and
    // parent cast it back to.
    void *parentObject = isAllAccounts(parentItem) ? static_cast<void *>(source.allAccountsItem)
                                                   : static_cast<void *>(account(parentItem));
    return parentObject ? createIndex(row, column, parentObject) : QModelIndex();
}

QModelIndex TLMAccountsListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    // rootItems puts All Accounts first whenever it returns anything, so its row is 0 without a
    // search.
    if (child.internalPointer() == source.allAccountsItem)
        return rootItems().isEmpty() ? QModelIndex() : createIndex(0, 0, nullptr);
    // The row is looked up afresh, since an account moves when those above it change. An account
    // no longer listed gives an invalid parent.
    const int row = rootRowOfAccount(static_cast<TLMAccount *>(child.internalPointer()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

int TLMAccountsListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(rootItems().size());
    // By Qt's convention only the cells of column 0 have children; the balance cells have none.
    if (parent.column() != 0)
        return 0;
    return int(childItems(itemForIndex(parent)).size());
}

int TLMAccountsListModel::columnCount(const QModelIndex &) const
{
    return columnCount_;
}

// Answers without building the list of children. It must agree with rowCount, or the view would
// offer a disclosure indicator with nothing under it.
bool TLMAccountsListModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !rootItems().isEmpty();
    return parent.column() == 0 && isItemExpandable(itemForIndex(parent));
}

Qt::ItemFlags TLMAccountsListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The show/hide row is clicked, never chosen; no cell is edited in place.
    if (isShowHideItem(itemForIndex(index)))
        return Qt::ItemIsEnabled;
    // All Accounts stays on top; the other rows may be dragged.
    if (isAllAccounts(itemForIndex(index)))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant TLMAccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // Any section other than the accounts column is answered as the balance column.
    if (role == ZARNTableColumn::identifierRole)
        return section == accountsColumn ? QStringLiteral("accounts") : QStringLiteral("balance");
    if (role == Qt::DisplayRole)
        return section == accountsColumn ? tr("Accounts") : tr("Balance");
    if (role == Qt::TextAlignmentRole && section == balanceColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TLMAccountsListModel::data(const QModelIndex &index, int role) const
{
    const TLMAccountsListItem item = itemForIndex(index);
    if (std::holds_alternative<std::monostate>(item))
        return {};
    // Answered before the split by column, so that both cells of the row give the same answer.
    if (role == ShadowRole)
        return isAllAccounts(item);
    if (index.column() == accountsColumn)
        return nameData(item, role);
    if (index.column() == balanceColumn)
        return balanceData(item, role);
    return {};
}

// Names come with a leading space, so an account named Savings reads " Savings", and All Accounts
// has a trailing one. Code that compares this text with a name has to allow for that.
QVariant TLMAccountsListModel::nameData(const TLMAccountsListItem &item, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        if (isAllAccounts(item))
            return tr("All Accounts") + QLatin1Char(' ');
        if (const TLMAccount *shown = account(item))
            return QLatin1Char(' ') + shown->name();
        if (const TLMFilter *shown = smartFolder(item))
            return QLatin1Char(' ') + shown->name();
        if (const TLMAccountFolder *shown = folder(item))
            return QLatin1Char(' ') + shown->name();
        return QString(); // the show/hide row draws its own text
    case Qt::FontRole:
        return isAllAccounts(item) ? (source.allAccountsListFont ? source.allAccountsListFont() : QFont())
                                   : listFont();
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    // A missing picture function gives a null image, whereas All Accounts and the show/hide row
    // give no value at all.
    case Qt::DecorationRole:
        if (TLMAccount *shown = account(item))
            return source.accountImage ? source.accountImage(shown) : QImage();
        if (smartFolder(item))
            return source.smartFolderImage ? source.smartFolderImage() : QImage();
        if (folder(item))
            return source.folderImage ? source.folderImage() : QImage();
        return {};
    default:
        return {};
    }
}

QVariant TLMAccountsListModel::balanceData(const TLMAccountsListItem &item, int role) const
{
    // Leaving here keeps the show/hide row, which has no balance, away from the figure and colour
    // code below.
    if (isShowHideItem(item))
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    const TLMAccount *shownAccount = account(item);
    // Only an account can be locked here: childItems lists no children for a locked account, so
    // its folders have no cells to ask about.
    const bool locked = shownAccount && !shownAccount->authenticated();
    switch (role) {
    case Qt::DisplayRole: {
        // Returning before balanceOfItem means that no figure of a locked account is read for the
        // text; the colour below takes the same care.
        if (locked)
            return QStringLiteral(" ");
        const Balance balance = balanceOfItem(item);
        // Without a currency the figure has two plain decimals, so 1234.5 shows as " 1234.50" with
        // the leading space.
        const QString figure = balance.currency
                                   ? balance.currency->formatter()->stringForObjectValue(balance.amount)
                                   : QString::number(balance.amount, 'f', 2);
        return QLatin1Char(' ') + figure;
    }
    case Qt::FontRole:
        return isAllAccounts(item) ? (source.allAccountsListFont ? source.allAccountsListFont() : QFont())
                                   : listFont();
    case Qt::ForegroundRole:
        return locked ? QColor(Qt::black) : balanceColor(item, balanceOfItem(item));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case LockImageRole:
        return locked ? QVariant(lockImage()) : QVariant();
    default:
        return {};
    }
}

// Works out the total afresh on each call, and balanceData calls it separately for the text and
// for the colour. Without a document, or for an item of no known kind, the result is 0 with no
// currency and not excluded.
TLMAccountsListModel::Balance TLMAccountsListModel::balanceOfItem(const TLMAccountsListItem &item) const
{
    Balance balance;
    TLMAccountsDocument *accountsDocument = document();
    if (!accountsDocument)
        return balance;
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const bool todays = preferences && preferences->accountsListBalanceMode() != 0;
    if (isAllAccounts(item)) {
        balance.amount =
            todays ? accountsDocument->allAccountsTodaysBalance() : accountsDocument->allAccountsBalance();
        balance.currency = accountsDocument->currency();
    } else if (TLMAccount *shown = account(item)) {
        balance.amount = todays ? shown->todaysBalance() : shown->balance();
        balance.currency = shown->currency();
        balance.excluded = shown->excludedFromAllAccounts();
    } else if (const TLMFilter *shown = smartFolder(item)) {
        // Whether an account holds the smart folder decides which entries are totalled. Holding
        // the owner as a shared pointer keeps the account alive while its entries are read.
        if (const std::shared_ptr<TLMAccount> owner = accountsDocument->accounts_AccountWithFilter(shown)) {
            const TLMAccountEntryList &entries = owner->entries();
            balance.amount =
                todays ? shown->filterAndTodaysTotalEntries(entries) : shown->filterAndTotalEntries(entries);
            balance.currency = owner->currency();
            balance.excluded = owner->excludedFromAllAccounts();
        } else {
            // A smart folder of All Accounts totals every member's entries in the document currency.
            balance.currency = accountsDocument->currency();
            const TLMAccountEntryList entries = accountsDocument->allAccountsEntries();
            balance.amount = todays ? shown->filterAndTodaysTotalEntries(entries, balance.currency.get())
                                    : shown->filterAndTotalEntries(entries, balance.currency.get());
        }
    } else if (TLMAccountFolder *shown = folder(item)) {
        if (const std::shared_ptr<TLMAccount> owner = accountsDocument->accounts_AccountWithFolder(shown)) {
            balance.amount = todays ? shown->todaysTotal() : shown->total();
            balance.currency = owner->currency();
            balance.excluded = owner->excludedFromAllAccounts();
        } else {
            // A folder that no account holds keeps the amount of 0, shown in the document's
            // currency.
            balance.currency = accountsDocument->currency();
        }
    }
    return balance;
}

// A balance of exactly 0 is not below zero and takes the deposit colour.
QColor TLMAccountsListModel::balanceColor(const TLMAccountsListItem &item, const Balance &balance)
{
    if (isAllAccounts(item))
        return Qt::black;
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    QColor color = Qt::black;
    if (preferences && preferences->useColorsForAccountBalancesAndTotals())
        color = ZARNNSColorAdditions::colorWithRGBAColor(balance.amount < 0 ? preferences->debitsColor()
                                                                            : preferences->depositsColor());
    // Applied after the colour is chosen, so plain black fades too, from an alpha of 1.0 to 0.75;
    // a preference colour at 0.8 goes to 0.6.
    if (balance.excluded)
        color.setAlphaF(color.alphaF() * 0.75f);
    return color;
}

// value(0) takes the first image of that name, or a null image when there is none.
QImage TLMAccountsListModel::lockImage()
{
    return ZARNNSImageAdditions::imageNamed(QStringLiteral("locksmall")).value(0);
}
