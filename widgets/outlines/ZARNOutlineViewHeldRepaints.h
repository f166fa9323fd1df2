// Drops the repaints a widget asks for while it lives, as a widget with updates disabled does,
// without the whole repaint that enabling updates again asks for.
#pragma once

#include <QWidget>

class ZARNOutlineViewHeldRepaints
{
public:
    explicit ZARNOutlineViewHeldRepaints(QWidget *widget)
        : held(widget), wasDisabled(widget->testAttribute(Qt::WA_UpdatesDisabled))
    {
        held->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    ~ZARNOutlineViewHeldRepaints()
    {
        if (!wasDisabled)
            held->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    ZARNOutlineViewHeldRepaints(const ZARNOutlineViewHeldRepaints &) = delete;
    ZARNOutlineViewHeldRepaints &operator=(const ZARNOutlineViewHeldRepaints &) = delete;

private:
    QWidget *held;
    bool wasDisabled;
};
