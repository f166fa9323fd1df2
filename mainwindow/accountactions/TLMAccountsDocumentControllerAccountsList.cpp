// The accounts list of the document window: its outline, model and cells, its drawing, its
// redrawing (the balance column as wide as its widest figure, the stored expansion, the row of
// what the window shows), and what its header clicks, double clicks, keys, selection and
// expansion do. The list keeps no copy of the document's lists: every redraw asks the document
// again. The picture of an account's row is drawn in TLMAccountsDocumentControllerAccountRowImage.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/TLMLogging.h"
#include "accountslist/TLMAccountsListCellDelegate.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/window/TLMPendingScheduledEntries.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"
#include "widgets/drawing/ZARNShading.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace TLMAccountsListItems;

namespace {

// Keeps a flag set for as long as it lives.
class FlagGuard
{
public:
    // Remembers the value it found and puts that back, rather than clearing the flag. Guards can
    // therefore nest: AccountsList_Redraw holds one while expandDisplayExpandedAccounts and
    // AccountsList_SelectCurrentItem take their own, and when the inner ones end the flag is still
    // true for the rest of the redraw.
    explicit FlagGuard(bool &flag) : flag(flag), was(flag) { flag = true; }
    ~FlagGuard() { flag = was; }
    // A copy would write the old value back a second time, at the end of its own life.
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    // A reference, so the flag has to outlive the guard.
    bool &flag;
    bool was;
};

// Turns the window's current sub-account into the form the model looks rows up by. With no
// sub-account chosen (monostate) neither get_if matches and the result is an empty item.
TLMAccountsListItem listItemOfSubAccount(const TLMAccount::SubAccount &subAccount)
{
    if (TLMAccountFolder *const *folder = std::get_if<TLMAccountFolder *>(&subAccount))
        return *folder;
    if (TLMFilter *const *smartFolder = std::get_if<TLMFilter *>(&subAccount))
        return *smartFolder;
    return {};
}

// The key under which accountsListPreferencesForItem asks for the preferences of the All Accounts
// row, which has no TLMAccount to take an idee from.
QVUIID allAccountsIdee()
{
    return QVUIID{0, 0};
}

// The account shown in place of one that has left the list (hidden): the next listed account in
// the accounts' order, else the last listed one before it; null for none (All Accounts).
TLMAccount *listedAccountInPlaceOf(const TLMAccount *gone, TLMAccountsDocument &document,
                                   const TLMAccountsListModel &list)
{
    // With accounts A, B, C, D and C gone, A and then B become the fallback, C sets passed, and D
    // is returned if it has a row; if D has none, the loop ends and B is returned.
    TLMAccount *before = nullptr;
    bool passed = false;
    for (const auto &account : document.accounts()) {
        // The departed account is compared by address and not dereferenced. It is skipped before
        // the row test, so it can't be chosen as its own replacement.
        if (account.get() == gone) {
            passed = true;
            continue;
        }
        if (!list.indexForItem(account.get()).isValid())
            continue;
        if (passed)
            return account.get();
        before = account.get();
    }
    // Reached when no listed account follows the departed one. If that account is no longer among
    // the document's accounts at all, passed stays false and this is the last listed account.
    return before;
}

} // namespace

// What the accounts list asks of its window: the clicks and keys go to the window controller, and
// the list's own drawing is answered here: the All Accounts row's grey gradient with its bottom
// line, the show/hide row's centred text, the disclosure indicators (grey on a selected row), the
// glossy highlight picture and no indentation marker for smart folders and folders.
class TLMAccountsListOutlineDelegate : public ZARNOutlineViewDelegate
{
public:
    TLMAccountsListOutlineDelegate(TLMAccountsDocumentController &controller,
                                   const TLMAccountsListModel &model);

    void outlineViewDidClickItem(ZARNOutlineView *, const QModelIndex &item) override;
    std::optional<bool> outlineViewReturnKey(ZARNOutlineView *) override;
    std::optional<bool> outlineViewDeleteBackward(ZARNOutlineView *view) override;
    QImage outlineViewCustomHighlightImageForItem(ZARNOutlineView *view, const QModelIndex &item) override;
    void outlineViewWillDrawItem(ZARNOutlineView *view, QPainter &painter, const QModelIndex &item,
                                 const QRectF &rect) override;
    QImage outlineViewExpandedIndicatorForItem(ZARNOutlineView *view, const QModelIndex &item) override;
    QImage outlineViewCollapsedIndicatorForItem(ZARNOutlineView *view, const QModelIndex &item) override;
    std::optional<bool> outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *,
                                                                      const QModelIndex &item) override;

