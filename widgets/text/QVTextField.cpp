#include "widgets/text/QVTextField.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

QVTextField::QVTextField(QWidget *parent) : QLineEdit(parent) {}

QVariant QVTextField::objectValue() const
{
    if (!currentFormatter)
        return text();
    const std::optional<double> number = currentFormatter->numberFromString(text());
    return number ? QVariant(*number) : QVariant();
}

void QVTextField::setObjectValue(const QVariant &value)
{
    setText(currentFormatter ? currentFormatter->stringForObjectValue(value) : value.toString());
}

void QVTextField::restoreSavedValue()
{
    focused.restore([this](const QVariant &value) { setObjectValue(value); },
                    [this](const QString &saved) { setText(saved); });
}

void QVTextField::cancelOperation()
{
    restoreSavedValue();
    if (!fieldCell.isTableStyle(this))
        return;
    if (auto *table = ZARNNSViewAdditions::superviewOfClass<QAbstractItemView>(this))
        table->setFocus(Qt::OtherFocusReason);
}

void QVTextField::updateTextPosition()
{
    // The text is centred between the margins: twice the adjustment below lifts it by the adjustment.
    const int shift = int(fieldCell.baselineAdjustment());
    const QMargins margins = textMargins();
    setTextMargins(margins.left(), shift < 0 ? -2 * shift : 0, margins.right(), shift > 0 ? 2 * shift : 0);
}

void QVTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A pop-up's closing gives the focus back while editing goes on.
    if (editing || event->reason() == Qt::PopupFocusReason)
        return;
    editing = true;
    const QVariant value = objectValue();
    currentFormatter = focused.begin(currentFormatter, value, text());
}

void QVTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        textDidEndEditing(0);
}

void QVTextField::textDidEndEditing(int)
{
    if (!editing)
        return;
    editing = false;
    const QVariant value = objectValue();
    currentFormatter = focused.end();
    if (currentFormatter && value.isValid())
        setObjectValue(value);
}

void QVTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A field of a sheet leaves Escape to the sheet's Cancel; a cell editor keeps it.
        if (!ZARNNSViewAdditions::superviewOfClass<QAbstractItemView>(this) &&
            ZARNWindow::escapePressesCancelButton(this)) {
            event->ignore();
            return;
        }
        cancelOperation();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QVTextField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A disabled field is not there for the mouse: the click belongs to what lies underneath.
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
}
