// Tells the selection changes the user makes in a kit view from those the program makes. Qt has no
// step through which only the user's changes pass, so the view runs its own handling of each mouse
// and key event through `runAsUserInput`, which watches the selection meanwhile.
#pragma once

#include <functional>

class QAbstractItemView;

class ZARNUserSelection
{
public:
    explicit ZARNUserSelection(QAbstractItemView &view) : view(view) {}

    // Runs `handler` as user input and answers whether the selection changed under it. A run inside
    // a run answers false: the outer run sees the change.
    bool runAsUserInput(const std::function<void()> &handler);
    bool isRunningUserInput() const { return depth > 0; }

private:
    QAbstractItemView &view;
    int depth = 0;
    bool changed = false;
};
