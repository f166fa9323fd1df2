// The logging level: how much optional detail the program logs (0 None, 1 Some, 2 All).
// Read from the user default "loggingMode" at start-up; changed from the Logging Mode menu.
#pragma once

#include <atomic>

// Process-wide; written on the main thread, read anywhere.
extern std::atomic<int> TLMLoggingLevel;

// The trace line that a long operation logs as it starts: its name, the current thread and
// whether that is the main thread ("YES" or "NO").
void TLMLogOperationBegan(const char *operation);

class TLMLogging
{
public:
    // Reads "loggingMode" and, when it is not 0, logs the start-up lines. Called once, first
    // thing in main (the program has no class-load hooks).
    static void load();

    // Stores the mode in the user defaults and makes it the level at once.
    static void setLoggingMode(int mode);
};