private:
    QImage indicator(ZARNOutlineView *view, const QModelIndex &item, bool expanded) const;

    // Both are references, so the window controller and the model must outlive this delegate; the
    // controller itself holds the delegate in accountsListDelegate.
    TLMAccountsDocumentController &controller;
    const TLMAccountsListModel &model;
};

namespace {

QImage namedListImage(const QString &name)
{
    return ZARNNSImageAdditions::imageNamed(name).value(0);
}

// Tests the row's first column, so an index from the balance column gives the same answer as one
// from the names column. A missing view or an invalid index counts as not selected.
bool isSelected(const ZARNOutlineView *view, const QModelIndex &item)
{
    return view && view->selectionModel() && item.isValid() &&
           view->selectionModel()->isSelected(item.siblingAtColumn(0));
}

} // namespace

TLMAccountsListOutlineDelegate::TLMAccountsListOutlineDelegate(
    TLMAccountsDocumentController &windowController, const TLMAccountsListModel &listModel)
    : controller(windowController), model(listModel)
{
}

void TLMAccountsListOutlineDelegate::outlineViewDidClickItem(ZARNOutlineView *, const QModelIndex &item)
{
    controller.AccountsList_DidClickItem(item);
}

std::optional<bool> TLMAccountsListOutlineDelegate::outlineViewReturnKey(ZARNOutlineView *)
{
    controller.AccountsList_ReturnKey();
    // Answers true whatever the controller did, even when the selected row, such as All Accounts,
    // has nothing that Return opens.
    return true;
}

std::optional<bool> TLMAccountsListOutlineDelegate::outlineViewDeleteBackward(ZARNOutlineView *view)
{
    // The modifiers are known to the list's own view class alone. For another view NoModifier is
    // passed on, and AccountsList_DeleteKey then removes nothing, because it insists on Control.
    const auto *list = qobject_cast<TLMAccountsOutlineView *>(view);
    controller.AccountsList_DeleteKey(list ? list->currentKeyModifiers() : Qt::NoModifier);
    return true;
}

QImage TLMAccountsListOutlineDelegate::outlineViewCustomHighlightImageForItem(ZARNOutlineView *view,
                                                                              const QModelIndex &)
{
    // The active picture needs all of these at once: keyboard focus in the list, an active window
    // and an active application. Focus alone is not enough, since hasFocus says nothing about the
    // application's state.
    const bool active = view && view->hasFocus() && view->window() && view->window()->isActiveWindow() &&
                        QGuiApplication::applicationState() == Qt::ApplicationActive;
    return namedListImage(active ? QStringLiteral("glossytablehighlight")
                                 : QStringLiteral("glossytablehighlight_inactive"));
}

void TLMAccountsListOutlineDelegate::outlineViewWillDrawItem(ZARNOutlineView *view, QPainter &painter,
                                                             const QModelIndex &index, const QRectF &rect)
{
    const TLMAccountsListItem item = model.itemForIndex(index);
    if (isAllAccounts(item)) {
        // A selected All Accounts row gets neither gradient nor line; its look comes from the
        // highlight picture.
        if (isSelected(view, index))
            return;
        // Darker at the bottom, lighter at the top, over a line along the bottom edge.
        ZARNShading shading;
        shading.setStartColorComponents({0.7, 0.7, 0.7, 1.0});
        shading.setEndColorComponents({0.9, 0.9, 0.9, 1.0});
        // The shading runs upwards: for a row at y 40 with height 20 it starts at 59 with grey 0.7
        // and ends at 40 with grey 0.9.
        shading.setStartPoint(QPointF(rect.x(), rect.y() + rect.height() - 1));
        shading.setEndPoint(QPointF(rect.x(), rect.y()));
        painter.save();
        // IntersectClip narrows the clip the painter already has instead of replacing it, so the
        // gradient stays inside the row and inside the area being repainted.
        painter.setClipRect(rect, Qt::IntersectClip);
        shading.drawShading(painter);
        painter.setPen(QPen(QColor::fromRgbF(0.4, 0.4, 0.4), 1));
        // Half a pixel up from the row's edge puts the one-wide pen over the last pixel row: for y
        // 40 and height 20 the line lies at 59.5 and covers 59 to 60.
        const double y = rect.y() + rect.height() - 0.5;
        painter.drawLine(QPointF(rect.x(), y), QPointF(rect.x() + rect.width(), y));
        painter.restore();
    } else if (isShowHideItem(item)) {
        painter.save();
        painter.setFont(TLMAccountsDocumentController::accountsListFont());
        // Takes the Active colour group on purpose of the code below, so the text keeps its colour
        // when the window is inactive.
        painter.setPen(view ? view->palette().color(QPalette::Active, QPalette::Highlight)
                            : QColor(Qt::blue));
        // The rectangle is moved, not shrunk, so the text starts 4 below the row's top. The
        // wording is asked for at drawing time and follows the controller's current show/hide
        // state.
        painter.drawText(rect.translated(0, 4), Qt::AlignHCenter | Qt::AlignTop,
                         TLMAccountsListModel::showHideRowText(controller.showHiddenAccounts()));
        painter.restore();
    }
}

