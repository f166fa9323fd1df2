// What every pop-up (a non-editable QComboBox) of the program shares: items found and selected by
// tag or represented object, and whether the keyboard focus may stop on it. An item's represented
// object is its Qt::UserRole data (QComboBox's own item data); its tag is QVPopUpButtonTagRole.
#pragma once

#include <QVariant>

class QComboBox;

constexpr int QVPopUpButtonTagRole = Qt::UserRole + 1;

namespace QVNSPopUpButtonAdditions {

// The index of the item with that tag (represented object); -1 when none has it.
int itemWithTag(const QComboBox *button, qint64 tag);
int itemWithRepresentedObject(const QComboBox *button, const QVariant &object);
// Selects the item with that represented object; nothing changes when none has it.
void selectItemWithRepresentedObject(QComboBox *button, const QVariant &object);
// The selected item's represented object; invalid when nothing is selected.
QVariant selectedRepresentedObject(const QComboBox *button);
// Only an enabled pop-up that is neither hidden itself nor inside a hidden widget takes the focus
// from the keyboard.
bool canBecomeKeyView(const QComboBox *button);

} // namespace QVNSPopUpButtonAdditions
