// Puts the program's windows in place at start-up: every opened document gets its main window,
// the delegate's launch-window step shows the launch window, the application menu gets its Quit
// item, and closing the last window never ends the program by itself (closing the document
// window decides that).
#pragma once

class TLMLaunchWindow;
class ZARNController;

class TLMDocumentWindows
{
public:
    // The launch window lives as long as `controller`.
    static TLMLaunchWindow *install(ZARNController &controller);
    // The Quit item's and the launch window's quit.
    static void Quit();
};
