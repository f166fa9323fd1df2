/*
 * Keeps the pointer through which windows reach the shell, and finds the identifier of this run.
 */
#include "mainwindow/services/TLMApplicationShellServices.h"

#include "widgets/application/ZARNApplication.h"

namespace {
// Not owned: replacing it deletes nothing.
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

QString TLMApplicationShellServices::processIdentifier()
{
    // A shell that answers with an empty text is passed over like a missing one.
    if (installed)
        if (const QString identifier = installed->uniqueProcessIdentifier(); !identifier.isEmpty())
            return identifier;
    const ZARNApplication *application = ZARNApplication::sharedApplication();
    return application ? application->uniqueProcessIdentifier() : QString();
}
