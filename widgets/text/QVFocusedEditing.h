// What a text control keeps from the moment it takes the focus until editing ends: the formatter it
// had (an editing formatter stands in while it has the focus) and the value and text it showed, so
// that Escape can put them back. The text field and the completing combo box share it.
#pragma once

#include "widgets/text/QVTextFieldFormatter.h"

#include <QString>
#include <QVariant>

class QVFocusedEditing
{
public:
    QVTextFieldFormatter *editingFormatter() const { return whileFocused; }
    void setEditingFormatter(QVTextFieldFormatter *formatter) { whileFocused = formatter; }
    QVTextFieldFormatter *savedFormatter() const { return beforeFocus; }
    void setSavedFormatter(QVTextFieldFormatter *formatter) { beforeFocus = formatter; }
    QVariant savedObjectValue() const { return objectValueAtFocus; }
    void setSavedObjectValue(const QVariant &value) { objectValueAtFocus = value; }
    QString savedStringValue() const { return stringValueAtFocus; }
    void setSavedStringValue(const QString &text) { stringValueAtFocus = text; }

    // The focus arrived: keeps `current`, the value and the text, and answers the formatter to use
    // while the control has the focus (the editing formatter, which may be none).
    QVTextFieldFormatter *begin(QVTextFieldFormatter *current, const QVariant &objectValue,
                                const QString &text);
    // Editing ended: answers the formatter to put back and forgets it. The saved value stays until
    // the next focus.
    QVTextFieldFormatter *end();

    // What Escape shows, applied through the two setters: the saved value when there is one, then
    // the saved text when there is one (the text last, as it was shown).
    template <typename SetValue, typename SetText> void restore(SetValue setValue, SetText setText) const
    {
        if (objectValueAtFocus.isValid())
            setValue(objectValueAtFocus);
        if (!stringValueAtFocus.isNull())
            setText(stringValueAtFocus);
    }

private:
    QVTextFieldFormatter *whileFocused = nullptr;
    QVTextFieldFormatter *beforeFocus = nullptr;
    QVariant objectValueAtFocus;
    QString stringValueAtFocus;
};
