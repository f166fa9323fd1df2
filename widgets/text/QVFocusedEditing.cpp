/*
 * Both ends of editing only hand over formatter pointers for the caller to apply.
 */
#include "widgets/text/QVFocusedEditing.h"

QVTextFieldFormatter *QVFocusedEditing::begin(QVTextFieldFormatter *current, const QVariant &objectValue,
                                              const QString &text)
{
    beforeFocus = current;
    objectValueAtFocus = objectValue;
    // Restore skips a null text, so an empty field is saved as empty, not null.
    stringValueAtFocus = text.isNull() ? QStringLiteral("") : text;
    return whileFocused;
}

QVTextFieldFormatter *QVFocusedEditing::end()
{
    QVTextFieldFormatter *restored = beforeFocus;
    beforeFocus = nullptr;
    return restored;
}
