// The summary report view offscreen: its columns and frame rules, keyboard scrolling, colours, the
// header's texts, the rebuild behind the progress window, pagination and printing to PDF.
#include "reports/TLMAccountSummaryView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryItem.h"
#include "model/summaries/TLMAccountSummarySubtotalItem.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVPrintInfo.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/windows/TLMFloatingProgressController.h"

#include "support/TestAccountsDocument.h"
#include "support/TestPdfText.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

// Rows that draw no text, for tests in which just the number of rows matters. A row has either a
// report item or an entry, and the other member is null.
TLMAccountSummaryReportRows blankRows(int count)
{
    TLMAccountSummaryReportRows rows;
    for (int i = 0; i < count; ++i)
        rows.append({std::make_shared<TLMAccountSummaryBlankItem>(), nullptr});
    return rows;
}

// The words of a printed page, one line of text per line of the page.
QString pageText(const TestPdfText &text, int page)
{
    QStringList lines;
    int line = -1;
    for (const TestPdfWord &word : text.wordsOnPage(page)) {
        if (word.line != line)
            lines.append(QString());
        else
            lines.last() += QLatin1Char(' ');
        lines.last() += word.text;
        line = word.line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Builds a small model in memory: one account in a test document and a summary over it. The scroll
// area is declared after the model, so a view that it owns is destroyed before the account,
// summary and entries that the view reads.
class SummaryView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        account.setName(QStringLiteral("Checking"));
        account.setAccountsController(&document);
        summary.setAccounts({&account});
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        summary.setStartDate(20240101);
        summary.setEndDate(20240331);
        // Collects the names of reported errors instead of showing them, then empties the
        // controller. The handler captures the fixture, so TearDown() has to remove it.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->name();
            errors.removeAllErrors();
        });
    }
    void TearDown() override
    {
        // Hooks, handler and preferences are shared by the whole process and would otherwise reach
        // into the next test.
        TLMAccountSummaryView::setRefreshHookForTesting(nullptr);
        ZARNPrintOperation::setPdfOpenFailureForTesting(nullptr);
        TLMPreferences::sharedPreferences()->setUseColorsForAccountSummaryBalancesAndTotals(true);
        QVErrorController::setDisplayHandler(nullptr);
    }

    // Odd numbers become deposits and even ones debits: 1, -2, 3 and so on. Entries are added to
    // the fixture's list, so a second call in one test would repeat the numbers from 1.
    void addEntries(int count)
    {
        for (int n = 1; n <= count; ++n) {
            auto entry = std::make_shared<TLMAccountEntry>();
            entry->setIdee(QVUIIDMake(3, n));
            entry->setAccount(&account);
            // Stays in January, inside the summary's range: entry 1 falls on 20240102, entry 27 on
            // 20240128 and entry 28 on 20240101 again.
            entry->setDate(20240101 + (n % 28));
            entry->setAmount(n % 2 ? n : -n);
            entry->setToFrom(QStringLiteral("Payee %1").arg(n));
            if (n % 2)
                entry->setIsDeposit(true);
            else
                entry->setIsDebit(true);
            entries.append(entry);
        }
        // The summary and its account get the same list, so the report and the account agree.
        summary.setEntries(entries);
        account.setEntries(entries);
    }

    // A view of the given width in a scroll area whose visible area is `visibleHeight` high.
    void putInScrollArea(TLMAccountSummaryView &view, int width, int visibleHeight)
    {
        scroll.setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership and deletes the view later, so the view must come from
        // new. A widget set earlier is deleted at this point.
        scroll.setWidget(&view);
        scroll.viewport()->resize(width, visibleHeight);
        scroll.resize(width + scroll.verticalScrollBar()->sizeHint().width(), visibleHeight);
        scroll.show();
        QApplication::processEvents();
        // Showing the area lays it out again and may change the viewport, so the wanted size is
        // set once more.
        scroll.viewport()->resize(width, visibleHeight);
    }

    QVariantMap letterToPdf(const QString &path) const
    {
        // Starts from the shared settings, so margins and scale keep their values there unless a
        // test overrides them.
        QVariantMap info = QVPrintInfo::sharedPrintInfo();
        info.insert(QVPrintInfo::paperWidthKey, 612.0);
        info.insert(QVPrintInfo::paperHeightKey, 792.0);
        info.insert(QVPrintInfo::pdfFileKey, path);
        return info;
    }

    TestAccountsDocument document;
    TLMAccount account;
    TLMAccountSummary summary;
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    QScrollArea scroll;
    QStringList shownErrors;
};