QImage TLMAccountsListOutlineDelegate::indicator(ZARNOutlineView *view, const QModelIndex &item,
                                                 bool expanded) const
{
    const QString name = expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed");
    // The picture names are put together from the state and the selection, giving "expanded",
    // "expanded_grey", "collapsed" and "collapsed_grey"; renaming one of those images breaks the
    // lookup.
    return namedListImage(isSelected(view, item) ? name + QStringLiteral("_grey") : name);
}

QImage TLMAccountsListOutlineDelegate::outlineViewExpandedIndicatorForItem(ZARNOutlineView *view,
                                                                           const QModelIndex &item)
{
    return indicator(view, item, true);
}

QImage TLMAccountsListOutlineDelegate::outlineViewCollapsedIndicatorForItem(ZARNOutlineView *view,
                                                                            const QModelIndex &item)
{
    return indicator(view, item, false);
}

std::optional<bool>
TLMAccountsListOutlineDelegate::outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *,
                                                                              const QModelIndex &index)
{
    const TLMAccountsListItem item = model.itemForIndex(index);
    return !smartFolder(item) && !folder(item);
}

void TLMAccountsDocumentController::AccountsList_SetUp()
{
    // accountsList stays null when the outline is not a TLMAccountsOutlineView, and the handlers
    // further down test for that before using it.
    accountsList = qobject_cast<TLMAccountsOutlineView *>(accountsDrawer_Accounts_Outline);
    if (!accountsList)
        return;
    TLMAccountsListModel::Source source;
    // The source hands the model functions, not values, so the model sees the present document,
    // closing state and hidden-accounts setting whenever it asks. They capture the window, which
    // owns the model as its parent.
    source.document = [this] { return accountsDocument(); };
    source.isClosing = [this] { return closing; };
    source.showsHiddenAccounts = [this] { return showHiddenAccounts_; };
    // The All Accounts row has no object of its own: the window controller's address stands for
    // it, which is why later code looks that row up with "this". The address of
    // showHideAccountsItem_ does the same for the show/hide row.
    source.allAccountsItem = this;
    source.showHideItem = &showHideAccountsItem_;
    source.listFont = [] { return accountsListFont(); };
    source.allAccountsListFont = [] { return allAccountsListFont(); };
    source.accountImage = [](TLMAccount *account) { return AccountsList_ImageForAccount(account); };
    source.smartFolderImage = [] { return smartFolderImage(); };
    source.folderImage = [] { return folderImage(); };
    accountsListData = new TLMAccountsListModel(std::move(source), this);
    accountsList->setModel(accountsListData);
    auto *cells = new TLMAccountsListCellDelegate(*accountsList, accountsList);
    cells->setRowHeight(accountsListRowHeight_);
    accountsList->setItemDelegate(cells);
    // The view receives a bare pointer, so the shared pointer kept in the window has to last as
    // long as the view may call the delegate.
    accountsListDelegate = std::make_shared<TLMAccountsListOutlineDelegate>(*this, *accountsListData);
    accountsList->setDelegate(accountsListDelegate.get());
    setUpAccountsListEntryDrop();
    accountsList->setIconSize(accountsListIconSize);
    // Top-level rows keep a band for their disclosure indicator; the header's clicks reach the
    // window.
    accountsList->setRootIsDecorated(true);
    accountsList->setIndentation(accountsListIndentation);
    accountsList->setHeaderHidden(false);
    QHeaderView *header = accountsList->header();
    // The names column absorbs whatever width is left, while the Fixed balance column can't be
    // dragged by the user and changes only through resizeSection, as in AccountsList_Redraw.
    header->setSectionResizeMode(TLMAccountsListModel::accountsColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(TLMAccountsListModel::balanceColumn, QHeaderView::Fixed);
    // A stretched last section would override its own resize mode and so its fixed width.
    header->setStretchLastSection(false);
    // Without clickable sections QHeaderView does not emit sectionClicked, and clicking a header
    // would not sort.
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { AccountsList_ClickedTableColumn(column); });
    // Must come after setModel, because a Qt item view gets a new selection model with each model
    // it is given; a connection made to an earlier one would not hear these changes.
    connect(accountsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { AccountsList_SelectionDidChange(); });
    connect(accountsList, &QTreeView::expanded, this,
            [this](const QModelIndex &item) { AccountsList_ItemDidExpand(item); });
    connect(accountsList, &QTreeView::collapsed, this,
            [this](const QModelIndex &item) { AccountsList_ItemDidCollapse(item); });
    connect(accountsList, &TLMAccountsOutlineView::doubleAction, this,
            [this](const QPoint &point) { accountsDrawer_Accounts_Outline_DoubleClick(point); });
    accountsList->setAllowsEmptySelection(true);
    AccountsList_SetUpRowDragging();
}

