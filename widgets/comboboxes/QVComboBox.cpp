/*
 * Runs an editing session on top of QLineEdit and leaves the list, the completions and the layout
 * rectangles to a cell object. Gaining focus swaps in the editing formatter and saves the value
 * for Escape; losing it ends the session and puts the earlier formatter back, except when focus
 * only goes to the list or another window. Key and mouse handlers record the current event while
 * they run, because textEdited, called from inside them, needs it to tell typing from other
 * changes. Frame and text margins are derived from the cell's title rectangle and must be synced
 * when the size changes.
 */
#include "widgets/comboboxes/QVComboBox.h"

#include "widgets/comboboxes/QVComboBoxListWindow.h"
#include "widgets/comboboxes/QVNSComboBoxAdditions.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/ZARNWindow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <optional>
#include <tuple>

namespace {

// The second test wants Ctrl alone: Ctrl+Shift+K doesn't pass it.
bool isDeleteToEndOfLine(const QKeyEvent *event)
{
    return event->matches(QKeySequence::DeleteEndOfLine) ||
           (event->key() == Qt::Key_K && event->modifiers() == Qt::ControlModifier);
}

// Keys and commands of the field that cut or delete text.
bool isDeletingCommand(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
           event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Backspace) ||
           event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
           isDeleteToEndOfLine(event) || event->matches(QKeySequence::DeleteCompleteLine) ||
           event->matches(QKeySequence::Cut);
}

} // namespace

QVComboBox::QVComboBox(QWidget *parent)
    : QVComboBox(parent, [](QVComboBox *box) { return new QVComboBoxCell(box); })
{
}

// makeCell runs while this constructor is still initialising members, so a subclass's function
// gets a box whose subclass part doesn't exist yet and should do little more than store the
// pointer.
QVComboBox::QVComboBox(QWidget *parent, const std::function<QVComboBoxCell *(QVComboBox *)> &makeCell)
    : QLineEdit(parent), comboBoxCell(makeCell(this))
{
    // The signal comes from user edits only, not from setText, so the completion that textEdited
    // writes doesn't call it again.
    connect(this, &QLineEdit::textEdited, this, &QVComboBox::textEdited);
    connect(this, &QLineEdit::returnPressed, comboBoxCell, &QVComboBoxCell::endEditing);
    QVNSComboBoxAdditions::passClicksWhenDisabled(this);
    syncFieldEditorFrame();
}

void QVComboBox::setFormatter(QVTextFieldFormatter *formatter)
{
    // The value is read through the old formatter before the swap and written through the new one
    // after it, so the text is reformatted while the value is kept.
    const QVariant value = objectValue();
    currentFormatter = formatter;
    setObjectValue(value);
}

QVariant QVComboBox::objectValue() const
{
    if (!currentFormatter)
        return text();
    // Text the formatter can't parse gives an invalid QVariant, not the raw text.
    return currentFormatter->objectValueForString(text()).value_or(QVariant());
}

void QVComboBox::setObjectValue(const QVariant &value)
{
    setText(currentFormatter ? currentFormatter->stringForObjectValue(value) : value.toString());
}

void QVComboBox::becomeFirstResponder()
{
    // The value and text are kept as the editing formatter shows them: Escape puts back what the
    // user saw when editing began.
    QVTextFieldFormatter *before = currentFormatter;
    // Swapped only when different, since setFormatter rewrites the text. The earlier formatter
    // goes to begin() so that the end of the session can bring it back.
    if (currentFormatter != focused.editingFormatter())
        setFormatter(focused.editingFormatter());
    std::ignore = focused.begin(before, objectValue(), text());
}

void QVComboBox::textDidEndEditing(int)
{
    if (!editing)
        return;
    // Cleared before the calls below, so a nested call returns at once. The cell finishes while
    // the editing formatter is still in place; only then is the earlier one restored.
    editing = false;
    comboBoxCell->endEditing();
    QVTextFieldFormatter *restored = focused.end();
    if (currentFormatter != restored)
        setFormatter(restored);
}

void QVComboBox::restoreSavedValue()
{
    focused.restore([this](const QVariant &value) { setObjectValue(value); },
                    [this](const QString &text) { setText(text); });
}

void QVComboBox::cancelOperation()
{
    // Restoring comes first: moving the focus to the table below ends the session through
    // focusOutEvent.
    restoreSavedValue();
    const qint64 mode = comboBoxCell->viewMode();
    if (mode != 0 && mode != 2)
        return;
    if (auto *table = ZARNNSViewAdditions::superviewOfClass<QTableView>(this))
        table->setFocus(Qt::OtherFocusReason);
}

void QVComboBox::cut()
{
    // The scope must span the base call, because textEdited is emitted inside it. QLineEdit::cut
    // is not virtual, so the cut key doesn't come through here; isDeletingCommand covers it.
    const QVComboBoxCellFieldEditor::Scope cutting(comboBoxCell->fieldEditor());
    QLineEdit::cut();
}

void QVComboBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The list's closing gives the focus back; editing went on meanwhile.
    if (event->reason() == Qt::PopupFocusReason || editing)
        return;
    editing = true;
    becomeFirstResponder();
    if (auto *table = ZARNNSViewAdditions::superviewOfClass<ZARNTableView>(this))
        table->setEditedCell(this);
    tellCellEditingBegan();
}

