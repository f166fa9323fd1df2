// Calls into the data source and the delegate are guarded: one that throws is logged and counts as
// not answered, so that a faulty list never ends the program.

#include "widgets/comboboxes/QVComboBoxCell.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <exception>

using QVComboBoxCellAdditions::isDisabledInComboBoxes;
using QVComboBoxCellAdditions::listSpellingOfString;
using QVComboBoxCellAdditions::stringByCompletingFromItems;
using QVComboBoxCellAdditions::stringByCompletingTypedString;
using QVComboBoxCellAdditions::stringKeepingTypedCase;

namespace {

// Width of the list button at the field's right end.
constexpr int listButtonWidth = 20;

// Sets the field's text keeping its selection (or cursor) where the lengths allow.
void replaceText(QLineEdit *field, const QString &text)
{
    // Setting equal text would still throw the cursor to the end and clear the undo history, since
    // QLineEdit::setText does both, so an unchanged text is left alone.
    if (field->text() == text)
        return;
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int length = field->hasSelectedText() ? int(field->selectedText().size()) : 0;
    field->setText(text);
    // setText has left the cursor at the end, where it stays when the old range no longer fits. A
    // selection of 3 from position 2 comes back in a text of 5 letters (2 + 3 <= 5), but not in
    // one of 4.
    if (start + length <= text.size())
        length > 0 ? field->setSelection(start, length) : field->setCursorPosition(start);
}

int selectionStartOf(const QLineEdit *field)
{
    // After a completion the added tail is selected, so the selection's start is where the typing
    // ends. cursorPosition would give the far end of the tail instead.
    return field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
}

} // namespace

// The list is built with a cell whose later members (source, delegate, items, caches) are not
// initialised yet, so its constructor must not ask its owner for items.
QVComboBoxCell::QVComboBoxCell(QLineEdit *controlView)
    : QObject(controlView), control(controlView), list(new QVComboBoxListWindow(this, controlView))
{
}

QVComboBoxCell::~QVComboBoxCell()
{
    // The list reads the cell while it goes, and the data source and delegate may be gone already.
    source = nullptr;
    cellDelegate = nullptr;
    // Deleted in the destructor's body, because the items and caches that the list reads still
    // exist here; members are destroyed after the body ends.
    delete list;
}

QString QVComboBoxCell::stringValue() const
{
    // The control is a QPointer and becomes null once the line edit is gone; the cell then reads
    // as having an empty text.
    return control ? control->text() : QString();
}

void QVComboBoxCell::setStringValue(const QString &value)
{
    if (control)
        replaceText(control, value);
}

void QVComboBoxCell::setUsesDataSource(bool uses)
{
    dataSourceUsed = uses;
    // Count and texts cached under the other setting would otherwise still be served.
    reloadData();
}

// The pointer is not owned, so whoever sets it has to set null before the source goes. With the
// data source in use and the list open, the reload asks the new source at once, so it must be
// ready to answer.
void QVComboBoxCell::setDataSource(QVComboBoxCellDataSource *dataSource)
{
    source = dataSource;
    reloadData();
}

void QVComboBoxCell::setObjectValues(const QStringList &values)
{
    items = values;
    reloadData();
}

void QVComboBoxCell::loadItems() const
{
    if (itemCount)
        return;
    const std::optional<qint64> count =
        source ? ZARNGuardedCall(
                     "the combo box's item count", std::optional<qint64>(),
                     [&] { return source->numberOfItemsInComboBoxCell(const_cast<QVComboBoxCell *>(this)); })
               : std::nullopt;
    // A missing source, a missing answer and a negative count all become 0. The clamp also matters
    // for the next line, where a negative count turned into size_t would ask for a huge cache.
    itemCount = std::max<qint64>(count.value_or(0), 0);
    itemCache.assign(size_t(*itemCount), std::nullopt);
}

