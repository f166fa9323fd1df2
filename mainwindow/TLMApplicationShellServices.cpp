/*
 * Keeps one program-wide pointer to the shell services, null until install() sets it; nothing here
 * deletes the object.
 */
#include "mainwindow/TLMApplicationShellServices.h"

namespace {
TLMApplicationShellServices *installed = nullptr;
}

TLMApplicationShellServices *TLMApplicationShellServices::shared()
{
    return installed;
}

void TLMApplicationShellServices::install(TLMApplicationShellServices *services)
{
    installed = services;
}