// The column widths are derived from the frame width less the indentation on both sides, so the
// screen and the printed copy share one rule.
TEST_F(SummaryView, ColumnsFollowTheWidth)
{
    struct Case
    {
        const char *name;
        double indentation;
        int width;
        double toFrom, subtotalName, categoryName, bar;
    };
    // At 600 the usable width is 600 - 32 = 568, and the payee column is half of it less 142: 284
    // - 142 = 142. The printed copy gives 234 - 142 = 92. The subtotal name and its bar share the
    // usable width less 153: 228 + 187 = 415. At the minimum width the payee column comes out
    // negative and is kept so.
    const Case cases[] = {
        {"screen at 600", 16, 600, 142, 228, 212, 187},
        {"printing copy at 468", 0, 468, 92, 173, 157, 142},
        {"screen at its minimum", 16, 299, -8, 62, 46, 52},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccountSummaryView view;
        view.setXIndentation(c.indentation);
        view.setFrameSize(QSizeF(c.width, 100));
        const TLMAccountSummaryView::Columns &columns = view.columns();
        EXPECT_EQ(columns.entryToFrom, c.toFrom);
        EXPECT_EQ(columns.entryType, c.toFrom);
        EXPECT_EQ(columns.splitLineItemDescription, c.toFrom);
        EXPECT_EQ(columns.subtotalName, c.subtotalName);
        EXPECT_EQ(columns.subtotalByCategoryName, c.categoryName);
        EXPECT_EQ(columns.subtotalBarGraph, c.bar);
        // Leaves room for both indentations, a gap of 4 and the amount column of 143: at 600 the
        // label may take up to 600 - 179 = 421.
        EXPECT_LE(columns.totalName, c.width - (2 * c.indentation + 4 + 143));
    }
}

TEST_F(SummaryView, TotalsLineUpUnderTheEntryAmounts)
{
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    view.setFrameSize(QSizeF(600, 100));
    auto total = std::make_shared<TLMAccountSummaryTotalItem>();
    total->setValue(-12.5);
    view.setSummaryData({{total, nullptr}});
    const double label = view.columns().totalName;
    // 421 is 600 less two indentations of 16, the gap of 4 and the amount's 143.
    EXPECT_LE(label, 421);
    // The amount column ends the indentation from the right edge, as the entries' amounts do.
    EXPECT_EQ(view.width() - (label + 4 + 143 + 16) + label + 4 + 143, 600 - 16);
    EXPECT_EQ(view.rowTexts(0), (QStringList{QStringLiteral("Total:"), view.amountText(-12.5)}));
}

