// The summary report as the document window asks for it: a new report view behind the window's
// view interface. The scroll area the window puts it in owns the widget.
#pragma once

#include "mainwindow/services/TLMAccountSummaryViewServices.h"

#include <memory>

std::unique_ptr<TLMAccountSummaryViewServices> TLMMakeAccountSummaryView();
