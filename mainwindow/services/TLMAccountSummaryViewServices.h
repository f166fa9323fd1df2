// What the window asks of the view that shows one account summary: the summary to show, a
// rebuild of its figures, and printing. The reports layer provides the view; the window finds it
// through the factory it is given (none: the summary pane stays empty and Print is off).
#pragma once

#include <functional>
#include <memory>

class QWidget;
class TLMAccountSummary;

class TLMAccountSummaryViewServices
{
public:
    virtual ~TLMAccountSummaryViewServices() = default;
    // The widget the summary pane's scroll view holds.
    virtual QWidget *view() = 0;
    // The summary shown; null shows none. Not owned.
    virtual void setSummary(TLMAccountSummary *summary) = 0;
    // Rebuilds the shown summary from its entries and accounts.
    virtual void reloadData() = 0;
    virtual void print() = 0;

    using Factory = std::function<std::unique_ptr<TLMAccountSummaryViewServices>()>;
};
