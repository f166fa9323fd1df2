// A menu item as menu validation sees it: the name of the action it sends (the receiver's method
// name, "moveDocument") and its tag. The window layer makes one from its own menu entries.
#pragma once

#include <QString>

struct QVMenuItem
{
    QString action;
    int tag = 0;
};
