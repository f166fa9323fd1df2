// A disabled combo box does not swallow clicks: they go to the control behind it (or its parent),
// found with ZARNNSViewAdditions::nextViewAtPoint. Done through an event filter on the box, which
// still sees the mouse events Qt keeps from disabled widgets.
#pragma once

class QWidget;

namespace QVNSComboBoxAdditions {

void passClicksWhenDisabled(QWidget *comboBox);

} // namespace QVNSComboBoxAdditions