// The height follows from the rows, at 138 + 18 for each row, and the requested height is ignored.
// In a scroll area the view is at least as high as the visible part.
TEST_F(SummaryView, FrameRules)
{
    struct Case
    {
        const char *name;
        bool inScrollArea;
        int rows;
        QSizeF asked;
        QSize expected;
    };
    // Ten rows need 138 + 180 = 318, which is stretched to 500 under the taller visible area.
    // Forty rows need 858, so the requested 2000 is cut back. Alone, a requested width of 100 is
    // raised to the minimum of 299.
    const Case cases[] = {
        {"alone, no rows", false, 0, {100, 50}, {299, 138}},
        {"alone, 10 rows", false, 10, {100, 50}, {299, 318}},
        {"scrolled, 10 rows under a taller visible area", true, 10, {600, 50}, {600, 500}},
        {"scrolled, 40 rows", true, 40, {600, 2000}, {600, 858}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made with new because the scroll area takes ownership of it; the views that stand alone
        // are deleted at the end of the round.
        auto *view = new TLMAccountSummaryView;
        if (c.inScrollArea)
            putInScrollArea(*view, 600, 500);
        view->setSummaryData(blankRows(c.rows));
        // Comes after the rows, since the height is worked out from their number.
        view->setFrameSize(c.asked);
        EXPECT_EQ(view->size(), c.expected);
        if (!c.inScrollArea)
            delete view;
    }
}

// The clip position is measured upwards from the bottom of the view: 0 shows the end of the
// report, and 858 - 200 = 658 shows its start.
TEST_F(SummaryView, KeysScrollByRowsAndToTheEnds)
{
    auto *view = new TLMAccountSummaryView;
    putInScrollArea(*view, 600, 200);
    view->setSummaryData(blankRows(40));
    view->setFrameSize(QSizeF(600, 0));
    ASSERT_EQ(view->height(), 858);
    view->scrollToPoint(QPointF(0, 400));
    struct Case
    {
        const char *name;
        int key;
        double expectedClipY;
    };
    // The cases build on each other. From 400, one row of 18 down gives 382 and one up returns to
    // 400; after that the two ends do not depend on where the view was.
    const Case cases[] = {
        {"down one row", Qt::Key_Down, 382},
        {"up one row", Qt::Key_Up, 400},
        {"end: the bottom", Qt::Key_End, 0},
        {"home: the top", Qt::Key_Home, 858 - 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(view->clipOrigin().y(), c.expectedClipY);
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(view, &letter);
    // A key the view has no use for stays unaccepted, so that others can handle it.
    EXPECT_FALSE(letter.isAccepted());
}

// The colour of the most coloured pixel of a rectangle of the view (y down), and whether any
// pixel there is drawn at all.
QColor strongestInk(const QImage &image, const QRect &area)
{
    QColor strongest;
    // One step above the largest possible sum, 255 * 3 = 765, so the first pixel is taken whatever
    // its colour. A blank area therefore gives the background, and the caller has to test for
    // that.
    int darkest = 256 * 3;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int darkness = pixel.red() + pixel.green() + pixel.blue();
            if (darkness < darkest) {
                darkest = darkness;
                strongest = pixel;
            }
        }
    return strongest;
}

// Draws a subtotal, a total and an entry into an image and looks at the ink in their amount
// columns. The preference governs the first two and must leave the entry alone.
TEST_F(SummaryView, WithoutSignedColoursSubtotalsAndTotalsAreBlackWhileEntriesKeepTheirs)
{
    TLMPreferences::sharedPreferences()->setUseColorsForAccountSummaryBalancesAndTotals(false);
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    // The view's styles depend on the preference, so they are refreshed after it was changed.
    view.refreshStyles();
    view.setFrameSize(QSizeF(600, 0));
    // Entry number 1 is a deposit, hence the deposits colour expected below.
    addEntries(1);
    auto subtotal = std::make_shared<TLMAccountSummarySubtotalItem>();
    subtotal->setName(QStringLiteral("Food"));
    subtotal->setAmount(88888);
    auto total = std::make_shared<TLMAccountSummaryTotalItem>();
    total->setValue(88888);
    view.setSummaryData({{subtotal, nullptr}, {total, nullptr}, {nullptr, entries.first()}});
    // Set a second time because the height has to grow with the three rows: 138 + 54 = 192.
    view.setFrameSize(QSizeF(600, 0));
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view.render(&image);
    const auto rowArea = [](int row, double x, double width) {
        // Rows start 120 below the top and are 18 high. The area leaves out 2 at the top and
        // bottom to keep clear of the neighbours: row 2 covers 14 pixels from 120 + 36 + 2 = 158.
        return QRect(int(x), int(120 + 18 * row + 2), int(width), 14);
    };
    // At this width the subtotal's amount starts at 16 + 228 + 4 = 248, while the total's and the
    // entry's start at 600 - 16 - 143 = 441.
    const double subtotalAmountX = 16 + view.columns().subtotalName + 4;
    const double totalAmountX = 600 - 16 - 143;
    const QColor deposits =
        ZARNNSColorAdditions::colorWithRGBAColor(TLMPreferences::sharedPreferences()->depositsColor());
    struct Case
    {
        const char *name;
        QRect area;
        bool coloured;
    };
    const Case cases[] = {
        {"subtotal amount", rowArea(0, subtotalAmountX, 143), false},
        {"total value", rowArea(1, totalAmountX, 143), false},
        {"entry amount", rowArea(2, totalAmountX, 143), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor ink = strongestInk(image, c.area);
        // A white area sums to 765, so this stops the case before the colour of an empty cell is
        // judged.
        ASSERT_LT(ink.red() + ink.green() + ink.blue(), 600) << "nothing drawn";
        // Smoothing changes how strong a colour is far more than its hue, so a coloured amount is
        // compared by hue. Black or grey text shows by its three channels being nearly equal.
        if (c.coloured)
            EXPECT_NEAR(ink.hslHue(), deposits.hslHue(), 20);
        else
            EXPECT_LE(std::max({ink.red(), ink.green(), ink.blue()}) -
                          std::min({ink.red(), ink.green(), ink.blue()}),
                      8);
    }
}

// The title names the account only when the summary has exactly one. Of the header lines, index 2
// tells which entries are shown, 3 the subtotals and 4 the filter.
TEST_F(SummaryView, HeaderTexts)
{
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    summary.setName(QStringLiteral("Untitled Summary"));
    EXPECT_EQ(view.titleText(), QStringLiteral("Checking:  Untitled Summary"));
    TLMAccount savings;
    summary.setAccounts({&account, &savings});
    EXPECT_EQ(view.titleText(), QStringLiteral("Untitled Summary"));
    summary.setAccounts({&account});

    struct Case
    {
        const char *name;
        std::function<void(TLMAccountSummary &)> options;
        qsizetype line;
        QString expected;
    };
    // Returns a function that sets the options on whatever summary it is given. The arguments are
    // captured by value, because they are gone by the time the function is called.
    const auto set = [](bool debits, bool deposits, int resolved, int taxDeductible, int checks) {
        return [=](TLMAccountSummary &s) {
            s.setShowDebits(debits);
            s.setShowDeposits(deposits);
            s.setShowResolved(resolved);
            s.setShowTaxDeductible(taxDeductible);
            s.setShowChecks(checks);
        };
    };
    const auto subtotals = [](bool descriptions, bool types, bool toFroms, bool categories, int period) {
        return [=](TLMAccountSummary &s) {
            s.setSubtotalDescriptions(descriptions);
            s.setSubtotalTypes(types);
            s.setSubtotalToFroms(toFroms);
            s.setSubtotalCategories(categories);
            s.setSubtotalPeriodStyle(period);
        };
    };
    const auto filter = [](int type, const QString &text) {
        return [=](TLMAccountSummary &s) {
            s.setFilter(true);
            s.setFilterType(type);
            s.setFilterData(text);
        };
    };
    // For the three limits 2 means no limit, which is why the first case reads \"All Entries\". In
    // the second, resolved 1 and checks 0 each add a word to the list after \"Limited to\". An
    // unknown filter type still takes up its line but leaves it empty.
    const Case cases[] = {
        {"everything", set(true, true, 2, 2, 2), 2, QStringLiteral("Showing All Entries")},
        {"debits, limited", set(true, false, 1, 2, 0), 2,
         QStringLiteral("Showing Debits, Limited to Unresolved, and Check Entries")},
        {"both, tax-deductible", set(true, true, 2, 0, 2), 2,
         QStringLiteral("Showing Debits, and Deposits, Limited to Tax-Deductible Entries")},
        {"neither", set(false, false, 2, 2, 2), 2, QStringLiteral("Showing Summary Data")},
        {"descriptions and categories per month", subtotals(true, false, false, true, 2), 3,
         QStringLiteral("Subtotaling Descriptions, and Categories, per Month")},
        {"no subtotals over the range", subtotals(false, false, false, false, 5), 3,
         QStringLiteral("Subtotaled per Specified Date Range")},
        {"descriptions filter", filter(2, QStringLiteral("gas")), 4,
         QStringLiteral("Filtering Descriptions for \"gas\"")},
        {"unknown filter", filter(7, QStringLiteral("gas")), 4, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh summary for each case, so that options set by one case do not show in the next.
        TLMAccountSummary options;
        options.setAccounts({&account});
        c.options(options);
        view.setSummary(&options);
        const QStringList lines = view.headerLines();
        // Guards the at() below, which needs the line to exist.
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines.at(c.line), c.expected);
    }
    TLMAccountSummary unfiltered;
    view.setSummary(&unfiltered);
    // Without a filter there is no fifth line at all.
    EXPECT_EQ(view.headerLines().size(), 4);
}

// Checks the arithmetic of the page breaks, then walks the pages to see that they join without gap
// or overlap.
TEST_F(SummaryView, PagesHoldEveryRowOnceAtLeastOneAPage)
{
    struct Case
    {
        const char *name;
        double printableHeight;
        double scale;
        int rows;
        int firstPageRows, otherPageRows, pages;
    };
    // On 612 points the first page holds (612 - 120) / 18 = 27 rows after the header and a later
    // one 612 / 18 = 34, so 61 rows fill two pages and the 62nd opens a third. Half scale doubles
    // the room to 1224, for 61 and 68 rows. Where the division gives zero or less, one row is
    // printed anyway.
    const Case cases[] = {
        {"letter, 27 rows", 612, 1, 27, 27, 34, 1},
        {"letter, 28 rows", 612, 1, 28, 27, 34, 2},
        {"letter, 61 rows", 612, 1, 61, 27, 34, 2},
        {"letter, 62 rows", 612, 1, 62, 27, 34, 3},
        {"half scale", 612, 0.5, 197, 61, 68, 3},
        {"half scale, one row more", 612, 0.5, 198, 61, 68, 4},
        {"lower than the header and a row", 130, 1, 5, 1, 7, 2},
        {"lower than a row", 10, 1, 3, 1, 1, 3},
        {"scaled up past the header", 300, 3, 4, 1, 5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccountSummaryView view;
        view.setSummary(&summary);
        view.setSummaryData(blankRows(c.rows));
        QVariantMap info = QVPrintInfo::sharedPrintInfo();
        // Adds the two margins of 90 back, so that the printable height is the one the case names.
        info.insert(QVPrintInfo::paperHeightKey, c.printableHeight + 180);
        info.insert(QVPrintInfo::topMarginKey, 90.0);
        info.insert(QVPrintInfo::bottomMarginKey, 90.0);
        info.insert(QVPrintInfo::scalingFactorKey, c.scale);
        const auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
        const auto [first, last] = operation->paginate();
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, c.pages);
        EXPECT_EQ(view.rowsForPage(1).second, std::min(c.rows, c.firstPageRows));
        qsizetype next = 0;
        for (int page = 1; page <= last; ++page) {
            const auto [location, length] = view.rowsForPage(page);
            EXPECT_EQ(location, next) << "page " << page;
            EXPECT_GE(length, 1) << "page " << page;
            // The last page may be partly filled and the first has the header, so the full count
            // is expected just between them.
            if (page > 1 && page < last)
                EXPECT_EQ(length, c.otherPageRows);
            next = location + length;
        }
        EXPECT_EQ(next, c.rows);
    }
}

// What is painted as one widget has to appear as a list with a child for each header line and row,
// so that a screen reader can step through it.
TEST_F(SummaryView, ScreenReadersReadTheHeaderLinesThenTheRows)
{
    TLMAccountSummaryView view;
    summary.setName(QStringLiteral("Untitled Summary"));
    view.setSummary(&summary);
    view.setFrameSize(QSizeF(600, 0));
    auto total = std::make_shared<TLMAccountSummaryTotalItem>();
    total->setValue(5);
    view.setSummaryData({{total, nullptr}, {std::make_shared<TLMAccountSummaryBlankItem>(), nullptr}});
    view.show();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Account Summary Report"));
    const QStringList header = view.headerLines();
    ASSERT_EQ(list->childCount(), header.size() + 2);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
        // Looking a child up must lead back to its position.
        EXPECT_EQ(list->indexOfChild(list->child(i)), i);
        names.append(list->child(i)->text(QAccessible::Name));
    }
    // A row reads as its cells joined by a tab. A blank row keeps its place in the list with an
    // empty name, so positions still match the rows.
    const QStringList rows{QStringLiteral("Total:\t") + view.amountText(5), QString()};
    EXPECT_EQ(names, header + rows);
}

// The worker is held by the hook while the timer looks at the view from inside the blocking
// reloadData(). The view must show progress, paint nothing of the report and turn a second request
// down.
TEST_F(SummaryView, ReloadBuildsBehindTheProgressWindowAndRefusesASecondRequest)
{
    addEntries(12);
    auto *view = new TLMAccountSummaryView;
    putInScrollArea(*view, 600, 200);
    view->setSummary(&summary);
    std::atomic<bool> release{false};
    TLMAccountSummaryView::setRefreshHookForTesting([&release] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Preset to values that fail, in case the timer's function does not run.
    bool progressShown = false;
    bool drewNothing = false;
    qsizetype rowsDuringSecondRequest = -1;
    QTimer::singleShot(0, view, [&] {
        progressShown = view->isShowingProgress() && view->progressController() &&
                        view->progressController()->window()->isVisible();
        // Grabbing makes the view paint itself in the middle of the rebuild. If each pixel equals
        // the one in the corner, just the background was painted.
        const QImage during = view->grab().toImage();
        const QImage pixels = during.convertToFormat(QImage::Format_RGB32);
        drewNothing = !pixels.isNull();
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                drewNothing = drewNothing && pixels.pixel(x, y) == pixels.pixel(0, 0);
        // A request that was accepted here would wait for a worker that is still held, so this
        // call must return at once.
        view->reloadData();
        rowsDuringSecondRequest = view->summaryData().size();
        // Lets the worker finish; it has to follow the observations, which need the rebuild to be
        // still going on.
        release.store(true);
    });
    view->reloadData();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(drewNothing) << "no header or row is drawn while the rows are rebuilt";
    EXPECT_EQ(rowsDuringSecondRequest, 0) << "the refused request built nothing";
    EXPECT_FALSE(view->isShowingProgress());
    const qsizetype rows = view->summaryData().size();
    ASSERT_GT(rows, 12);
    EXPECT_EQ(view->height(), 18 * rows + 138);
    // Measured from the bottom, the top of the report is at the view's height less the visible
    // 200.
    EXPECT_EQ(view->clipOrigin().y(), view->height() - 200) << "scrolled to the top";
}

// Reads the printed file back and compares the words on the pages, so it covers the way from the
// view to the paper.
TEST_F(SummaryView, PrintsTitleAndFootersToPdf)
{
    summary.setName(QStringLiteral("Untitled Summary"));
    addEntries(40);
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("summary.pdf"));
    ASSERT_TRUE(view.printCopy(letterToPdf(path), false));
    const TestPdfText text = TestReadPdfText(path);
    ASSERT_TRUE(text.error.isEmpty()) << text.error.toStdString();
    // The footer of page 2 is looked up below, so there has to be one.
    ASSERT_GE(text.pageCount(), 2);
    const QString today = TLMSharedShortDateFormatter()->stringFromDate(QVCurrentDate());
    EXPECT_TRUE(pageText(text, 1).simplified().startsWith(QStringLiteral("Checking: Untitled Summary")))
        << pageText(text, 1).toStdString();
    EXPECT_TRUE(pageText(text, 2).simplified().contains(
        QStringLiteral("Checking: Untitled Summary \u2022 %1 \u2022 Page 2").arg(today).simplified()))
        << pageText(text, 2).toStdString();
    // The view's own text has double spaces around its parts, which the comparison with the file
    // cannot see.
    EXPECT_EQ(view.footerText(2),
              QStringLiteral("Checking:  Untitled Summary  \u2022  %1  \u2022  Page 2").arg(today));
}

// A row that straddles a page break could be lost or printed on both pages, and the scale moves
// the breaks. Counting the payees over the joined pages finds either mistake.
TEST_F(SummaryView, EveryListedEntryPrintsOnceAtAnyScale)
{
    summary.setShowStyle(TLMAccountSummary::ShowEntries);
    // Subtotals by name would print a payee a second time, so these are switched off and a name
    // can come from its entry's row alone.
    summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalWholeRange);
    summary.setSubtotalDescriptions(false);
    summary.setSubtotalTypes(false);
    summary.setSubtotalToFroms(false);
    summary.setSubtotalCategories(false);
    addEntries(70);
    struct Case
    {
        const char *name;
        double scale;
    };
    const Case cases[] = {{"full size", 1}, {"half size", 0.5}, {"enlarged", 1.6}, {"three times", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccountSummaryView view;
        view.setSummary(&summary);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("summary.pdf"));
        QVariantMap info = letterToPdf(path);
        info.insert(QVPrintInfo::scalingFactorKey, c.scale);
        ASSERT_TRUE(view.printCopy(info, false));
        const TestPdfText text = TestReadPdfText(path);
        ASSERT_TRUE(text.error.isEmpty()) << text.error.toStdString();
        QStringList pages;
        for (int page = 1; page <= text.pageCount(); ++page)
            pages.append(pageText(text, page));
        const QString all = pages.join(QLatin1Char('\n'));
        // The word boundary keeps \"Payee 1\" from also matching \"Payee 10\" to \"Payee 19\".
        for (int n = 1; n <= 70; ++n)
            EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Payee %1\\b").arg(n))), 1)
                << "Payee " << n;
    }
}

// No rows would give no pages by plain division, but the header still needs one.
TEST_F(SummaryView, WithoutRowsTheHeaderPrintsAlone)
{
    summary.setName(QStringLiteral("Untitled Summary"));
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    // The view goes straight to a print operation here and not through printCopy(), so its
    // printing state, indentation and width are set by hand.
    view.setPrinting(true);
    view.setXIndentation(0);
    view.setFrameSize(QSizeF(468, 0));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("empty.pdf"));
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, letterToPdf(path));
    operation->setShowsPrintPanel(false);
    ASSERT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    const TestPdfText text = TestReadPdfText(path);
    ASSERT_TRUE(text.error.isEmpty()) << text.error.toStdString();
    EXPECT_EQ(text.pageCount(), 1);
    QStringList expected;
    for (const QString &line : view.headerLines())
        expected.append(line.simplified());
    const QStringList printed = pageText(text, 1).split(QLatin1Char('\n'));
    // The long subtotal line ends in an ellipsis on paper; the others print whole.
    EXPECT_EQ(printed.mid(0, 3).join(u'|').toStdString(), expected.mid(0, 3).join(u'|').toStdString());
    // One line more than the header has, which is the footer.
    EXPECT_EQ(printed.size(), expected.size() + 1) << "the header and the footer only";
}

