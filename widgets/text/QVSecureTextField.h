// A password field that paints nothing of its own: no frame and no background, only the bullets and
// the caret that editing shows. The window's layout puts a framed box behind it.
#pragma once

#include <QLineEdit>

class QVSecureTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit QVSecureTextField(QWidget *parent = nullptr);
};
