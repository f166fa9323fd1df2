// The options sheet of an account summary as the window uses it. The sheet edits the summary it
// is given; before it reports OK it has checked the options (a name no sibling summary has, with
// the siblings asked of its delegate) and stored them into the summary. It reports OK or Cancel
// to its delegate, from within runModalForWindow or later. The reports layer provides the sheet;
// the window finds it through the factory it is given.
#pragma once

#include <QList>

#include <functional>
#include <memory>

class QWidget;
class TLMAccountSummary;
class TLMAccountSummaryOptionsServices;

class TLMAccountSummaryOptionsDelegate
{
public:
    virtual ~TLMAccountSummaryOptionsDelegate() = default;
    virtual void accountSummaryOptionsControllerDidOK(TLMAccountSummaryOptionsServices &controller) = 0;
    virtual void accountSummaryOptionsControllerDidCancel(TLMAccountSummaryOptionsServices &controller) = 0;
    // The summaries whose names the edited one must not take (the edited one may be among them).
    virtual QList<const TLMAccountSummary *> siblingAccountSummariesForAccountSummaryOptionsController(
        TLMAccountSummaryOptionsServices &controller) = 0;
};

class TLMAccountSummaryOptionsServices
{
public:
    virtual ~TLMAccountSummaryOptionsServices() = default;
    // The summary the sheet edits; null for none. Not owned.
    virtual void setAccountSummary(TLMAccountSummary *summary) = 0;
    // Not owned.
    virtual void setDelegate(TLMAccountSummaryOptionsDelegate *delegate) = 0;
    // Shows the sheet on the window.
    virtual void runModalForWindow(QWidget *window) = 0;

    using Factory = std::function<std::unique_ptr<TLMAccountSummaryOptionsServices>()>;
};
