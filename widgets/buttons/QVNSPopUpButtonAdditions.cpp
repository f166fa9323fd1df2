/*
 * Searches a combo box's items by the data stored under two roles, the first match winning, and
 * decides from the widget tree whether the keyboard may stop on the box.
 */
#include "widgets/buttons/QVNSPopUpButtonAdditions.h"

#include <QComboBox>

namespace QVNSPopUpButtonAdditions {

int itemWithTag(const QComboBox *button, qint64 tag)
{
    // An item without a tag must be skipped explicitly: its invalid value would convert to 0 and
    // match a search for tag 0.
    for (int index = 0; index < button->count(); ++index)
        if (const QVariant value = button->itemData(index, QVPopUpButtonTagRole);
            value.isValid() && value.toLongLong() == tag)
            return index;
    return -1;
}

int itemWithRepresentedObject(const QComboBox *button, const QVariant &object)
{
    for (int index = 0; index < button->count(); ++index)
        if (button->itemData(index) == object)
            return index;
    return -1;
}

void selectItemWithRepresentedObject(QComboBox *button, const QVariant &object)
{
    if (const int index = itemWithRepresentedObject(button, object); index >= 0)
        button->setCurrentIndex(index);
}

QVariant selectedRepresentedObject(const QComboBox *button)
{
    return button->currentIndex() < 0 ? QVariant() : button->currentData();
}

bool canBecomeKeyView(const QComboBox *button)
{
    if (!button->isEnabled())
        return false;
    // The walk ends at the window. A hidden window above the pop-up does not count against it, but
    // a pop-up that is itself a window must not be hidden.
    for (const QWidget *widget = button; widget; widget = widget->parentWidget()) {
        if (widget->isWindow())
            return widget == button ? !widget->isHidden() : true;
        if (widget->isHidden())
            return false;
    }
    return true;
}

} // namespace QVNSPopUpButtonAdditions
