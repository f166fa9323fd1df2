// A text field that tells its delegate when it takes the keyboard focus, so that a sheet can react
// to the field the user moved into (select its text, show its hint).
#pragma once

#include <QLineEdit>
#include <QPointer>

class TLMTextField;

class TLMTextFieldDelegate
{
public:
    virtual ~TLMTextFieldDelegate() = default;
    virtual void controlDidBecomeFirstResponder(TLMTextField *field) = 0;
};

class TLMTextField : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    ~TLMTextField() override;

    // Any object; only one that is a TLMTextFieldDelegate hears of the focus.
    QObject *delegate() const { return fieldDelegate; }
    void setDelegate(QObject *delegate) { fieldDelegate = delegate; }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QPointer<QObject> fieldDelegate;
};
