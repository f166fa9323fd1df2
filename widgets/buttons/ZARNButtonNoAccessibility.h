// A push button that assistive technology does not see: the main window's invisible buttons that
// only carry shortcuts. Qt has no separate button cell, so the button alone answers.
#pragma once

#include <QPushButton>

class ZARNButtonNoAccessibility : public QPushButton
{
    Q_OBJECT
public:
    explicit ZARNButtonNoAccessibility(QWidget *parent = nullptr);
    bool accessibilityIsIgnored() const { return true; }
};
