// What an amount field does as it takes the focus, one helper for all the amount fields of a window
// (Qt has no shared field editor). With the preference "automaticallyEnterDecimalSeparator" on, the
// formatter is told that editing begins, the text becomes the formatter's editing text for its
// amount and is selected whole on the next turn of the event loop, so that the first keystroke
// replaces the amount. Text beginning with "=" is arithmetic and is left as typed. With the
// preference off the fields behave as plain fields.
#pragma once

#include <QHash>
#include <QObject>

class QLineEdit;
class QVTextFieldFormatter;

class TLMAmountFieldEditor : public QObject
{
    Q_OBJECT
public:
    explicit TLMAmountFieldEditor(QObject *parent = nullptr);

    // The field edits amounts through `formatter` (not owned; it must outlive the field's use).
    // Giving a field again replaces its formatter.
    void setFormatterForField(QLineEdit *field, QVTextFieldFormatter *formatter);
    QVTextFieldFormatter *formatterForField(const QLineEdit *field) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldDidTakeFocus(QLineEdit *field);
    QHash<const QObject *, QVTextFieldFormatter *> formatters;
};
