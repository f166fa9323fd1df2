/*
 * Both hooks do nothing and ignore the widget they are given.
 */
#include "widgets/TLMSheetHooks.h"

void TLMSheetWillOpenHook(QWidget *) {}

void TLMSheetDidCloseHook(QWidget *) {}
