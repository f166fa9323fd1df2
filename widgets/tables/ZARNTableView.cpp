// The kit's table view. Calls into the delegate and reads of the model go through the guarded
// calls, so that nothing the program answers throws into Qt's event handling.

#include "widgets/tables/ZARNTableView.h"

#include "foundation/text/TLMLocalized.h"
#include "platform/QVMenuItem.h"
#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNNSTableHeaderView.h"
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/tables/ZARNTableCellDelegate.h"
#include "widgets/tables/ZARNTableDefaultHighlight.h"
#include "widgets/tables/ZARNTableEditedCell.h"
#include "widgets/tables/ZARNTableEditingMoves.h"
#include "widgets/tables/ZARNTableKeys.h"
#include "widgets/tables/ZARNTableRowTextControl.h"
#include "widgets/tables/ZARNTableTextCopy.h"
#include "widgets/tables/ZARNTableViewDelegate.h"
#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

const QString ZARNTableViewKeyDownNotification = QStringLiteral("ZARNTableViewKeyDownNotification");

namespace {

// Each name serves both as the action's object name and as the string validateMenuItem compares,
// so the two uses must stay the same.
const QString copyActionName = QStringLiteral("copy");
const QString pasteActionName = QStringLiteral("paste");
const QString selectAllActionName = QStringLiteral("selectAll");

} // namespace

// A table copies this style when it is constructed, and setHighlightStyle then changes that copy
// alone.
void ZARNTableView::setDefaultHighlightStyle(quint32 style)
{
    ZARNTableDefaultHighlight::setStyle(style);
}

quint32 ZARNTableView::defaultHighlightStyle()
{
    return ZARNTableDefaultHighlight::style();
}

std::optional<QVRGBAColor> ZARNTableView::highlightColorFromUserDefaults()
{
    return ZARNTableDefaultHighlight::colorFromUserDefaults();
}

// Unlike the style, the colour is not copied into the table: initViewItemOption asks for it
// whenever it fills an option, so a table drawn later picks up the new one.
void ZARNTableView::setDefaultHighlightColor(const std::optional<QVRGBAColor> &color)
{
    ZARNTableDefaultHighlight::setColor(color);
}

std::optional<QVRGBAColor> ZARNTableView::defaultHighlightColor()
{
    return ZARNTableDefaultHighlight::color();
}

ZARNTableView::ZARNTableView(QWidget *parent)
    : QTableView(parent), userSelection(*this), tableHighlightStyle(ZARNTableDefaultHighlight::style())
{
    std::ignore = ZARNTableDefaultHighlight::color(); // the user default is first read with the first table
    setObjectName(QStringLiteral("tableView"));
    auto *header = new ZARNNSTableHeaderView(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    setHorizontalHeader(header);
    // The column set works on the header, so the header is created and installed first. setModel
    // and the column methods below use the set without testing it for null.
    tableColumnSet = new ZARNTableColumns(header);
    verticalHeader()->hide();
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    // ZARNTableKeys adds the viewport's height in pixels to the scroll bar's value. That is one
    // page only while the bar counts pixels; scrolling per item, the same sum would jump by
    // hundreds of rows.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // The kit draws its cells' selection and its drop marks itself (ZARNTableViewDrawing.cpp).
    cellDelegate = new ZARNTableCellDelegate(*this, this);
    setItemDelegate(cellDelegate);
    setDropIndicatorShown(false);
    // A drop near a row's edge goes between rows, in its middle onto the row.
    setDragDropOverwriteMode(false);
    ZARNNSTableViewSelectionColorAdditions::observeApplicationActivation();
    // The actions must exist before the clipboard connection and the first overlay sync, since
    // both lead to validateActions, which uses the three action pointers without a test.
    makeActions();
    // Whether Paste is possible can depend on what the clipboard holds, so a change made by
    // another program also updates the actions.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ZARNTableView::validateActions);
    syncEmptyStringOverlayView();
}

ZARNTableView::~ZARNTableView() = default;

void ZARNTableView::makeActions()
{
    const auto make = [this](const QString &name, const QString &title, QKeySequence::StandardKey key,
                             void (ZARNTableView::*slot)()) {
        auto *action = new QAction(title, this);
        action->setObjectName(name);
        action->setShortcut(key);
        // The shortcut works while the table or a widget inside it has the focus, so two tables in
        // one window do not compete for the same keys.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, name, slot] {
            // The enabled state dates from the last validateActions call, so the condition is
            // tested again when the action fires. For Paste this asks the delegate about the
            // clipboard as it is now.
            if (validateMenuItem(QVMenuItem{name}))
                (this->*slot)();
        });
        // A shortcut is only live once its action belongs to a widget; being a child object of the
        // table is not enough.
        addAction(action);
        return action;
    };
    copyMenuAction = make(copyActionName, TLMLocalized("Copy"), QKeySequence::Copy, &ZARNTableView::copy);
    pasteMenuAction =
        make(pasteActionName, TLMLocalized("Paste"), QKeySequence::Paste, &ZARNTableView::paste);
    selectAllMenuAction = make(selectAllActionName, TLMLocalized("Select All"), QKeySequence::SelectAll,
                               &ZARNTableView::selectAllByUser);
}

