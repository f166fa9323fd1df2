/*
 * Both hooks have empty bodies and ignore the widget passed.
 */
#include "widgets/windows/TLMSheetHooks.h"

void TLMSheetWillOpenHook(QWidget *) {}

void TLMSheetDidCloseHook(QWidget *) {}
