// The accounts list's outline: the kit's outline with
// - the cells of smart folders and folders starting where the top-level cells start, their rows
//   indented by nothing (only top-level rows show disclosure indicators);
// - a choice of whether a click may leave no row selected;
// - the keyboard focus taken by a click only on a row that is chosen already, so that choosing a
//   row leaves the keyboard where it was;
// - the keyboard modifiers of the key being handled, which the Delete key's rule reads;
// - a double click reported with its point in the list's coordinates.
#pragma once

#include "widgets/ZARNOutlineView.h"

#include <QPointer>

class TLMAccountsOutlineView : public ZARNOutlineView
{
    Q_OBJECT
public:
    explicit TLMAccountsOutlineView(QWidget *parent = nullptr);

    bool allowsEmptySelection() const { return emptySelectionAllowed; }
    void setAllowsEmptySelection(bool allows) { emptySelectionAllowed = allows; }
    // Selects the row of the item alone, never extending the selection; an invalid item clears it.
    void selectItem(const QModelIndex &item);
    // None outside the handling of a key.
    Qt::KeyboardModifiers currentKeyModifiers() const { return keyModifiers; }

Q_SIGNALS:
    // A double click, at its point in the list's coordinates (the scrolled content's).
    void doubleAction(const QPoint &point);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    bool emptySelectionAllowed = false;
    Qt::KeyboardModifiers keyModifiers = Qt::NoModifier;
    // The widget that had the focus before a click gave it to the list; null otherwise.
    QPointer<QWidget> focusBeforeClick;
    QPointer<QWidget> lastFocusElsewhere;
};