void ZARNTableView::setModel(QAbstractItemModel *model)
{
    // Only the connections made below are cut, by their handles. QTableView keeps connections of
    // its own to the same model, and a blanket disconnect would take those too. Left in place, the
    // former model's signals would go on refreshing this table's overlay.
    for (const QMetaObject::Connection &connection : std::as_const(modelConnections))
        disconnect(connection);
    modelConnections.clear();
    QTableView::setModel(model);
    // The column set is told only after the base class has passed the new model to the header, so
    // that it meets the new sections.
    tableColumnSet->modelDidChange();
    if (model) {
        const auto rowsChanged = [this] { syncEmptyStringOverlayView(); };
        modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged),
            connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged),
            connect(model, &QAbstractItemModel::modelReset, this, rowsChanged),
            connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged),
        };
    }
    // This runs for a null model too: numberOfRows is then 0, so the empty text appears.
    syncEmptyStringOverlayView();
}

void ZARNTableView::setDelegate(ZARNTableViewDelegate *delegate)
{
    tableDelegate = delegate;
    // The answer for Paste comes from the delegate, so a new delegate, or none, can change it.
    validateActions();
}

void ZARNTableView::setHighlightStyle(quint32 style)
{
    tableHighlightStyle = style;
    viewport()->update();
}

// Columns.

int ZARNTableView::columnWithIdentifier(const QString &identifier) const
{
    return tableColumnSet->columnWithIdentifier(identifier);
}

void ZARNTableView::hideColumn(int column)
{
    std::ignore = tableColumnSet->hideColumn(column); // an index outside the columns changes nothing
}

void ZARNTableView::hideColumnWithIdentifier(const QString &identifier)
{
    std::ignore = tableColumnSet->hideColumnWithIdentifier(identifier); // none: nothing to hide
}

ZARNTableColumn *ZARNTableView::hiddenTableColumnWithIdentifier(const QString &identifier) const
{
    return tableColumnSet->hiddenTableColumnWithIdentifier(identifier);
}

QList<ZARNTableColumn *> ZARNTableView::hiddenTableColumns() const
{
    return tableColumnSet->hiddenTableColumns();
}

void ZARNTableView::showColumnWithIdentifier(const QString &identifier)
{
    std::ignore = tableColumnSet->showColumnWithIdentifier(identifier); // not hidden: nothing to show
}

ZARNTableColumns::AutoresizingStyle ZARNTableView::columnAutoresizingStyle() const
{
    return tableColumnSet->columnAutoresizingStyle();
}

void ZARNTableView::setColumnAutoresizingStyle(ZARNTableColumns::AutoresizingStyle style)
{
    tableColumnSet->setColumnAutoresizingStyle(style);
}