qint64 QVComboBoxCell::numberOfItems() const
{
    if (!dataSourceUsed)
        return items.size();
    loadItems();
    return *itemCount;
}

std::optional<QString> QVComboBoxCell::itemStringAtIndex(qint64 index) const
{
    // numberOfItems also loads the count and sizes itemCache, so this check has to come before the
    // cache is indexed. Without a source the loaded count is 0 and the source below is not
    // reached.
    if (index < 0 || index >= numberOfItems())
        return std::nullopt;
    if (!dataSourceUsed)
        return items.at(index);
    // Two levels of optional: the outer one is empty while the item has not been asked for, the
    // inner one is empty when the source was asked and could not give it.
    std::optional<std::optional<QString>> &item = itemCache[size_t(index)];
    if (!item) {
        try {
            const std::optional<QVariant> value =
                source->comboBoxCellObjectValueForItemAtIndex(const_cast<QVComboBoxCell *>(this), index);
            // The conditional has the type of the inner optional, so a missing value is stored as
            // "read, but nothing there". Assigning a bare nullopt would mark the item as unread,
            // and the source would be asked again at every call.
            item = value ? std::optional<QString>(value->toString()) : std::nullopt;
        } catch (const std::exception &exception) {
            QVLog(QStringLiteral("%@"), QStringLiteral("item %1 of a combo box's list cannot be read: %2")
                                            .arg(index)
                                            .arg(QString::fromLocal8Bit(exception.what())));
            // The failure is cached too, which keeps a faulty item from being asked for and logged
            // at each repaint or search until the next reload.
            item = std::optional<QString>();
        } catch (...) {
            QVLog(QStringLiteral("%@"),
                  QStringLiteral("item %1 of a combo box's list cannot be read").arg(index));
            item = std::optional<QString>();
        }
    }
    return *item;
}

qint64 QVComboBoxCell::indentationForItemAtIndex(qint64 index) const
{
    if (!dataSourceUsed || !source)
        return 0;
    return ZARNGuardedCall("the combo box's indentation", std::optional<qint64>(),
                           [&] {
                               return source->comboBoxCellIndentationForItemAtIndex(
                                   const_cast<QVComboBoxCell *>(this), index);
                           })
        .value_or(0);
}

qint64 QVComboBoxCell::deepestIndentation() const
{
    if (!dataSourceUsed || !source)
        return 0;
    // The walk below asks the source once per item, so its result is kept until reloadData drops
    // it.
    if (deepestKnown)
        return *deepestKnown;
    auto *self = const_cast<QVComboBoxCell *>(this);
    qint64 deepest = 0;
    const qint64 count = numberOfItems();
    for (qint64 index = 0; index < count; ++index) {
        const std::optional<qint64> indentation =
            ZARNGuardedCall("the combo box's indentation", std::optional<qint64>(),
                            [&] { return source->comboBoxCellIndentationForItemAtIndex(self, index); });
        // One missing answer ends the walk, so a long list does not produce a failed call for each
        // item. The depth found so far stands: answers of 0, 16 and then nothing give 16.
        if (!indentation)
            break; // a source that does not answer
        deepest = std::max(deepest, *indentation);
    }
    deepestKnown = deepest;
    return deepest;
}

qint64 QVComboBoxCell::indexOfSelectedItem() const
{
    return list->selectedRow();
}

void QVComboBoxCell::setSubstringToHighlight(const QString &substring)
{
    highlight = substring;
    list->highlightChanged();
}

void QVComboBoxCell::setViewMode(qint64 viewMode)
{
    mode = viewMode;
}

bool QVComboBoxCell::isTableStyle() const
{
    // Worked out at each call, so that in mode 0 a box moved into or out of a table changes its
    // look without being told.
    return mode == 2 || (mode == 0 && control && ZARNNSViewAdditions::superviewOfClass<QTableView>(control));
}

bool QVComboBoxCell::isListShowing() const
{
    return list->isVisible();
}