// The rows.

std::shared_ptr<TLMAccountPreferences>
TLMAccountsDocumentController::accountsListPreferencesForItem(const TLMAccountsListItem &item)
{
    // Null means that nothing is stored for the row: there is no document, or the row is a smart
    // folder, a folder or the show/hide row. Callers take null as "leave the expansion alone".
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return nullptr;
    if (isAllAccounts(item))
        return document->accountPreferencesForAccountWithIdee(allAccountsIdee());
    if (const TLMAccount *shown = account(item))
        return document->accountPreferencesForAccountWithIdee(shown->idee());
    return nullptr;
}

void TLMAccountsDocumentController::AccountsList_Redraw()
{
    // A closed window's list has lost its model.
    if (!accountsList || !accountsListData || accountsList->model() != accountsListData)
        return;
    // The selection and expansion made here show what the window shows already.
    const FlagGuard redrawing(redrawingAccountsList);
    // The list may be without a selection while its rows are rebuilt;
    // AccountsList_SelectCurrentItem forbids that again once it has chosen a row.
    accountsList->setAllowsEmptySelection(true);
    // The preferences may have changed the fonts, and so the rows' height.
    if (auto *cells = qobject_cast<TLMAccountsListCellDelegate *>(accountsList->itemDelegate()))
        cells->setRowHeight(accountsListRowHeight_);
    accountsListData->reloadData();

    // The balance column exactly as wide as its widest figure; the names take the rest.
    if (ZARNTableColumn *balance = accountsList->columns().column(TLMAccountsListModel::balanceColumn)) {
        // The previous redraw pinned both limits to its own width, so they are opened again before
        // the new figures are measured and then pinned to the result.
        balance->minWidth = 20;
        balance->maxWidth = 1000;
        const float width =
            ZARNNSTableColumnAdditions::dataWidth(accountsList, TLMAccountsListModel::balanceColumn);
        balance->minWidth = balance->maxWidth = width;
        // Header sections have whole-number widths. Rounding up turns 73.2 into 74; cutting it to
        // 73 would make the column narrower than its widest figure.
        accountsList->header()->resizeSection(TLMAccountsListModel::balanceColumn, int(std::ceil(width)));
    }

    // Both steps look rows up in the model, so they follow the reload. The stored expansion comes
    // first; the selection may then open one more row to show the current sub-account.
    expandDisplayExpandedAccounts();
    AccountsList_SelectCurrentItem();
}

