// The system beep, guarded. The core links no desktop toolkit, so the desktop layer installs the
// function that actually beeps; until it does, a beep is silent.
#pragma once

#include <functional>

// Beeps; anything the beep throws is caught and its description logged ("%@").
void QVSafeBeep();

// Sets the function that sounds the beep; an empty function silences it.
void QVSetBeepFunction(std::function<void()> beep);