void QVComboBoxCell::setListShowing(bool showing)
{
    if (showing)
        popUp();
    else
        list->hide();
}

QListView *QVComboBoxCell::tableView() const
{
    return list->listView();
}

bool QVComboBoxCell::isDeleting() const
{
    // Two signs are needed: the key of the current event, and the field editor's flag, which also
    // covers cuts and delete commands that come without a deleting key.
    return event.isDeletingKey() || editor.isCuttingOrDeleting();
}

QString QVComboBoxCell::completedString(const QString &typed) const
{
    // Completing here would undo the deletion: "apple" cut back to "appl" would become "apple"
    // again at once.
    if (isDeleting())
        return typed;
    auto *self = const_cast<QVComboBoxCell *>(this);
    if (dataSourceUsed) {
        if (!source)
            return {};
        // An answer from the source settles the completion. Without one (not implemented, or it
        // threw) the items are searched in order below, as they are for objectValues.
        if (const std::optional<QString> completion =
                ZARNGuardedCall("the combo box's completion", std::optional<QString>(),
                                [&] { return source->comboBoxCellCompletedString(self, typed); }))
            return stringByCompletingTypedString(typed, *completion);
    }
    return stringByCompletingFromItems(typed, numberOfItems(),
                                       [this](qint64 index) { return itemStringAtIndex(index); });
}

// Nothing means that no lookup is possible; a negative index is an answer and means "not found".
// textDidChange gives up on the first and shortens its prefix on the second.
std::optional<qint64> QVComboBoxCell::lookUp(const QString &text) const
{
    if (!dataSourceUsed || !source)
        return std::nullopt;
    return ZARNGuardedCall("the combo box's lookup", std::optional<qint64>(), [&] {
        return source->comboBoxCellIndexOfItemWithStringValue(const_cast<QVComboBoxCell *>(this), text);
    });
}

// Needs a source, which callers check first. An empty completion counts as none, so the result is
// empty only when the prefix is.
QString QVComboBoxCell::completedForLookup(const QString &prefix) const
{
    const std::optional<QString> completion =
        ZARNGuardedCall("the combo box's completion", std::optional<QString>(), [&] {
            return source->comboBoxCellCompletedString(const_cast<QVComboBoxCell *>(this), prefix);
        });
    return completion && !completion->isEmpty() ? *completion : prefix;
}

void QVComboBoxCell::textDidChange()
{
    if (!popsUpAutomatically || !control)
        return;
    // An open list is offered to the delegate for closing and a closed one for opening. No answer
    // keeps an open list open and lets a closed one open.
    if (poppingUp || isListShowing()) {
        const std::optional<bool> dismiss =
            cellDelegate
                ? ZARNGuardedCall("the combo box's delegate", std::optional<bool>(),
                                  [&] { return cellDelegate->comboBoxCellShouldAutomaticallyDismiss(this); })
                : std::nullopt;
        if (dismiss.value_or(false)) {
            setListShowing(false);
            return;
        }
    } else if (cellDelegate) {
        const std::optional<bool> pop =
            ZARNGuardedCall("the combo box's delegate", std::optional<bool>(),
                            [&] { return cellDelegate->comboBoxCellShouldAutomaticallyPopUp(this); });
        // A refusal also skips the scrolling below.
        if (!pop.value_or(true))
            return;
    }
    // The list opens by itself only for a key press that adds text; a change made by the program
    // or by deleting does not open it.
    if (!stringValue().isEmpty() && !isListShowing() && numberOfItems() > 0 && event.isKeyDown() &&
        !isDeleting())
        QVpopUp();

    // Read after the possible opening, because popUp may put an item into the field and move the
    // selection.
    const int selectionStart = selectionStartOf(control);
    if (selectionStart == 0 || !dataSourceUsed || !source)
        return;
    // Only the typed part is looked up. With "ap" typed and "ple" added as selected tail, the
    // prefix starts as "ap", which the source may complete again.
    QString prefix = completedForLookup(stringValue().left(selectionStart));
    const std::optional<qint64> answer = lookUp(prefix);
    if (!answer)
        return;
    qint64 found = *answer;
    // Back off a letter at a time until something is found. Every round must shorten the prefix:
    // a data source that completes a shorter prefix to a longer text ends the search.
    while (found < 0) {
        // Even the empty text was not found, so nothing is left to shorten and the list goes to
        // its top.
        if (prefix.isEmpty()) {
            scrollItemAtIndexToTop(0);
            return;
        }
        const QString shorter = completedForLookup(prefix.chopped(1));
        // Take "chx", not found, with Cherry in row 2: "ch" is tried next, the source may complete
        // it to "Cherry", and the lookup gives 2. The longer text does no harm then, since a hit
        // ends the loop before its length matters.
        found = lookUp(shorter).value_or(-1);
        if (found < 0 && shorter.size() >= prefix.size()) {
            scrollItemAtIndexToTop(0);
            return;
        }
        prefix = shorter;
    }
    // One row is left above the match for context: a match in row 5 puts row 4 at the top, a match
    // in row 0 stays there.
    scrollItemAtIndexToTop(found > 0 ? found - 1 : 0);
}