void TLMAccountsDocumentController::AccountsList_SelectCurrentItem()
{
    if (!accountsList || !accountsListData || accountsList->model() != accountsListData)
        return;
    // The row chosen here shows what the window shows already: nothing is chosen again.
    const FlagGuard redrawing(redrawingAccountsList);
    accountsList->setAllowsEmptySelection(true);
    if (currentAccount_) {
        const QModelIndex accountRow = accountsListData->indexForItem(currentAccount_);
        if (!accountRow.isValid()) {
            // The shown account has left the list: the window moves on whole, title, register,
            // balance and buttons, never keeping the old register under another title.
            TLMAccountsDocument *document = accountsDocument();
            TLMAccount *next =
                document ? listedAccountInPlaceOf(currentAccount_, *document, *accountsListData) : nullptr;
            // Cleared before selectAccount runs, so that a call leading back into this method does
            // not find the departed account still current and start the replacement again.
            currentAccount_ = nullptr;
            currentSubAccount_ = std::monostate();
            selectAccount(next, std::monostate());
            return;
        } else if (!std::holds_alternative<std::monostate>(currentSubAccount_)) {
            // The parent is opened so that the sub-account's row can be seen. The guard is up, so
            // AccountsList_ItemDidExpand ignores this and the stored expansion stays as the user
            // left it.
            accountsList->expand(accountRow);
            const QModelIndex subAccountRow =
                accountsListData->indexForItem(listItemOfSubAccount(currentSubAccount_));
            // A sub-account without a row falls back to its account's row, so the selection still
            // lies within the right account.
            accountsList->selectItem(subAccountRow.isValid() ? subAccountRow : accountRow);
        } else {
            accountsList->selectItem(accountRow);
        }
    } else {
        // No current account means All Accounts, with or without one of its smart folders. The
        // smart folder's row replaces it below only when it is found.
        const QModelIndex allAccountsRow = accountsListData->indexForItem(this);
        QModelIndex shown = allAccountsRow;
        if (!std::holds_alternative<std::monostate>(currentSubAccount_) && allAccountsRow.isValid()) {
            accountsList->expand(allAccountsRow);
            if (const QModelIndex smartFolderRow =
                    accountsListData->indexForItem(listItemOfSubAccount(currentSubAccount_));
                smartFolderRow.isValid())
                shown = smartFolderRow;
        }
        accountsList->selectItem(shown);
    }
    accountsList->setAllowsEmptySelection(false);
}

void TLMAccountsDocumentController::expandDisplayExpandedAccounts()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!accountsList || !accountsListData || !document)
        return;
    // Without the guard, restoring the stored expansion would come back through
    // AccountsList_ItemDidExpand and mark the preferences as changed.
    const FlagGuard redrawing(redrawingAccountsList);
    // Opens rows but closes none. An account without a row, such as a hidden one that isn't
    // listed, is passed over.
    const auto expandWhenStored = [&](const TLMAccountsListItem &item) {
        const std::shared_ptr<TLMAccountPreferences> preferences = accountsListPreferencesForItem(item);
        const QModelIndex row = accountsListData->indexForItem(item);
        if (preferences && preferences->displayExpanded() && row.isValid())
            accountsList->expand(row);
    };
    expandWhenStored(this);
    for (const auto &shown : std::as_const(document->accounts()))
        expandWhenStored(shown.get());
}

void TLMAccountsDocumentController::centerAccountsSelectionInVisibleArea()
{
    if (!accountsList || !accountsList->selectionModel())
        return;
    const QModelIndexList selected = accountsList->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        accountsList->scrollTo(selected.first(), QAbstractItemView::PositionAtCenter);
}

void TLMAccountsDocumentController::AccountsList_ClickedTableColumn(int column)
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (!preferences || !accountsListData)
        return;
    // The direction flips with each header click, also when the click changes the column: from
    // names ascending, a click on the balance header gives balance descending.
    preferences->setAccountListSortDescending(!preferences->accountListSortDescending());
    preferences->setAccountListSortKey(
        accountsListData->headerData(column, Qt::Horizontal, ZARNTableColumn::identifierRole).toString());
    AccountsList_Redraw();
}

// The order is visible accounts, the show/hide row, then hidden accounts, whether or not the
// hidden ones are being shown. With A and B visible and C hidden the list is A, B, show/hide, C,
// so the divider's index equals the number of visible accounts.
QList<TLMAccountsListItem> TLMAccountsDocumentController::accounts_DragAndDrop()
{
    QList<TLMAccountsListItem> items;
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return items;
    for (const auto &shown : std::as_const(document->accounts_Visible()))
        items.append(shown.get());
    items.append(&showHideAccountsItem_);
    for (const auto &hidden : std::as_const(document->accounts_Hidden()))
        items.append(hidden.get());
    return items;
}

