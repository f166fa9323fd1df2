// Errors a test's code shows, counted instead of put on the screen: each display adds the number of
// errors it would show to `count`, notes the window it would show them on, and clears them.
#pragma once

#include "foundation/diagnostics/QVErrorController.h"

#include <QObject>

inline void TestCountShownErrors(int &count, QObject **window = nullptr)
{
    QVErrorController::setDisplayHandler([&count, window](QVErrorController &controller, QObject *shownOn) {
        count += int(controller.actualErrors().size());
        if (window)
            *window = shownOn;
        controller.removeAllErrors();
    });
}