ZARNNSTableHeaderView *ZARNTableView::tableHeaderView() const
{
    // The result is null if the horizontal header has been replaced by one of another class.
    return qobject_cast<ZARNNSTableHeaderView *>(horizontalHeader());
}

void ZARNTableView::setHeaderViewHeight(float height)
{
    // The height is rounded to whole pixels, 22.5 giving 23. updateGeometries then makes the view
    // take the new height into its top margin; without it the rows would keep their old place
    // until the next layout.
    horizontalHeader()->setFixedHeight(qRound(height));
    updateGeometries();
}

// Copy and paste.

void ZARNTableView::setCopyToClipboardStyle(quint64 style)
{
    copyStyle = style;
    validateActions();
}

QString ZARNTableView::stringFromSelection() const
{
    // Without a selection model the row list is empty. The text is then empty as well, or just the
    // line of titles when the copy style asks for titles.
    const std::vector<int> rows = selectionModel()
                                      ? ZARNTableTextCopy::selectedRows(*selectionModel(), rootIndex())
                                      : std::vector<int>();
    return ZARNTableTextCopy::stringFromRows(*this, tableColumns(), copyStyle, rootIndex(), rows);
}

void ZARNTableView::copy()
{
    auto data = std::make_unique<QMimeData>();
    // The delegate fills a fresh data object. If it returns false, or the guarded call falls back
    // to false, whatever it had put there is thrown away below and the selected rows are written
    // as text instead.
    const bool written = tableDelegate && ZARNGuardedCall("the delegate's copy", false, [&] {
                             return tableDelegate->addDataToPasteboard(*data, this);
                         });
    if (!written)
        data.reset(ZARNTableTextCopy::mimeDataWithText(stringFromSelection()));
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

namespace {

// The clipboard's data as it is now, owned by the caller: what the delegate reads cannot change
// under it.
std::unique_ptr<QMimeData> clipboardSnapshot()
{
    auto snapshot = std::make_unique<QMimeData>();
    // A clipboard that offers no data gives an empty snapshot, never a null one, so the delegate
    // can be handed a reference.
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        for (const QString &format : data->formats())
            snapshot->setData(format, data->data(format));
    return snapshot;
}

} // namespace

void ZARNTableView::paste()
{
    if (!tableDelegate)
        return;
    const std::unique_ptr<QMimeData> pasteboard = clipboardSnapshot();
    const std::optional<bool> canPaste =
        ZARNGuardedCall("the delegate's paste check", std::optional<bool>(false),
                        [&] { return tableDelegate->canAddDataFromPasteboard(*pasteboard, this); });
    // Only an explicit false stops here. An empty optional means the delegate does not implement
    // the check, and comparing it with false gives false, so the paste goes on. validateMenuItem
    // reads the same answer with value_or(true).
    if (canPaste == false)
        return;
    const std::optional<bool> pasted = ZARNGuardedCall("the delegate's paste", std::optional<bool>(), [&] {
        return tableDelegate->addDataFromPasteboard(*pasteboard, this);
    });
    // Nothing is logged for an empty result, which stands both for a paste the delegate does not
    // implement and for the fallback of a failed call.
    if (pasted == false)
        QVLog(QStringLiteral("a paste of data that does not parse was ignored (%@)"),
              pasteboard->formats().join(QStringLiteral(", ")));
}

bool ZARNTableView::validateMenuItem(const QVMenuItem &item) const
{
    // Copy depends on the style and on there being rows, not on a selection.
    if (item.action == copyActionName)
        return copyStyle != ZARNTableTextCopy::copyDisabled && numberOfRows() > 0;
    if (item.action == pasteActionName) {
        if (!tableDelegate)
            return true;
        // Validation runs on every row change: the delegate looks at the clipboard's data in place.
        const QMimeData empty;
        // Qt may return null here; `empty` then stands in, so the delegate still gets a reference.
        const QMimeData *pasteboard = QGuiApplication::clipboard()->mimeData();
        return ZARNGuardedCall("the delegate's paste check", std::optional<bool>(false),
                               [&] {
                                   return tableDelegate->canAddDataFromPasteboard(
                                       pasteboard ? *pasteboard : empty, const_cast<ZARNTableView *>(this));
                               })
            .value_or(true);
    }
    if (item.action == selectAllActionName)
        return numberOfRows() > 0;
    // A name this class does not know is not held back.
    return true;
}

void ZARNTableView::validateActions()
{
    copyMenuAction->setEnabled(validateMenuItem(QVMenuItem{copyActionName}));
    pasteMenuAction->setEnabled(validateMenuItem(QVMenuItem{pasteActionName}));
    selectAllMenuAction->setEnabled(validateMenuItem(QVMenuItem{selectAllActionName}));
}

// Rows and the empty text.

qint64 ZARNTableView::numberOfRows() const
{
    const QAbstractItemModel *source = model();
    return source ? ZARNModelExtent::of(*source, rootIndex()).rows : 0;
}

void ZARNTableView::reloadData()
{
    // The row count is looked at first, so the overlay appears or goes before the viewport is
    // repainted.
    syncEmptyStringOverlayView();
    viewport()->update();
}

void ZARNTableView::noteNumberOfRowsChanged()
{
    syncEmptyStringOverlayView();
}

// Changes of the row count arrive here from the model's signals, setModel, reloadData and
// noteNumberOfRowsChanged. The function can be called at any time and as often as wanted: it
// brings the overlay and the actions in line with the current count, whatever went before.
void ZARNTableView::syncEmptyStringOverlayView()
{
    if (numberOfRows() > 0) {
        // The pointer is not reset by hand: the tests of `overlay` elsewhere rely on it becoming
        // null when the widget is destroyed. With no overlay present, the delete does nothing.
        delete overlay.data();
    } else {
        if (!overlay) {
            // As a child of the viewport, the overlay covers the cells and leaves the header free.
            overlay = new ZARNTableViewEmptyStringOverlayView(viewport(), this);
            overlay->show();
        }
        // Widgets placed in the viewport since the last call would lie above the overlay, so it is
        // raised on every pass, not just when created.
        overlay->raise();
        refreshOverlayGeometry();
        // An overlay that was there before is repainted too, since setEmptyString and
        // setEmptyAttributedString come through here after changing the text.
        overlay->update();
    }
    // Copy and Select All depend on the row count, so they are checked again after every sync.
    validateActions();
}

void ZARNTableView::refreshOverlayGeometry()
{
    if (overlay)
        overlay->setGeometry(viewport()->rect());
}

void ZARNTableView::setEmptyString(const QString &text)
{
    plainEmptyString = text;
    syncEmptyStringOverlayView();
}

void ZARNTableView::setEmptyAttributedString(const QString &text)
{
    styledEmptyString = text;
    syncEmptyStringOverlayView();
}

bool ZARNTableView::viewportEvent(QEvent *event)
{
    // The overlay is in no layout, so it must be fitted by hand when the viewport changes size.
    // The event still goes on to the base class.
    if (event->type() == QEvent::Resize)
        refreshOverlayGeometry();
    return QTableView::viewportEvent(event);
}

// User input.

void ZARNTableView::runAsUserInput(const std::function<void()> &handler, bool pressed)
{
    // The order of the two tests matters: the handler is the real event handling and must run even
    // when there is no delegate. Only a true result leads to the delegate being told.
    if (!userSelection.runAsUserInput(handler) || !tableDelegate)
        return;
    ZARNGuardedCall("the delegate's selection change",
                    [this] { tableDelegate->tableViewUserDidChangeSelection(this); });
    // The mouse handlers pass true and get both calls, the general one first. Keys and Select All
    // leave `pressed` out and get only the general one.
    if (pressed)
        ZARNGuardedCall("the delegate's selection change",
                        [this] { tableDelegate->tableViewSelectionDidChangeInResponseToUserInput(this); });
}

void ZARNTableView::keyPressEvent(QKeyEvent *event)
{
    // A key an editor let through (Return after its edit ended) is the editor's, not the table's.
    if (state() == EditingState && !hasFocus()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const ZARNTableKeys::DelegateAnswers answers{
        [this]() -> std::optional<bool> {
            // With no delegate the answer is empty, which askDelegate turns into not handled, so
            // Return reaches QTableView.
            return tableDelegate ? tableDelegate->tableViewReturnKey(this) : std::nullopt;
        },
        [this]() -> std::optional<bool> {
            return tableDelegate ? tableDelegate->tableViewDeleteBackward(this) : std::nullopt;
        },
    };
    // A key the kit handled is accepted, so it does not travel on to the parent widget. Any other
    // key goes to the base class inside runAsUserInput, so that a selection moved by the arrow
    // keys is reported to the delegate.
    if (ZARNTableKeys::keyDown(*this, *event, answers))
        event->accept();
    else
        runAsUserInput([this, event] { QTableView::keyPressEvent(event); });
    // The notification follows the handling, so observers find the selection as the key left it.
    // Keys that took the editor's branch above have already returned and are not announced.
    ZARNTableKeys::postKeyDown(ZARNTableViewKeyDownNotification, *this, *event);
}

void ZARNTableView::deleteBackward()
{
    if (tableDelegate)
        std::ignore = ZARNGuardedCall("the delegate's delete key", std::optional<bool>(),
                                      [this] { return tableDelegate->tableViewDeleteBackward(this); });
}

bool ZARNTableView::clicksBlockedByModalWindow() const
{
    const QWidget *modal = QApplication::activeModalWidget();
    // A modal dialog blocks clicks in other windows, but a table inside the modal dialog itself
    // stays usable.
    if (modal && modal != window())
        return true;
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(window());
    // A kit window with a sheet attached blocks them too; in a window of another class the cast
    // gives null and the clicks pass.
    return kitWindow && kitWindow->attachedSheet();
}

void ZARNTableView::selectRowAlone(int row)
{
    // The model and the selection model are used without a test, so callers must have a model.
    // Column 0 only names the row: the Rows flag widens the selection to all of it, and the same
    // call makes the cell current.
    const QModelIndex index = model()->index(row, 0, rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZARNTableView::mousePressEvent(QMouseEvent *event)
{
    // A right press does not reach QTableView, whose own press handling would change the selection
    // by its own rules.
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event);
        return;
    }
    runAsUserInput([this, event] { QTableView::mousePressEvent(event); }, true);
}

void ZARNTableView::rightMouseDown(QMouseEvent *event)
{
    // The event is accepted even when clicks are blocked, so a parent widget does not act on it
    // instead.
    event->accept();
    if (clicksBlockedByModalWindow() || !model())
        return;
    runAsUserInput(
        [this, event] {
            const int row = rowAt(qRound(event->position().y()));
            // A press below the last row gives -1 and leaves the selection alone. So does a press
            // on a selected row: with rows 2 to 5 selected, a right click on row 3 keeps all four
            // for the menu, while one on row 8 selects row 8 alone.
            if (row < 0 || selectionModel()->isRowSelected(row, rootIndex()))
                return;
            const std::optional<bool> select =
                tableDelegate
                    ? ZARNGuardedCall("the delegate's row selection", std::optional<bool>(),
                                      [&] { return tableDelegate->tableViewShouldSelectRow(this, row); })
                    : std::nullopt;
            // Having no delegate, or one that gives no answer, counts as consent; only an explicit
            // false keeps the selection as it was.
            if (select.value_or(true)) {
                selectRowAlone(row);
                // An immediate repaint shows the new selection before a context menu opens, where
                // update() would only queue it.
                viewport()->repaint();
            }
        },
        true);
    validateActions();
}

void ZARNTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (clicksBlockedByModalWindow()) {
        event->accept();
        return;
    }
    // The actions are refreshed just before the menu can appear, so their enabled state fits this
    // moment.
    validateActions();
    QTableView::contextMenuEvent(event);
}

void ZARNTableView::mouseMoveEvent(QMouseEvent *event)
{
    runAsUserInput([this, event] { QTableView::mouseMoveEvent(event); }, true);
}

void ZARNTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // In extended selection Qt may leave a press on a selected row undecided, as it could begin a
    // drag, and change the selection on release. The release is therefore watched as well.
    runAsUserInput([this, event] { QTableView::mouseReleaseEvent(event); }, true);
}

void ZARNTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    runAsUserInput([this, event] { QTableView::mouseDoubleClickEvent(event); }, true);
}

void ZARNTableView::selectAllByUser()
{
    // Going through runAsUserInput is what sets this apart from a plain selectAll(): the delegate
    // hears of the change.
    runAsUserInput([this] { selectAll(); });
}

void ZARNTableView::focusInEvent(QFocusEvent *event)
{
    validateActions();
    QTableView::focusInEvent(event);
}

// Editing.

bool ZARNTableView::editableAt(const QList<int> &shown, int column, int row) const
{
    // `column` is a position among the shown columns, not a model column. With model column 1 of
    // four hidden, `shown` is 0, 2, 3 and position 1 means model column 2.
    const QAbstractItemModel *source = model();
    if (!source || column < 0 || column >= shown.size() || row < 0)
        return false;
    const ZARNTableColumn *tableColumn = tableColumnSet->column(shown[column]);
    const bool allowed = ZARNGuardedCall("the model's flags", false, [&] {
        // The row is checked before an index is made from it, and inside the guarded call, because
        // rowCount is the program's code as much as flags is.
        if (row >= source->rowCount(rootIndex()))
            return false;
        const Qt::ItemFlags flags = source->flags(source->index(row, shown[column], rootIndex()));
        return flags.testFlag(Qt::ItemIsEditable) && flags.testFlag(Qt::ItemIsEnabled);
    });
    // The model has the first word: a cell it does not flag as editable and enabled stays closed,
    // whatever the delegate or the column says.
    if (!allowed || !tableColumn)
        return false;
    // A delegate's answer outranks the column's own setting in both directions; that setting
    // counts only when the delegate gives none.
    if (tableDelegate)
        if (const std::optional<bool> answer =
                ZARNGuardedCall("the delegate's editing question", std::optional<bool>(), [&] {
                    return tableDelegate->tableViewShouldEditTableColumn(const_cast<ZARNTableView *>(this),
                                                                         *tableColumn, row);
                }))
            return *answer;
    return tableColumn->editable;
}