void QVComboBox::tellCellEditingBegan()
{
    auto *table =
        comboBoxCell->isTableStyle() ? ZARNNSViewAdditions::superviewOfClass<QTableView>(this) : nullptr;
    // In a table the cell gets the frame in the table's coordinates, with the table as its view. A
    // box without table style, or with no table around it, passes its own geometry and itself.
    if (table)
        comboBoxCell->selectWithFrame(QRect(mapTo(table, QPoint(0, 0)), size()), table);
    else
        comboBoxCell->selectWithFrame(geometry(), this);
}

void QVComboBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason && comboBoxCell->isListShowing())
        return;
    // Another window turning active (a window shown beside the box, another program) leaves the
    // edit going, as a field keeps its editor while its window is in the background.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        return;
    textDidEndEditing(0);
}

void QVComboBox::keyPressEvent(QKeyEvent *event)
{
    // Lives until the handler returns, so textEdited still sees this key when QLineEdit inserts
    // the character.
    const QVComboBoxCurrentEventScope current(
        comboBoxCell->currentEvent(),
        {QVComboBoxCurrentEvent::Type::keyDown, event->key(), event->text(), false});
    // Shift is left out on purpose of this test: Shift+Down still goes to the list, while Alt+Up
    // falls through to the line edit.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Escape) {
        // With no list up, a box of a sheet leaves Escape to the sheet's Cancel; a cell editor
        // keeps it.
        if (!comboBoxCell->isListShowing() && !ZARNNSViewAdditions::superviewOfClass<QTableView>(this) &&
            ZARNWindow::escapePressesCancelButton(this)) {
            event->ignore();
            return;
        }
        // The first Escape only closes the list and keeps the text; cancelling takes another one.
        if (comboBoxCell->isListShowing())
            comboBoxCell->setListShowing(false);
        else
            cancelOperation();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier) ||
        event->key() == Qt::Key_F4) {
        comboBoxCell->popUp();
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        comboBoxCell->listKeyPressed(event->key());
        event->accept();
        return;
    }
    // An optional, so that the scope can start conditionally and still cover both del() and the
    // base handler below.
    std::optional<QVComboBoxCellFieldEditor::Scope> deleting;
    if (isDeletingCommand(event))
        deleting.emplace(comboBoxCell->fieldEditor());
    if (isDeleteToEndOfLine(event) && !isReadOnly()) {
        // Not every platform's key bindings give the field Ctrl+K.
        setSelection(cursorPosition(), int(text().size()) - cursorPosition());
        del();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QVComboBox::mousePressEvent(QMouseEvent *event)
{
    const QVComboBoxCurrentEventScope current(
        comboBoxCell->currentEvent(), {QVComboBoxCurrentEvent::Type::leftMouseDown, 0, QString(), true});
    if (event->button() == Qt::LeftButton && comboBoxCell->isListButtonPoint(event->position().toPoint())) {
        if (comboBoxCell->isListShowing()) {
            comboBoxCell->setListShowing(false);
        } else {
            // Focus comes before the list, so that focusInEvent can begin the session and save the
            // value before a choice changes it.
            setFocus(Qt::MouseFocusReason);
            comboBoxCell->popUp();
        }
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void QVComboBox::textEdited(const QString &text)
{
    const QVComboBoxCurrentEvent &current = comboBoxCell->currentEvent();
    // Only typing at the end completes; deleting never does.
    const bool typedAtEnd = current.isKeyDown() && !current.characters.isEmpty() &&
                            current.characters.front().isPrint() && cursorPosition() == text.size();
    if (typedAtEnd && !comboBoxCell->isDeleting()) {
        const QString completed = comboBoxCell->completedString(text);
        // The comparison is case-sensitive: "Ber" accepts "Berlin" and selects the 3 added
        // characters, so the next key replaces them, while "ber" is left alone.
        if (completed.size() > text.size() && completed.startsWith(text)) {
            setText(completed);
            setSelection(int(text.size()), int(completed.size() - text.size()));
        }
    }
    // Runs after the completion is in the field, and for deletions too.
    comboBoxCell->textDidChange();
}

void QVComboBox::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    drawListButtonArrow();
}

void QVComboBox::drawListButtonArrow()
{
    if (comboBoxCell->isTableStyle())
        return;
    const QRect title = comboBoxCell->titleRectForBounds(rect());
    QStyleOption arrow;
    arrow.initFrom(this);
    // right() is the last pixel inside the title. With a width of 120 and right() at 99, the
    // button area starts at 100 and is 20 wide; the inset of 4 leaves 12 for the arrow.
    arrow.rect = QRect(title.right() + 1, 0, width() - title.right() - 1, height()).adjusted(4, 4, -4, -4);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void QVComboBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    syncFieldEditorFrame();
}

void QVComboBox::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    syncFieldEditorFrame();
}

void QVComboBox::syncFieldEditorFrame()
{
    const bool tableStyle = comboBoxCell->isTableStyle();
    // The frame should be on exactly when the cell isn't table style, so equal values mean it has
    // to change; otherwise setFrame is skipped.
    if (hasFrame() == tableStyle)
        setFrame(!tableStyle);
    const QRect title = comboBoxCell->titleRectForBounds(rect());
    // Margins keep the text inside the title rectangle: for a title from x 3 to 99 in a width of
    // 120, the right margin is 20, and table style adds 3 on the left. The maximum stops a title
    // wider than the box from giving a negative margin.
    if (tableStyle)
        setTextMargins(title.left(), 0, std::max(0, width() - title.right() - 1), 0);
    else
        setTextMargins(0, 0, std::max(0, width() - title.right() - 1), 0);
}
