// Clicks on a text field that cannot take them (disabled, or read-only) go to the widget underneath
// it, found by nextViewAtPoint; when that click made the field enabled and editable (a check box
// under it that turns its controls on), the field takes the focus.
#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

class QVTextFieldClickThrough : public QObject
{
    Q_OBJECT
public:
    // Installs one filter on `field`, owned by it.
    static QVTextFieldClickThrough *install(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVTextFieldClickThrough(QLineEdit *field);
    QLineEdit *field;
    // The widget that took the press, so that it gets the release too.
    QPointer<QWidget> pressed;
};