bool ZARNTableView::isEditableAtColumn(qint64 column, qint64 row) const
{
    // The limits are tested before narrowing to int: 4294967296 would otherwise become 0 and pass
    // for the first column or row.
    if (column < 0 || column > INT_MAX || row < 0 || row > INT_MAX)
        return false;
    return editableAt(tableColumnSet->shownLogicalIndexes(), int(column), int(row));
}

bool ZARNTableView::editColumn(qint64 column, qint64 row, bool select)
{
    if (!isEditableAtColumn(column, row))
        return false;
    // The position among the shown columns is turned into the model's column here, as an index
    // needs the latter.
    const QModelIndex index =
        model()->index(int(row), tableColumnSet->logicalIndex(int(column)), rootIndex());
    // A widget already in the cell, be it a row's own control or an open editor, is used as it is,
    // and no second one is opened.
    QWidget *editor = indexWidget(index);
    if (!editor) {
        // Qt's one-argument edit calls the virtual three-argument one, so this passes through the
        // override below, which tests the cell again and records the editor.
        QTableView::edit(index);
        editor = indexWidget(index);
    }
    if (!editor)
        return false;
    // A row's own control is focused as it is; an editor the view opened gets the focus from it.
    editor->setFocus(Qt::OtherFocusReason);
    // A composite editor hands its focus to an inner field through its focus proxy, so the text to
    // select is looked for there first. An editor without a line edit just keeps the focus.
    if (auto *field = qobject_cast<QLineEdit *>(editor->focusProxy() ? editor->focusProxy() : editor)) {
        if (select)
            field->selectAll();
        else
            field->deselect();
    }
    return true;
}

