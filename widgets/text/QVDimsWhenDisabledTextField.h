// A text field whose text turns grey while it is disabled, and takes its own colour back when it is
// enabled again.
#pragma once

#include <QColor>
#include <QLineEdit>

class QVDimsWhenDisabledTextField : public QLineEdit
{
    Q_OBJECT
public:
    // The grey of disabled text: black at a quarter of its strength, as the system's tertiary labels.
    static QColor disabledTextColor() { return QColor(0, 0, 0, 0x40); }

    explicit QVDimsWhenDisabledTextField(QWidget *parent = nullptr);

    QColor textColor() const { return ownColor; }
    void setTextColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor ownColor;
};
