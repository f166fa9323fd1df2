// A summary of a real document rebuilt and printed: while the worker reads the entries, saving and
// merging wait and a second rebuild is refused; the report prints through the print panel with the
// document's paper and its footer.
#include "reports/TLMAccountSummaryView.h"

#include "RegisterPrintFixture.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/summaries/TLMAccountSummary.h"

#include <atomic>
#include <thread>

namespace {

// Puts a summary over the checking account of the opened document. The view is declared after the
// summary it points to and so is destroyed first.
class SummaryRebuild : public RegisterPrintFixture
{
protected:
    // Call this after openWithEntries(), which provides the account and its entries. The range is
    // the whole of 2026, and listing entries gives them rows of their own that a test can count.
    void makeSummary()
    {
        summary.setName(QStringLiteral("Untitled Summary"));
        summary.setAccounts({checking});
        summary.setEntries(checking->entries());
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        summary.setStartDate(20260101);
        summary.setEndDate(20261231);
        summary.setShowStyle(TLMAccountSummary::ShowEntries);
        view.setSummary(&summary);
    }
    void TearDown() override
    {
        // The hook is static and captures a local variable of the test by reference, so it must be
        // gone before another rebuild starts.
        TLMAccountSummaryView::setRefreshHookForTesting(nullptr);
        RegisterPrintFixture::TearDown();
    }

    TLMAccountSummary summary;
    TLMAccountSummaryView view;
};

// reloadData() does not return until the rows are built, but handles events meanwhile. The hook
// holds the worker back, the timer makes its observations in that time, and then it lets the
// worker go.
TEST_F(SummaryRebuild, SavingWaitsAndASecondRebuildIsRefusedWhileTheWorkerReads)
{
    openWithEntries(30);
    makeSummary();
    // Atomic because the worker reads it while the main thread sets it.
    std::atomic<bool> release{false};
    TLMAccountSummaryView::setRefreshHookForTesting([&release] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // These three start with the values that fail, so the test does not pass if the timer's
    // function is never run.
    bool savingHeldOff = false;
    bool savedDuringRebuild = true;
    qsizetype rowsAfterSecondRequest = -1;
    // Has to be queued before reloadData(), as that call blocks this function; the timer then
    // fires from within it.
    QTimer::singleShot(0, &view, [&] {
        savingHeldOff = !document->canSaveOrSync();
        const bool savingBefore = document->savingOrSyncingInBackground();
        document->saveTimer();
        // A held-off tick only tries again a tenth of a second later, instead of saving and
        // waiting for the autosave interval.
        savedDuringRebuild = document->savingOrSyncingInBackground() != savingBefore ||
                             document->saveTimerTimer().remainingTime() > 500;
        view.reloadData();
        rowsAfterSecondRequest = view.summaryData().size();
        // Must come last: it ends the hook's loop, and the outer reloadData() cannot finish before
        // that.
        release.store(true);
    });
    view.reloadData();
    EXPECT_TRUE(savingHeldOff);
    EXPECT_FALSE(savedDuringRebuild);
    EXPECT_EQ(rowsAfterSecondRequest, 0);
    EXPECT_TRUE(document->canSaveOrSync()) << "saving is allowed again afterwards";
    // The entries alone make 30 rows, and the report adds rows of its own.
    EXPECT_GT(view.summaryData().size(), 30);
}

// print() blocks while the panel is open, so a timer has to find the panel and work it from inside
// that call.
TEST_F(SummaryRebuild, PrintsThroughThePanelWithTheFooter)
{
    openWithEntries(40);
    makeSummary();
    view.reloadData();
    const QString path = pdfPath("summary.pdf");
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *panel = qobject_cast<ZARNPrintPanel *>(QApplication::activeModalWidget());
        // Waits for a later tick if another window is in front or the panel is not on screen yet.
        if (acted || !panel || !panel->isVisible())
            return;
        // Set before the panel is worked, so that a tick arriving meanwhile does nothing.
        acted = true;
        poll.stop();
        saveAsPdf(panel, path);
    });
    poll.start(5);
    view.print();
    // Also ends the polling when no panel appeared.
    poll.stop();
    ASSERT_TRUE(acted) << "the print panel did not come up";
    EXPECT_TRUE(shownErrors.isEmpty()) << qPrintable(shownErrors.join(u' '));
    const TestPdfText text = TestReadPdfText(path);
    ASSERT_TRUE(text.error.isEmpty()) << qPrintable(text.error);
    ASSERT_GE(text.pageCount(), 2);
    const QString today = TLMSharedShortDateFormatter()->stringFromDate(QVCurrentDate());
    // simplified() turns runs of spaces into one on both sides, as the spacing in the text read
    // from the file may differ.
    const QString footer =
        QStringLiteral("Checking: Untitled Summary \u2022 %1 \u2022 Page 2").arg(today).simplified();
    bool found = false;
    for (const QString &line : text.lines())
        found = found || line.simplified() == footer;
    EXPECT_TRUE(found) << qPrintable(text.lines().join(u'\n'));
    EXPECT_EQ(text.lines().value(0).simplified(), QStringLiteral("Checking: Untitled Summary"));
}

} // namespace