bool ZARNTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // An invalid index, or one of another model, has no place among this table's columns, so the
    // base class deals with it.
    if (!index.isValid() || index.model() != model())
        return QTableView::edit(index, trigger, event);
    // This is the reverse of the mapping in editColumn: from the model's column to the position
    // that isEditableAtColumn expects.
    const int column = tableColumnSet->position(index.column());
    if (!isEditableAtColumn(column, index.row()) || !window()->isVisible()) {
        // No editor, but the item delegate still takes its clicks (a check box in the cell).
        QAbstractItemDelegate *itemDelegate = itemDelegateForIndex(index);
        // A call from code carries no event, so there is nothing to offer the item delegate.
        if (!event || !itemDelegate)
            return false;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The option needs the cell's rectangle so that the item delegate can tell where in the
        // cell a click fell.
        option.rect = visualRect(index);
        if (index == currentIndex())
            option.state |= QStyle::State_HasFocus;
        const bool taken = ZARNGuardedCall("the item delegate's event", false, [&] {
            return itemDelegate->editorEvent(event, model(), option, index);
        });
        if (taken)
            update(index);
        return taken;
    }
    // A true result does not prove that an editor opened, because the item delegate may have
    // consumed the event. The cell's widget is therefore looked up below before anything is
    // recorded.
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Entries whose editor has since been destroyed are dropped here, which keeps the list from
    // growing.
    std::erase_if(editorIndexes, [](const auto &entry) { return entry.first.isNull(); });
    // The index is stored as a persistent one, so it follows its cell when rows are inserted or
    // removed while the editor is open.
    if (QWidget *editor = indexWidget(index))
        editorIndexes.emplace_back(editor, QPersistentModelIndex(index));
    return true;
}