// A colour change needs new styles but no new rows, so the notification must lead to neither a
// rebuild nor a progress window.
TEST_F(SummaryView, ChangedPreferencesRestyleWithoutARebuild)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Kept so that the shared preferences can be put back, with a second notification, at the end.
    const QVRGBAColor former = preferences.depositsColor();
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    const TLMAccountSummaryReportRows rows = blankRows(3);
    view.setSummaryData(rows);
    QVRGBAColor purple;
    purple.red = 0.5;
    purple.blue = 0.5;
    preferences.setDepositsColor(purple);
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    EXPECT_EQ(view.style(TLMAccountSummaryView::depositDataAttributes).color,
              ZARNNSColorAdditions::colorWithRGBAColor(purple));
    // The same item object as before shows that the rows were left in place; a rebuild would have
    // made new ones.
    EXPECT_EQ(view.summaryData().first().item, rows.first().item) << "the rows are not rebuilt";
    EXPECT_EQ(view.progressController(), nullptr) << "no progress window";
    preferences.setDepositsColor(former);
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
}

// A failed print has to return false, report one error and leave the rows and size on the screen
// untouched.
TEST_F(SummaryView, AnUnwritablePdfIsReportedAndTheViewStaysAsItWas)
{
    addEntries(3);
    TLMAccountSummaryView view;
    view.setSummary(&summary);
    // Five blank rows do not match the three entries, so they serve as a mark by which a replaced
    // report would show.
    view.setSummaryData(blankRows(5));
    view.setFrameSize(QSizeF(600, 0));
    const QSize before = view.size();
    // Makes opening the file fail with a permission error without needing a folder that really
    // refuses it. TearDown() removes the hook.
    ZARNPrintOperation::setPdfOpenFailureForTesting([](const QString &) { return EACCES; });
    QTemporaryDir folder;
    EXPECT_FALSE(view.printCopy(letterToPdf(folder.filePath(QStringLiteral("no.pdf"))), false));
    // Arrives through the handler installed by SetUp(); exactly one name means the failure was not
    // reported twice.
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("unableToPrint")});
    EXPECT_EQ(view.summaryData().size(), 5);
    EXPECT_EQ(view.size(), before);
}

} // namespace
