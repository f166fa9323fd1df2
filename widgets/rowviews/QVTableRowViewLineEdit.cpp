/*
 * Lets a line edit show a formatted text in place of its own without its contents being touched.
 * The replacement is kept beside the edit in otherText, so the edit's text, cursor and undo
 * history stay as they are while it is drawn. Once showsOtherText is true, the control calls paint
 * instead of the edit's own painting.
 */
#include "widgets/rowviews/QVTableRowViewLineEdit.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/tables/ZARNTableView.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

QVTableRowViewCellText ownText(const QLineEdit *edit)
{
    return {edit->text(), {}};
}

} // namespace

QVTableRowViewCellText QVTableRowViewLineEdit::shownText(const QLineEdit *edit) const
{
    return otherText ? *otherText : ownText(edit);
}

void QVTableRowViewLineEdit::setShownText(const QLineEdit *edit, const QVTableRowViewCellText &text)
{
    // Putting back the kept plain text lands here: it equals the edit's own, so the replacement is
    // dropped and the edit paints itself again.
    if (text == ownText(edit))
        otherText.reset();
    else
        otherText = text;
}

void QVTableRowViewLineEdit::paint(QLineEdit *edit, const QStyleOptionFrame &panel) const
{
    QPainter painter(edit);
    edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, edit);
    if (!otherText)
        return;
    // Where the line edit puts its own text: its contents less the text margins and its own
    // two-pixel margin on each side.
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 0, -2, 0);
    QVTableRowViewCell::drawText(painter, contents, *otherText, edit->font(),
                                 edit->palette().color(QPalette::Text));
}

void QVTableRowViewLineEdit::showRowThrough(QLineEdit *edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
}

ZARNTableView *QVTableRowViewLineEdit::enclosingTable(const QWidget *edit)
{
    return ZARNNSViewAdditions::superviewOfClass<ZARNTableView>(edit);
}
