// A number field of the template editor that steps while it is being edited: Up Arrow sets it to
// its whole-number value plus 1, Down Arrow to its whole-number value minus 1, selects the whole
// text and applies the new value at once.
#pragma once

#include "checks/TLMCheckTemplateEditorNumberFormat.h"

#include <QLineEdit>

class TLMCheckTemplateEditorNumberTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLMCheckTemplateEditorNumberTextField(QWidget *parent = nullptr);

    void setNumberFormat(const TLMCheckTemplateEditorNumberFormat &format) { m_format = format; }
    const TLMCheckTemplateEditorNumberFormat &numberFormat() const { return m_format; }
    // The number the text reads as; nothing when it does not read wholly.
    std::optional<double> numberValue(QString *why = nullptr) const { return m_format.value(text(), why); }
    void setNumberValue(double value) { setText(m_format.text(value)); }

Q_SIGNALS:
    // The value was stepped and should take effect.
    void stepped();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TLMCheckTemplateEditorNumberFormat m_format = TLMCheckTemplateEditorNumberFormat::position();
};
