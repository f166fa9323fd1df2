#include "widgets/text/TLMAmountFieldEditor.h"

#include "model/formatters/TLMAmountFormatter.h"
#include "widgets/text/QVTextFieldFormatter.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

TLMAmountFieldEditor::TLMAmountFieldEditor(QObject *parent) : QObject(parent) {}

void TLMAmountFieldEditor::setFormatterForField(QLineEdit *field, QVTextFieldFormatter *formatter)
{
    if (!formatters.contains(field)) {
        field->installEventFilter(this);
        connect(field, &QObject::destroyed, this, [this](QObject *gone) { formatters.remove(gone); });
    }
    formatters.insert(field, formatter);
}

QVTextFieldFormatter *TLMAmountFieldEditor::formatterForField(const QLineEdit *field) const
{
    return formatters.value(field);
}

bool TLMAmountFieldEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && formatters.contains(field))
            fieldDidTakeFocus(field);
    return false;
}

void TLMAmountFieldEditor::fieldDidTakeFocus(QLineEdit *field)
{
    if (!TLMAmountFormatter::automaticallyEnterDecimalSeparator())
        return;
    QVTextFieldFormatter *formatter = formatters.value(field);
    if (!formatter)
        return;
    formatter->beginEditing();
    if (field->text().startsWith(QLatin1Char('=')))
        return;
    // Text that is no amount stays as typed, for the user to mend; only an empty field is cleared.
    const std::optional<double> amount = formatter->numberFromString(field->text());
    if (amount || field->text().trimmed().isEmpty())
        field->setText(formatter->editingStringForObjectValue(amount ? QVariant(*amount) : QVariant()));
    // On the next turn, after the click or key that brought the focus has placed the caret.
    QTimer::singleShot(0, field, [guarded = QPointer<QLineEdit>(field)] {
        if (guarded)
            guarded->selectAll();
    });
}
