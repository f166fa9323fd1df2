// Called around every sheet the application runs, with the window that carries it. They do nothing
// today; they are where work that must happen as a sheet comes or goes belongs.
#pragma once

class QWidget;

void TLMSheetWillOpenHook(QWidget *view);
void TLMSheetDidCloseHook(QWidget *view);
