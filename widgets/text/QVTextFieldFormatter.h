// What the kit's text fields and combo boxes ask of a formatter: the text of a value for showing
// and for editing, the number or value a text reads as, and a word when editing begins (a formatter
// that types separators by itself takes the separator already in the text as the user's).
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QVTextFieldFormatter
{
public:
    virtual ~QVTextFieldFormatter() = default;
    virtual QString stringForObjectValue(const QVariant &value) const = 0;
    // The text shown while editing; the shown text unless the formatter says otherwise.
    virtual QString editingStringForObjectValue(const QVariant &value) const
    {
        return stringForObjectValue(value);
    }
    // Nothing when the text reads as no number.
    virtual std::optional<double> numberFromString(const QString &) const { return std::nullopt; }
    // The value a text reads as; nothing when it reads as none. The number, unless the formatter
    // reads other values.
    virtual std::optional<QVariant> objectValueForString(const QString &text) const
    {
        const std::optional<double> number = numberFromString(text);
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    virtual void beginEditing() {}
};