// Clicks, keys, selection and expansion.

void TLMAccountsDocumentController::accountsDrawer_Accounts_Outline_DoubleClick(const QPoint &point)
{
    if (!accountsList || !accountsListData)
        return;
    // The point's y counts from the top of the contents, while rowAtViewportY counts from the top
    // of the visible part: y 300 with the list scrolled by 120 is 180 in the viewport.
    const int viewportY = point.y() - accountsList->verticalScrollBar()->value();
    const QModelIndex row = accountsList->itemAtRow(accountsList->rowAtViewportY(viewportY));
    if (!row.isValid())
        return;
    const TLMAccountsListItem item = accountsListData->itemForIndex(row);
    if (TLMAccount *clicked = account(item)) {
        const int pending = TLMPendingScheduledEntries::numberOfPendingScheduledEntries(*clicked);
        // The badge takes up the row's left edge, and its width depends on the number pending. If
        // it is 24 wide, a double click at x 10 opens the reminder sheet and one at x 40 edits the
        // account; with nothing pending the whole row edits.
        if (pending >= 1 && point.x() < AccountsList_BadgeWidth(pending)) {
            // The document is told that it can't save or sync before the sheet opens, and this
            // method does not lift that again. The text argument is filled in at logging level 2
            // and empty otherwise.
            if (TLMAccountsDocument *document = accountsDocument())
                document->setCanSaveOrSync(
                    false, TLMLoggingLevel == 2
                               ? QStringLiteral("-[TLMAccountsDocumentController "
                                                "accountsDrawer_Accounts_Outline_DoubleClick]")
                               : QString());
            ScheduleReminderSheet_Open();
        } else {
            Account_Edit();
        }
    } else if (smartFolder(item)) {
        smartFolder_Edit();
    } else if (folder(item)) {
        folder_Edit();
    } else if (isAllAccounts(item)) {
        allAccountsOptions_Edit();
    }
}

namespace {

// Gives an invalid index when there is no view, no selection model or no selected row, so callers
// need no check of their own before asking.
QModelIndex selectedRow(const QTreeView *view)
{
    if (!view || !view->selectionModel())
        return {};
    return view->selectionModel()->selectedRows().value(0);
}

} // namespace

void TLMAccountsDocumentController::AccountsList_ReturnKey()
{
    if (!accountsListData)
        return;
    // Differs from a double click in two ways: All Accounts does not open its options, and a
    // pending badge plays no part.
    const TLMAccountsListItem item = accountsListData->itemForIndex(selectedRow(accountsList));
    if (account(item))
        Account_Edit();
    else if (smartFolder(item))
        smartFolder_Edit();
    else if (folder(item))
        folder_Edit();
}

void TLMAccountsDocumentController::AccountsList_DeleteKey(Qt::KeyboardModifiers modifiers)
{
    // A plain Delete does nothing. On macOS Qt reports the Command key as ControlModifier, so
    // there the combination is Command-Delete.
    if (!accountsListData || !(modifiers & Qt::ControlModifier))
        return;
    const QModelIndex row = selectedRow(accountsList);
    // The validity test also covers a missing list, since selectedRow returns an invalid index for
    // one; it must stay ahead of the rowForItem call. The list's first row is not removed.
    if (!row.isValid() || accountsList->rowForItem(row) == 0)
        return;
    const TLMAccountsListItem item = accountsListData->itemForIndex(row);
    if (account(item))
        Account_Remove();
    else if (smartFolder(item) || folder(item))
        subAccount_Remove();
}

void TLMAccountsDocumentController::AccountsList_DidClickItem(const QModelIndex &item)
{
    // Clicks on other rows need nothing here, because they act through the selection; the
    // show/hide row in turn has no branch in AccountsList_SelectionDidChange.
    if (accountsListData && isShowHideItem(accountsListData->itemForIndex(item)))
        toggleHiddenAccounts();
}

