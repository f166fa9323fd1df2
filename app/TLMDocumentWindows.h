// Puts the program's windows in place at start-up: every opened document gets its main window,
// the delegate's launch-window steps show and hide the launch window, whose buttons reach the
// delegate's New, Open and Quit, and closing the last window never ends the program by itself
// (closing the document window decides that).
#pragma once

class TLMLaunchWindow;
class ZARNController;

class TLMDocumentWindows
{
public:
    // The launch window lives as long as `controller`.
    static TLMLaunchWindow *install(ZARNController &controller);
    // The launch window's Quit: every document may refuse, as with the Quit item.
    static void Quit();
};