QModelIndex ZARNTableView::indexOfEditor(QWidget *editor) const
{
    // The record is used first because it holds even when the editor no longer lies over its cell.
    // An entry whose row has been removed is invalid and is passed over.
    for (const auto &[opened, index] : editorIndexes)
        if (opened == editor && index.isValid())
            return index;
    // A row's control: the cell under the viewport's child that holds it.
    QWidget *child = editor;
    while (child && child->parentWidget() != viewport())
        child = child->parentWidget();
    // The child's geometry is in viewport coordinates, as indexAt expects: a control at 100, 40
    // sized 80 by 20 is looked up at 139, 49. A widget outside the viewport ends the climb at null
    // and gives an invalid index.
    return child ? indexAt(child->geometry().center()) : QModelIndex();
}

void ZARNTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell must be found before the next step erases the entry that names it.
    const QModelIndex edited = indexOfEditor(editor);
    std::erase_if(editorIndexes,
                  [editor](const auto &entry) { return entry.first == editor || entry.first.isNull(); });
    const auto *listEditor = dynamic_cast<const ZARNTableEditedCell *>(editedCellWidget.data());
    const bool listShowing = listEditor && listEditor->isListShowing();
    // Where to go next is decided in moveEditing, and the callback closes the editor at the right
    // moment. If editing moves on, EditNextItem is passed to Qt as NoHint; otherwise Qt would open
    // a neighbouring cell as well as the one chosen here.
    moveEditing(edited, ZARNTableEditingMoves::movementForHint(hint), listShowing, [&](bool keepMovement) {
        // Ending without moving on still submits what Return submits.
        const auto endHint = keepMovement || hint == QAbstractItemDelegate::SubmitModelCache
                                 ? hint
                                 : QAbstractItemDelegate::NoHint;
        QTableView::closeEditor(editor, endHint);
    });
}

void ZARNTableView::textControlDidEndEditing(QWidget *control, int movement)
{
    // The interface is not a QObject, hence the dynamic_cast. A widget that does not implement it
    // is ignored.
    auto *textControl = dynamic_cast<ZARNTableRowTextControl *>(control);
    if (!textControl)
        return;
    // Choosing the target asks the delegate and the model, which may destroy the control.
    // `textControl` points into the same object, so this guard covers it too.
    const QPointer<QWidget> guarded(control);
    moveEditing(indexOfEditor(control), movement, textControl->isListShowing(), [&](bool keepMovement) {
        if (guarded)
            textControl->tellSuperTextDidEndEditing(keepMovement ? movement : 0);
    });
}