void TLMAccountsDocumentController::AccountsList_SelectionDidChange()
{
    TLMAccountsDocument *document = accountsDocument();
    // Selections made by a redraw, and those that happen before the document is open or while it
    // has no accounts, must not move the window.
    if (redrawingAccountsList || !accountsListData || !document || document->accounts().isEmpty() ||
        document->openingState() != TLMAccountsDocument::openingStateOpen)
        return;
    const QModelIndex row = selectedRow(accountsList);
    const TLMAccountsListItem item = accountsListData->itemForIndex(row);
    if (isAllAccounts(item)) {
        selectAllAccountsWithSubAccount(std::monostate());
    } else if (TLMAccount *chosen = account(item)) {
        // Choosing the account that is already shown whole does nothing; coming back to it from
        // one of its sub-accounts does select it again.
        if (chosen != currentAccount_ || !std::holds_alternative<std::monostate>(currentSubAccount_))
            selectAccount(chosen, std::monostate());
    } else if (smartFolder(item) || folder(item)) {
        // The owner is found through the parent row, and the child's row number serves as its
        // index among the owner's sub-accounts. The model must therefore list children in the same
        // order as subAccountAtIndex counts them.
        const TLMAccountsListItem parent = accountsListData->itemForIndex(row.parent());
        if (TLMAccount *owner = account(parent))
            selectAccount(owner, owner->subAccountAtIndex(row.row()));
        else if (isAllAccounts(parent))
            if (TLMFilter *smartFolderOfAll = document->subAccountAtIndex(row.row()))
                selectAllAccountsWithSubAccount(smartFolderOfAll);
    }
}

void TLMAccountsDocumentController::AccountsList_ItemDidExpand(const QModelIndex &row)
{
    TLMAccountsDocument *document = accountsDocument();
    if (redrawingAccountsList || !accountsListData || !document)
        return;
    const std::shared_ptr<TLMAccountPreferences> preferences =
        accountsListPreferencesForItem(accountsListData->itemForIndex(row));
    if (!preferences)
        return;
    preferences->setDisplayExpanded(true);
    // An expansion while the document is not yet open is set in the preferences but does not count
    // as a change.
    if (document->openingState() == TLMAccountsDocument::openingStateOpen)
        accountPreferencesChanged = true;
}

void TLMAccountsDocumentController::AccountsList_ItemDidCollapse(const QModelIndex &row)
{
    if (redrawingAccountsList || !accountsListData)
        return;
    const TLMAccountsListItem item = accountsListData->itemForIndex(row);
    const std::shared_ptr<TLMAccountPreferences> preferences = accountsListPreferencesForItem(item);
    if (!preferences)
        return;
    // Collapsing what the window shows leaves its own row chosen.
    const bool shown = isAllAccounts(item) ? currentAccount_ == nullptr : account(item) == currentAccount_;
    // No guard is held, so a changed selection reaches AccountsList_SelectionDidChange: collapsing
    // an account while one of its smart folders is shown moves the window to the whole account.
    if (shown)
        accountsList->selectItem(row.siblingAtColumn(0));
    preferences->setDisplayExpanded(false);
    accountPreferencesChanged = true;
}

// The entries of All Accounts.

TLMAccountEntryList TLMAccountsDocumentController::allAccountsFilteredEntries()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return {};
    TLMAccountEntryList entries = document->allAccountsEntries();
    // The smart folder narrows the list first and the quick filter works on what is left. The
    // second test passes over a variant that holds a null filter.
    if (TLMFilter *const *smartFolder = std::get_if<TLMFilter *>(&currentSubAccount_);
        smartFolder && *smartFolder)
        entries = (*smartFolder)->filterEntries(entries);
    // The quick filter mostly keeps every entry, its dates spanning all of them: the list then
    // stands as it is, without asking the filter's tests of each entry. The dates of all the
    // entries span those a smart folder kept. A missing entry, which the filter leaves out, sends
    // the list through it.
    if (const std::shared_ptr<TLMFilter> filter = document->allAccountsFilter()) {
        // An empty list has no dates, so keepsEvery is false and the filter simply runs over
        // nothing.
        const auto dates = entries.isEmpty() ? std::nullopt : document->allAccountsFirstAndLastEntryDates();
        // The cheap date test comes first, and the entries are scanned for missing ones only if it
        // passes. When in doubt the result is false, which costs time but not correctness, as the
        // filter then runs in full.
        const bool keepsEvery =
            dates && TLMQuickFilterKeepsEveryEntry(*filter, dates->first, dates->second) &&
            std::none_of(entries.cbegin(), entries.cend(), [](const auto &entry) { return !entry; });
        if (!keepsEvery)
            entries = filter->filterEntries(entries);
    }
    return entries;
}
