// A widget that counts the mouse presses reaching it, for tests of which clicks a window lets through.
#pragma once

#include <QWidget>

class TestClickCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
