/*
 * Draws the two icons, puts them into a line edit as actions at its ends, and handles two keys
 * itself. A key passes through twice: event claims it at the ShortcutOverride stage, then
 * keyPressEvent acts on it, so the key tests in both must agree. Cancelling only emits
 * cancelButtonClicked; the text stays until the receiver changes it. The cancel button's
 * visibility follows the text, whoever sets it.
 */
#include "filters/TLMQuickFilterField.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// At a pixel ratio of 2 the 32 by 32 pixels form a 16 by 16 drawing area, which is the range of
// the coordinates used below. The fill is needed because a new pixmap's contents are undefined.
QPixmap blankIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A lens and its handle, with a small arrow saying that it opens a menu.
QIcon magnifyingGlassIcon()
{
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 80, 80), 1.6));
    painter.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    painter.setPen(QPen(QColor(80, 80, 80), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The ring's lower right edge lies at about 6.5 + 4 × 0.71 = 9.3 on both axes, so the handle
    // starts just outside it.
    painter.drawLine(QPointF(9.5, 9.5), QPointF(12.5, 12.5));
    QPainterPath arrow;
    arrow.moveTo(11.5, 4);
    arrow.lineTo(15.5, 4);
    arrow.lineTo(13.5, 6.5);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(80, 80, 80));
    return QIcon(pixmap);
}

// A grey disc with a white cross.
QIcon cancelIcon()
{
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 150, 150));
    painter.drawEllipse(QPointF(8, 8), 6, 6);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.6, 5.6), QPointF(10.4, 10.4));
    painter.drawLine(QPointF(10.4, 5.6), QPointF(5.6, 10.4));
    return QIcon(pixmap);
}

} // namespace

TLMQuickFilterField::TLMQuickFilterField(QWidget *parent) : QLineEdit(parent)
{
    // The field's own cancel button, not the line edit's clear button: clearing goes through the
    // window, which puts back the selection from before the search.
    setClearButtonEnabled(false);
    searchAction = addAction(magnifyingGlassIcon(), QLineEdit::LeadingPosition);
    searchAction->setObjectName(QStringLiteral("searchButton"));
    searchAction->setText(tr("Search Options"));
    searchAction->setToolTip(tr("Search Options"));
    connect(searchAction, &QAction::triggered, this, &TLMQuickFilterField::popUpSearchMenu);
    cancelAction = addAction(cancelIcon(), QLineEdit::TrailingPosition);
    cancelAction->setObjectName(QStringLiteral("cancelButton"));
    cancelAction->setText(tr("Cancel Search"));
    cancelAction->setToolTip(tr("Cancel Search"));
    // An empty new field sends no textChanged, so the starting state is set by hand.
    cancelAction->setVisible(false);
    connect(cancelAction, &QAction::triggered, this, &TLMQuickFilterField::cancelButtonClicked);
    // textChanged also fires for setText, unlike textEdited, so the button keeps up with changes
    // made by the program.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString &text) { cancelAction->setVisible(!text.isEmpty()); });
}

void TLMQuickFilterField::setSearchMenuTemplate(QMenu *menuTemplate)
{
    // The QPointer turns null when the menu is destroyed elsewhere, and popUpSearchMenu then does
    // nothing.
    menu = menuTemplate;
}

void TLMQuickFilterField::popUpSearchMenu()
{
    if (!menu || !isEnabled())
        return;
    setFocus(Qt::PopupFocusReason);
    // The menu's top left corner goes to the field's bottom left one. popup returns at once,
    // without waiting for a choice.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void TLMQuickFilterField::resetSearchButtons()
{
    searchAction->setEnabled(true);
    cancelAction->setVisible(!text().isEmpty());
}

bool TLMQuickFilterField::isDeleteToLineStart(const QKeyEvent *event)
{
    // The keypad flag is ignored, but other extra modifiers are not: Ctrl+Shift+Backspace does not
    // match.
    return event->key() == Qt::Key_Backspace &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool TLMQuickFilterField::event(QEvent *event)
{
    // The field takes Ctrl+Backspace and the down arrow before any shortcut of the window does.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isDeleteToLineStart(key) || (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier)) {
            // Accepting the override deletes nothing and opens no menu; it makes Qt deliver the
            // key to keyPressEvent as an ordinary press.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TLMQuickFilterField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        popUpSearchMenu();
        event->accept();
        return;
    }
    if (isDeleteToLineStart(event)) {
        const int end = cursorPosition();
        if (end > 0) {
            // A negative length selects backwards from the cursor. With the cursor at 5 in "hello
            // world", this selects "hello" and leaves " world". Deleting through del() counts as a
            // user edit, so textEdited is sent and undo works.
            setSelection(end, -end);
            del();
        }
        // The key is also consumed at position 0, so the base class never treats it as deleting a
        // word.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
