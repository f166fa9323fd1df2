// Editing in the address manager's list: a payee name on one line, an address in a text box where
// Return starts a new line. An edit whose text its owner refuses (empty, or a payee name another
// payee has) does not end: the text box keeps the focus until the user changes the text or
// presses Escape.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class TLMCheckAddressEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether an edit of the row at `index` may end with `text`.
    std::function<bool(const QModelIndex &index, const QString &text)> textShouldEndEditing;
    // Whether the row at `index` is an address, edited on several lines.
    std::function<bool(const QModelIndex &index)> editsSeveralLines;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // The editor open now, or null. An editor whose row went away with a reload of the list is
    // closed, though it lives on until it is deleted.
    QWidget *openEditor() const { return edited.isValid() ? editor.data() : nullptr; }
    QModelIndex editedIndex() const { return edited; }
    static QString editorText(const QWidget *editor);
    // Ends the open edit, storing its text; false, the edit staying open, when the text is refused.
    bool endEditing();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool mayEnd(const QWidget *editor) const;

    mutable QPointer<QWidget> editor;
    mutable QPersistentModelIndex edited;
};
