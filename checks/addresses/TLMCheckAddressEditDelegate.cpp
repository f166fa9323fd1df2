/*
 * Opens one of two editors for a row and lets the edit end with its text only when mayEnd accepts
 * it. createEditor remembers the editor and its row; the event filter then holds back the key or
 * focus change that would end a refused edit, endEditing applies the same test for callers in
 * code, and setModelData tests once more before storing. The remembered pair is mutable because
 * Qt's creating and destroying methods are const.
 */
#include "checks/addresses/TLMCheckAddressEditDelegate.h"

#include "foundation/diagnostics/QVSafeBeep.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

QWidget *TLMCheckAddressEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                   const QModelIndex &index) const
{
    QWidget *made = nullptr;
    // With no callback set, a row gets the one-line field.
    if (editsSeveralLines && editsSeveralLines(index)) {
        auto *box = new QPlainTextEdit(parent);
        box->setObjectName(QStringLiteral("addressEditor"));
        box->setAccessibleName(tr("Address"));
        // Tab has to leave the box, as it leaves the field, instead of being typed into the
        // address.
        box->setTabChangesFocus(true);
        box->setFrameShape(QFrame::NoFrame);
        made = box;
    } else {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("payeeEditor"));
        field->setAccessibleName(tr("To"));
        field->setFrame(false);
        made = field;
    }
    made->setFont(index.data(Qt::FontRole).value<QFont>());
    editor = made;
    edited = index;
    return made;
}

QString TLMCheckAddressEditDelegate::editorText(const QWidget *editor)
{
    // A null or other widget gives an empty text, which mayEnd refuses.
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(editor))
        return box->toPlainText();
    if (const auto *field = qobject_cast<const QLineEdit *>(editor))
        return field->text();
    return QString();
}

void TLMCheckAddressEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QPlainTextEdit *>(editor)) {
        box->setPlainText(text);
        box->selectAll();
    } else if (auto *field = qobject_cast<QLineEdit *>(editor)) {
        field->setText(text);
        field->selectAll();
    }
}

void TLMCheckAddressEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
    // A refused text that reaches here (the user moved to another row) is dropped, as a
    // cancelled edit is.
    if (mayEnd(editor))
        model->setData(index, editorText(editor), Qt::EditRole);
}

void TLMCheckAddressEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                       const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void TLMCheckAddressEditDelegate::destroyEditor(QWidget *closing, const QModelIndex &index) const
{
    // A closed editor lives on until it is deleted; it is no longer the open one.
    if (closing == editor) {
        // Cleared only for the remembered editor: when a newer one is already open, the pair
        // belongs to that one.
        editor = nullptr;
        edited = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(closing, index);
}

bool TLMCheckAddressEditDelegate::mayEnd(const QWidget *editor) const
{
    const QString text = editorText(editor);
    if (text.isEmpty())
        return false;
    // The text is judged against the remembered row; without a callback any text but an empty one
    // is accepted.
    return !textShouldEndEditing || textShouldEndEditing(edited, text);
}

bool TLMCheckAddressEditDelegate::endEditing()
{
    QWidget *ending = openEditor();
    // With nothing open there is nothing to refuse, so callers may go on.
    if (!ending)
        return true;
    if (!mayEnd(ending)) {
        QVSafeBeep();
        return false;
    }
    // The commit must come first: the view answers it by calling setModelData with this editor,
    // which closeEditor then takes away.
    Q_EMIT commitData(ending);
    Q_EMIT closeEditor(ending, QAbstractItemDelegate::NoHint);
    return true;
}

bool TLMCheckAddressEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget == openEditor()) {
        bool ends = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return ends only the one-line field; in the address box it is a line break and
            // passes on to the box.
            ends = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                   ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit *>(widget));
        }
        if (ends && !mayEnd(widget)) {
            if (event->type() == QEvent::KeyPress)
                QVSafeBeep();
            // Swallowing the event keeps the base class from committing and closing the editor.
            // Escape is not among the ending keys, so it still reaches the base class and cancels.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