void QVComboBoxCell::endEditing()
{
    if (isListShowing())
        setListShowing(false);
    const QString text = stringValue();
    if (text.isEmpty())
        return;
    if (dataSourceUsed) {
        if (!source)
            return;
        if (const std::optional<QString> completion =
                ZARNGuardedCall("the combo box's completion", std::optional<QString>(),
                                [&] { return source->comboBoxCellCompletedString(this, text); })) {
            // Only the letter case may change at the end of editing: "apple" becomes "Apple",
            // while "app" stays "app" although the source would complete it.
            if (completion->compare(text, Qt::CaseInsensitive) == 0)
                setStringValue(*completion);
            // Once the source has answered, its items are not searched for another spelling, even
            // if the answer did not fit.
            return;
        }
    }
    setStringValue(listSpellingOfString(text, numberOfItems(),
                                        [this](qint64 index) { return itemStringAtIndex(index); }));
}

void QVComboBoxCell::selectWithFrame(const QRect &, QWidget *)
{
    // The box fits its text to the table look itself (QVComboBox::syncFieldEditorFrame).
}

void QVComboBoxCell::QVpopUp()
{
    poppingUp = true;
    popUp();
}

void QVComboBoxCell::popUp()
{
    if (isListShowing() || !control)
        return;
    // Opening by hand as well: what the delegate and a reload do meanwhile happens before the list shows.
    poppingUp = true;
    // Called before the reload flag is read, so a delegate that sets setReloadOnNextPopUp here
    // gets the reload in this same opening.
    if (cellDelegate)
        ZARNGuardedCall("the combo box's delegate", [&] { cellDelegate->comboBoxCellWillPopUp(this); });
    if (reloadBeforePopUp) {
        reloadData();
        reloadBeforePopUp = false;
    }
    resized = false;
    // Forgets a press from an earlier opening, so that a release in the new list cannot match it.
    clickedItem = -1;
    const QString original = stringValue();
    // Only a data source is asked for a matching row. With objectValues the list opens without
    // choosing or scrolling to an item here.
    if (dataSourceUsed && source) {
        QString text = stringValue();
        const std::optional<QString> completion =
            ZARNGuardedCall("the combo box's completion", std::optional<QString>(),
                            [&] { return source->comboBoxCellCompletedString(this, text); });
        if (completion && !completion->isEmpty())
            text = *completion;
        if (const std::optional<qint64> answer = lookUp(text)) {
            qint64 index = *answer;
            // The source gets a second question when the text is not in the list: which item to
            // select in its place. If that gives none either, the list just starts at the top.
            if (index < 0)
                index = ZARNGuardedCall("the combo box's lookup", std::optional<qint64>(), [&] {
                            return source->comboBoxCellIndexOfItemToSelectForStringValue(this, text);
                        }).value_or(-1);
            if (index < 0) {
                if (numberOfItems() > 0)
                    scrollItemAtIndexToTop(0);
            } else if (cellDelegate) {
                scrollItemAtIndexToTop(index > 0 ? index - 1 : 0);
                if (control->hasFocus()) {
                    const int start = selectionStartOf(control);
                    selectItemAtIndex(index);
                    // Selects what the choice added, so that the next key replaces it. With "ap"
                    // typed the start is 2; choosing "apple" moves the cursor to 5, and the 3
                    // letters from 2 on become the selection.
                    if (selectionStartOf(control) > start)
                        control->setSelection(start, int(control->text().size()) - start);
                } else {
                    selectItemAtIndex(index);
                }
            } else {
                // Without a delegate the match itself becomes the top row, not the row before it.
                scrollItemAtIndexToTop(index);
                selectItemAtIndex(index);
            }
        }
    }
    // The text gives back the letter case the user typed.
    if (!original.isEmpty())
        setStringValue(stringKeepingTypedCase(stringValue(), original));
    poppingUp = false;

    list->placeByField();
    // Taken after placing and before widening: doTableViewMagic uses it as the smallest width. As
    // each widening starts again from this value, a list reloaded with shorter items can become
    // narrower again.
    initialListWidth = list->width();
    doTableViewMagic();
    resized = true;
    list->show();
}