void ZARNTableView::moveEditing(const QModelIndex &edited, int movement, bool listShowing,
                                const std::function<void(bool keepMovement)> &endEditing)
{
    using namespace ZARNTableEditingMoves;
    // On every path endEditing runs exactly once: with true when the edit ends as it was asked to,
    // with false when this function takes over the move.
    const QList<int> shown = tableColumnSet->shownLogicalIndexes();
    const int editedColumn = int(shown.indexOf(edited.column()));
    const bool moves = movement == tabMovement || movement == backtabMovement ||
                       (movement == returnMovement && returnBehavior == returnMovesEditingDown);
    // The table does not take over when the edited cell is unknown, its column is hidden (indexOf
    // gives -1), or the movement is not one it handles. Return is among those unless
    // returnBehavior makes it move down.
    if (!edited.isValid() || edited.model() != model() || editedColumn < 0 || !moves) {
        endEditing(true);
        return;
    }
    const int rows = int(numberOfRows());
    // The target is chosen while the old editor is still open, because the callback must be told
    // whether to keep the movement. Candidate cells are judged by editableAt, so the delegate can
    // rule cells out.
    std::optional<Cell> target = targetCell(
        movement, Cell{editedColumn, edited.row()}, int(shown.size()), rows,
        [&](int column, int row) { return editableAt(shown, column, row); }, listShowing);
    if (!target) {
        endEditing(true);
        return;
    }
    // The old edit ends before the new one begins, so its value is submitted first. That may
    // change the model, which is why the row count is asked for afresh below.
    endEditing(false);
    if (movement == tabMovement && tableDelegate) {
        // The delegate gets the target in local 64-bit variables and may redirect it, so they are
        // checked against the table before being narrowed to int.
        qint64 column = target->column, row = target->row;
        ZARNGuardedCall("the delegate's Tab", [&] {
            tableDelegate->tableViewWillTabToColumn(this, column, row, editedColumn, edited.row());
        });
        // When the chosen cell lies outside the table, the old edit has already ended, so no cell
        // is being edited afterwards and the selection is not moved.
        if (column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows()) {
            QVLog(QStringLiteral("editing does not move to column %lld, row %lld, outside the table"), column,
                  row);
            return;
        }
        target = Cell{int(column), int(row)};
    }
    // The row is selected before its cell opens, so it stays selected even if the cell then
    // refuses to be edited.
    selectRowAlone(target->row);
    std::ignore = editColumn(target->column, target->row, true); // a cell the delegate chose may refuse
}

void ZARNTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    // The base class fills the whole option, palette included, so it has to run before the changes
    // below.
    QTableView::initViewItemOption(option);
    // Qt fills alternate rows cell by cell, over the kit's bands and selection: the kit draws them.
    option->palette.setBrush(QPalette::AlternateBase, Qt::NoBrush);
    option->palette.setColor(QPalette::HighlightedText, Qt::white);
    // When the kit draws the selection, the highlight brush is emptied so that the style does not
    // paint over it. Otherwise the default colour is used if there is one, and failing that the
    // palette's own highlight stays.
    if (tableHighlightStyle & ZARNTableDefaultHighlight::selectionDrawnByKit)
        option->palette.setBrush(QPalette::Highlight, Qt::NoBrush);
    else if (const std::optional<QVRGBAColor> color = defaultHighlightColor())
        option->palette.setColor(QPalette::Highlight, ZARNNSColorAdditions::colorWithRGBAColor(*color));
}

int ZARNTableView::sizeHintForColumn(int column) const
{
    // Qt asks for this when a column is fitted to its contents, so such a fit follows the kit's
    // measure of the data, not QTableView's.
    return int(ZARNNSTableColumnAdditions::dataWidth(const_cast<ZARNTableView *>(this), column));
}
