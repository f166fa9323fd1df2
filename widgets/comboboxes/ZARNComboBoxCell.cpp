/*
 * Watches an editable combo box's line edit, extends what the user types to a full item, and
 * settles the letter case when editing finishes. In both steps a proposal from the data source
 * outranks the list of values. The length of the previously typed text tells an addition from a
 * deletion, so code that sets the text also has to keep that record right.
 */
#include "widgets/comboboxes/ZARNComboBoxCell.h"

#include "foundation/text/QVComboBoxCellAdditions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>

using QVComboBoxCellAdditions::stringByCompletingTypedString;

namespace {

// The returned function refers to the list without copying it, so the list must outlive its use.
QVComboBoxCellAdditions::QVComboBoxItemAtIndex itemsOf(const QList<QString> &values)
{
    return [&values](qint64 index) { return std::optional<QString>(values.at(index)); };
}

} // namespace

ZARNComboBoxCell::ZARNComboBoxCell(QComboBox *comboBox) : QObject(comboBox), combo(comboBox)
{
    // The line edit exists only while the combo box is editable, so this comes first: the
    // completer and the signals below both belong to that line edit.
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    QLineEdit *editor = combo->lineEdit();
    previousText = editor->text();
    connect(editor, &QLineEdit::textEdited, this, &ZARNComboBoxCell::textEdited);
    connect(editor, &QLineEdit::editingFinished, this, &ZARNComboBoxCell::endEditing);
    combo->installEventFilter(this);
}

// `answered` separates an empty list from no answer: it turns false when the source gives no count
// or leaves a row unanswered, and rows already gathered are then dropped.
QList<QString> ZARNComboBoxCell::listValues(bool &answered)
{
    QList<QString> values;
    answered = true;
    if (!source) {
        for (int index = 0; index < combo->count(); ++index)
            values.append(combo->itemText(index));
        return values;
    }
    const std::optional<qint64> count = source->numberOfItemsInComboBoxCell(this);
    if (!count) {
        answered = false;
        return values;
    }
    for (qint64 index = 0; index < *count; ++index) {
        const std::optional<QVariant> value = source->comboBoxCellObjectValueForItemAtIndex(this, index);
        if (!value) {
            answered = false;
            return {};
        }
        values.append(value->toString());
    }
    return values;
}

QString ZARNComboBoxCell::completedString(const QString &typed)
{
    bool answered = false;
    const QList<QString> values = listValues(answered);
    if (!answered)
        return QString();
    // A null string from the source means no completion, while no answer at all falls through to
    // the search of the items.
    if (source)
        if (const std::optional<QString> proposed = source->comboBoxCellCompletedString(this, typed))
            return proposed->isNull() ? QString() : stringByCompletingTypedString(typed, *proposed);
    return QVComboBoxCellAdditions::stringByCompletingFromItems(typed, values.size(), itemsOf(values));
}

void ZARNComboBoxCell::endEditing()
{
    if (!combo)
        return;
    const QString text = combo->lineEdit()->text();
    if (text.isEmpty())
        return;
    if (source)
        if (const std::optional<QString> proposed = source->comboBoxCellCompletedString(this, text)) {
            // A proposal that goes beyond the text is not applied here: for "acme", "Acme"
            // replaces it but "Acme Bank" leaves it alone.
            if (proposed->compare(text, Qt::CaseInsensitive) == 0)
                combo->lineEdit()->setText(*proposed);
            return;
        }
    bool answered = false;
    const QList<QString> values = listValues(answered);
    if (const QString spelling =
            QVComboBoxCellAdditions::listSpellingOfString(text, values.size(), itemsOf(values));
        spelling != text)
        combo->lineEdit()->setText(spelling);
    previousText = combo->lineEdit()->text();
}

void ZARNComboBoxCell::setStringValue(const QString &value)
{
    combo->lineEdit()->setText(value);
    previousText = value;
    scrollToItemWithStringValue(value);
}

void ZARNComboBoxCell::scrollToItemWithStringValue(const QString &value)
{
    if (!source)
        return;
    const std::optional<qint64> index = source->comboBoxCellIndexOfItemWithStringValue(this, value);
    if (index && *index >= 0 && *index < combo->count())
        combo->view()->scrollTo(combo->model()->index(int(*index), combo->modelColumn()),
                                QAbstractItemView::PositionAtTop);
}

void ZARNComboBoxCell::textEdited(const QString &text)
{
    QLineEdit *editor = combo->lineEdit();
    // Completes only typing that adds to the end: deleting leaves the text as it is.
    const bool added = text.size() > previousText.size() && editor->cursorPosition() == text.size();
    // Typed text is remembered, not its completion. With "Ac" completed to "Acme", typing "m" over
    // the selection gives "Acm", longer than "Ac", so it completes again; Backspace gives "Ac",
    // which is not longer, so it does not.
    previousText = text;
    if (!added || text.isEmpty())
        return;
    const QString completed = completedString(text);
    if (completed.isNull() || completed == text)
        return;
    // setText() does not emit textEdited, so this method is not entered again. For "Ac" and "Acme"
    // the selection starts at 2 and covers 2 letters, "me".
    editor->setText(completed);
    editor->setSelection(text.size(), completed.size() - text.size());
    previousText = text;
}

bool ZARNComboBoxCell::eventFilter(QObject *watched, QEvent *event)
{
    // The list scrolls to the current item as it opens; the data source's item goes to the top
    // once it is open.
    if (watched == combo && event->type() == QEvent::MouseButtonPress && source)
        QMetaObject::invokeMethod(
            this, [this] { scrollToItemWithStringValue(combo->lineEdit()->text()); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