bool QVComboBoxCell::shouldSelectItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= numberOfItems()) {
        // An index outside the list is logged as an error, so callers that may hold -1 for "no
        // row" test for it before asking.
        QVLog(
            QStringLiteral("%@"),
            QStringLiteral("a combo box's list of %1 items has no item %2").arg(numberOfItems()).arg(index));
        return false;
    }
    const std::optional<QString> item = itemStringAtIndex(index);
    return item && !isDisabledInComboBoxes(*item);
}

void QVComboBoxCell::selectItemWithoutKeepingCase(qint64 index)
{
    list->selectRow(int(index));
    selectedItem = index;
    // Plain setText rather than replaceText, because the cursor has to land at the end: popUp
    // compares it with the earlier position to find the added tail.
    if (control)
        control->setText(itemStringAtIndex(index).value_or(QString()));
}

void QVComboBoxCell::selectItemAtIndex(qint64 index)
{
    if (!shouldSelectItemAtIndex(index))
        return;
    // Kept for the delegate, which is given the text from before the choice as well as the text
    // after it.
    const QString original = stringValue();
    // Typing, the arrow keys and clicks in the field keep the typed letter case; Return and clicks
    // in the list take the item as it is spelt.
    const bool keepsTypedCase =
        (event.isKeyDown() && !event.isReturnKey()) ||
        (event.type == QVComboBoxCurrentEvent::Type::leftMouseDown && event.inControlWindow);
    if (keepsTypedCase) {
        const QString before = stringValue();
        selectItemWithoutKeepingCase(index);
        setStringValue(stringKeepingTypedCase(stringValue(), before));
    } else {
        selectItemWithoutKeepingCase(index);
    }
    // The delegate comes last, so its proposal replaces the item's text whichever letter case was
    // chosen above.
    if (cellDelegate)
        if (const std::optional<QString> proposed =
                ZARNGuardedCall("the combo box's delegate", std::optional<QString>(), [&] {
                    return cellDelegate->comboBoxCellProposedStringValue(this, stringValue(), original,
                                                                         index);
                }))
            setStringValue(*proposed);
    // After Return the whole text is selected, so that further typing starts a new value.
    if (event.isReturnKey() && control && control->hasFocus())
        control->selectAll();
}

