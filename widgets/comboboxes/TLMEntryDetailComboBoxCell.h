// The completing combo box cell of the to/from and description boxes: the kit's cell with the
// offer to give every spelling of the text in hand the same letter case. While the user edits,
// the cell asks its editing delegate whether the string differs only in case from strings in use;
// when it does, one button offers the replace: as a strip at the top of the open list, otherwise
// in a small floating window under the box. The two are never shown together; no floating window
// is built before editing starts or while the list is opening. A click hands `replacementString`
// to the delegate, which does the replace: the cell changes no stored data.
//
// `replacementString` follows what the user last typed or chose: the field's text on every change,
// a row pressed with the mouse (also when the list closes after that click), a value set, an item
// selected. A row reached with the arrow keys does not change it.
#pragma once

#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCellEditingDelegate.h"
#include "widgets/comboboxes/TLMEntryDetailReplaceWindow.h"

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QToolButton>

#include <optional>

class TLMEntryDetailComboBoxCell : public QVComboBoxCell
{
    Q_OBJECT
public:
    explicit TLMEntryDetailComboBoxCell(QLineEdit *controlView);
    ~TLMEntryDetailComboBoxCell() override;

    std::optional<QString> replacementString() const { return replacement; }
    void setReplacementString(const std::optional<QString> &string) { replacement = string; }
    qint64 savedTableViewWindowWidth() const { return savedWidth; }
    TLMEntryDetailComboBoxCellEditingDelegate *editingDelegate() const { return delegate; }
    void setEditingDelegate(TLMEntryDetailComboBoxCellEditingDelegate *editingDelegate)
    {
        delegate = editingDelegate;
    }
    QWidget *editingView() const { return editing; }
    QRect editingFrame() const { return frame; }
    QWidget *replaceView() const { return strip; }
    QToolButton *replaceButton() const { return button; }
    TLMEntryDetailReplaceWindow *replaceWindow() const { return floating; }

    // The base's sizing of the list, never narrower than before (a widened strip stays whole).
    void doTableViewMagic() override;
    void reloadData() override;
    void textDidChange() override;
    void selectWithFrame(const QRect &editingFrame, QWidget *view) override;
    void endEditing() override;
    void setStringValue(const QString &value) override;
    void selectItemAtIndex(qint64 index) override;

    // The delegate's decision; no without an answer.
    bool shouldPresentReplaceOptionForString(const QString &string);
    // Whether an item equals the string ignoring letter case without being the string itself.
    bool hasCaseVariantsOfString(const QString &string) const;

    void addReplaceUI();
    void removeReplaceUI();
    void addReplaceViewToWindowOfTableView();
    void removeReplaceView();
    void addReplaceWindow();
    void removeReplaceWindow();
    void setReplaceMessage(const QString &message);
    void setReplaceButtonToolTip(const QString &toolTip);
    // The button's action.
    void replaceButtonClicked();

    // The list's hiding and first showing, a mouse press on a row, and the list's keys.
    void listClosed() override;
    void listRowsShown() override;
    void listRowPressed(qint64 row) override;
    void listKeyPressed(int key) override;

private:
    QToolButton *makeButton(QWidget *parent, int pointSize);
    void takeTitleAndToolTipFromDelegate(const QString &string);
    void keepListWindowOnScreen();

    std::optional<QString> replacement;
    qint64 savedWidth = 0;
    TLMEntryDetailComboBoxCellEditingDelegate *delegate = nullptr;
    QPointer<QWidget> editing;
    QRect frame;
    QPointer<QWidget> strip;
    QPointer<QToolButton> button;
    QPointer<QFrame> separator;
    QPointer<TLMEntryDetailReplaceWindow> floating;
    // The arrow keys choose rows without changing the replacement string.
    bool choosingWithKeys = false;
};
