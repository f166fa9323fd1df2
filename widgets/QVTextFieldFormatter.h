// What the kit's text fields ask of a formatter: the text of a value for showing and for editing,
// the number a text reads as, and a word when editing begins (a formatter that types separators by
// itself takes the separator already in the text as the user's).
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QVTextFieldFormatter
{
public:
    virtual ~QVTextFieldFormatter() = default;
    virtual QString stringForObjectValue(const QVariant &value) const = 0;
    virtual QString editingStringForObjectValue(const QVariant &value) const = 0;
    // Nothing when the text reads as no number.
    virtual std::optional<double> numberFromString(const QString &text) const = 0;
    virtual void beginEditing() {}
};
