// What the row controls built on a line edit (QVTableRowViewTextField, QVTableRowViewComboBox)
// share: the text they show in place of their own while decorated, and its painting.
#pragma once

#include "widgets/rowviews/QVTableRowViewCell.h"

#include <optional>

class QLineEdit;
class QStyleOptionFrame;
class QWidget;

class QVTableRowViewLineEdit
{
public:
    // The edit's own text, unless another is being shown.
    QVTableRowViewCellText shownText(const QLineEdit *edit) const;
    // Shows `text` in place of the edit's own; its own text again when they are the same.
    void setShownText(const QLineEdit *edit, const QVTableRowViewCellText &text);
    bool showsOtherText() const { return otherText.has_value(); }
    // Paints the edit's panel (`panel`, from its initStyleOption) and the other text where the
    // edit draws its own.
    void paint(QLineEdit *edit, const QStyleOptionFrame &panel) const;
    // The row's background and selection show through the edit, which paints no base of its own.
    static void showRowThrough(QLineEdit *edit);
    // The kit table the edit lies in, which decides where editing goes when it ends.
    static class ZARNTableView *enclosingTable(const QWidget *edit);

private:
    std::optional<QVTableRowViewCellText> otherText;
};