void QVComboBoxCell::scrollItemAtIndexToTop(qint64 index)
{
    if (cellDelegate) {
        const std::optional<bool> scrolled =
            ZARNGuardedCall("the combo box's delegate", std::optional<bool>(),
                            [&] { return cellDelegate->comboBoxCellScrollItemAtIndexToTop(this, index); });
        // Any answer, even false, means that the delegate has dealt with the scrolling; only a
        // missing answer leaves it to the list.
        if (scrolled)
            return;
    }
    list->scrollRowToTop(int(std::clamp<qint64>(index, -1, INT_MAX)));
}

void QVComboBoxCell::reloadData()
{
    deepestKnown.reset();
    // The caches are emptied before the list is told, since whatever it reads in response must
    // come from the new items.
    itemCount.reset();
    itemCache.clear();
    list->itemsChanged();
    // A closed list is measured as it opens.
    if (isListShowing())
        doTableViewMagic();
}

void QVComboBoxCell::doTableViewMagic()
{
    doingMagic = true;
    QRect frame = list->geometry();
    QListView *view = list->listView();
    // The view's left offset inside the window is counted twice, for the margin on both sides.
    qint64 width = 2 * view->x() + list->widestItemWidth();
    if (numberOfItems() > QVComboBoxListWindow::numberOfVisibleItems)
        width += view->verticalScrollBar()->sizeHint().width();
    width = std::max(width, initialListWidth);
    if (dataSourceUsed && source) {
        // Added after the minimum width was applied, so indentation widens the list even where the
        // items would fit: items needing 122 in a list placed at 150 with a deepest indentation of
        // 16 give 166.
        width += deepestIndentation();
    }
    frame.setWidth(int(width));
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The screen is the one that holds the list's top left corner; if none does, the list is
        // not moved.
        if (!screen->geometry().contains(frame.topLeft()))
            continue;
        const QRect visible = screen->availableGeometry();
        // Uses x + width because QRect::right() is one less. A list at 1800 with width 200 on a
        // screen ending at 1920 overflows by 80 and moves to 1720.
        const int overflow = (frame.x() + frame.width()) - (visible.x() + visible.width());
        if (overflow > 0)
            frame.moveLeft(frame.x() - overflow);
        break;
    }
    list->setGeometry(frame);
    doingMagic = false;
}

QRect QVComboBoxCell::titleRectForBounds(const QRect &bounds) const
{
    if (!isTableStyle())
        return bounds.adjusted(0, 0, -listButtonWidth, 0);
    const int height = control ? control->fontMetrics().height() : 0;
    // Centres one line of text, rounding down the screen: a height of 22 and a font height of 15
    // give 3.5, so the line starts 4 below the top.
    const int y = bounds.y() + int(std::ceil((bounds.height() - height) / 2.0));
    const int width = (control ? control->width() : 0) - listButtonWidth;
    return {2, y, width, std::min(height, bounds.y() + bounds.height() - y)};
}

bool QVComboBoxCell::isListButtonPoint(const QPoint &point) const
{
    // The button is whatever the title rect leaves over, so a change to titleRectForBounds also
    // moves the area that opens the list.
    return control && control->rect().contains(point) && !titleRectForBounds(control->rect()).contains(point);
}

qint64 QVComboBoxCell::nextSelectableRow(qint64 from, int step) const
{
    const qint64 count = numberOfItems();
    if (count == 0)
        return -1;
    auto firstFrom = [&](qint64 start, int direction) -> qint64 {
        for (qint64 row = start; row >= 0 && row < count; row += direction)
            if (shouldSelectItemAtIndex(row))
                return row;
        return -1;
    };
    if (step == 0)
        return from;
    const int direction = step > 0 ? 1 : -1;
    // Without a current row the search starts at the end it comes from: the first row going down,
    // the last going up. Otherwise the step is cut off at the list's ends.
    const qint64 start =
        from < 0 ? (direction > 0 ? 0 : count - 1) : std::clamp<qint64>(from + step, 0, count - 1);
    qint64 row = firstFrom(start, direction);
    // Only page steps look back. In 10 rows with the last disabled, a step of 4 from row 6 starts
    // at 9, finds nothing further down and settles on 8; a single step from 8 stays at 8.
    if (row < 0 && std::abs(step) > 1)
        row = firstFrom(start, -direction);
    // No row to move to gives back the row it came from, which listKeyPressed takes as no
    // movement.
    return row < 0 ? from : row;
}

