/*
 * Hands out a summary widget behind an owning handle, whose calls reach the widget only while it
 * still exists.
 */
#include "reports/TLMAccountSummaryViewFactory.h"

#include "reports/TLMAccountSummaryView.h"

#include <QPointer>

namespace {

// The widget belongs to the scroll area that shows it, so the interface only follows it.
class AccountSummaryViewHandle : public TLMAccountSummaryViewServices
{
public:
    AccountSummaryViewHandle() : summaryView(new TLMAccountSummaryView) {}
    ~AccountSummaryViewHandle() override
    {
        // Without a parent nothing else would free the widget; with one, Qt's parent deletes it,
        // so it stays on show after the handle goes.
        if (summaryView && !summaryView->parentWidget())
            delete summaryView.data();
    }
    QWidget *view() override { return summaryView; }
    void setSummary(TLMAccountSummary *summary) override
    {
        if (summaryView)
            summaryView->setSummary(summary);
    }
    void reloadData() override
    {
        if (summaryView)
            summaryView->reloadData();
    }
    void print() override
    {
        if (summaryView)
            summaryView->print();
    }

private:
    // Turns null when the widget is destroyed elsewhere, so view() then returns null and the other
    // calls do nothing.
    QPointer<TLMAccountSummaryView> summaryView;
};

} // namespace

std::unique_ptr<TLMAccountSummaryViewServices> TLMMakeAccountSummaryView()
{
    return std::make_unique<AccountSummaryViewHandle>();
}
