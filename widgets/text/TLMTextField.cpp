#include "widgets/text/TLMTextField.h"

TLMTextField::~TLMTextField() = default;

void TLMTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!hasFocus())
        return;
    if (auto *listener = dynamic_cast<TLMTextFieldDelegate *>(fieldDelegate.data()))
        listener->controlDidBecomeFirstResponder(this);
}