void QVComboBoxCell::listKeyPressed(int key)
{
    const qint64 count = numberOfItems();
    const qint64 current = list->selectedRow();
    // One less than the visible rows, so that a page step keeps one row of the former page in
    // view.
    const int page = QVComboBoxListWindow::numberOfVisibleItems - 1;
    qint64 row = -1;
    switch (key) {
    case Qt::Key_Escape:
        setListShowing(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The choice must run under a Return event: selectItemAtIndex then takes the item as it is
        // spelt and selects the whole text.
        const QVComboBoxCurrentEventScope returnKey(
            event, {QVComboBoxCurrentEvent::Type::keyDown, key, QStringLiteral("\r"), false});
        if (current >= 0)
            selectItemAtIndex(current);
        setListShowing(false);
        return;
    }
    case Qt::Key_Down:
        row = nextSelectableRow(current, 1);
        break;
    case Qt::Key_Up:
        row = nextSelectableRow(current, -1);
        break;
    case Qt::Key_PageDown:
        row = nextSelectableRow(current, page);
        break;
    case Qt::Key_PageUp:
        row = nextSelectableRow(current, -page);
        break;
    case Qt::Key_Home:
        // Home and End use the search from "no row", which skips disabled items at the list's
        // ends.
        row = nextSelectableRow(-1, 1);
        break;
    case Qt::Key_End:
        row = count > 0 ? nextSelectableRow(-1, -1) : -1;
        break;
    default:
        return;
    }
    // Choosing the same row again would rewrite the field's text and ask the delegate once more.
    if (row < 0 || row == current)
        return;
    // Moving in the list is a key-down that is not Return: the typed letter case stays.
    const QVComboBoxCurrentEventScope moving(event,
                                             {QVComboBoxCurrentEvent::Type::keyDown, key, QString(), false});
    selectItemAtIndex(row);
    list->listView()->scrollTo(list->listModel()->index(int(row), 0));
}

void QVComboBoxCell::listRowPressed(qint64 row)
{
    const QVComboBoxCurrentEventScope click(
        event, {QVComboBoxCurrentEvent::Type::leftMouseDown, 0, QString(), false});
    // The negative row is tested first, as a press beside the rows would otherwise be logged as a
    // bad index.
    if (row < 0 || !shouldSelectItemAtIndex(row))
        return;
    clickedItem = row;
    // The field already shows the item on the press; the release only confirms it.
    selectItemAtIndex(row);
}

void QVComboBoxCell::listRowReleased(qint64 row)
{
    // The release must be on the pressed row: pressing row 2 and letting go on row 3 neither
    // activates nor closes the list, though the text of row 2 stays in the field. The item is
    // checked again because a reload may have come in between.
    if (row < 0 || row != clickedItem || !shouldSelectItemAtIndex(row))
        return;
    // Receivers run while the list is still open and the field already holds the chosen text.
    Q_EMIT activated(row);
    setListShowing(false);
    selectAllOfField();
}

void QVComboBoxCell::selectAllOfField()
{
    // Without the focus the text is left unselected, since the user is not about to type here.
    if (control && control->hasFocus())
        control->selectAll();
}

void QVComboBoxCell::listClosed()
{
    menuVisible = false;
}

void QVComboBoxCell::listRowsShown()
{
    // Set from the list window's own report, whereas isListShowing asks the window whether it is
    // visible.
    menuVisible = true;
}
