// The options sheet of an account summary, from the layout "AccountSummaryOptions": its name, date
// range, what it includes, how entries are grouped, its subtotals and its filter. The sheet edits
// the summary it is given only when OK passes its checks (a start no later than the end, a name,
// a name no sibling summary has); it never writes to the database: its delegate stores the result.
#pragma once

#include "mainwindow/services/TLMAccountSummaryOptionsServices.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace Ui {
class AccountSummaryOptions;
}

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVMatrix;
class QVSegmentedControl;
class ZARNTextDatePicker;
class ZARNWindow;

class TLMAccountSummaryOptionsController : public QObject, public TLMAccountSummaryOptionsServices
{
    Q_OBJECT
public:
    // The date range items, in the pop-up's order.
    enum DateRangeTag : int {
        firstToLastEntryRange = 0,
        firstEntryToTodayRange = 1,
        customRange = 20,
    };

    TLMAccountSummaryOptionsController();
    ~TLMAccountSummaryOptionsController() override;

    void setAccountSummary(TLMAccountSummary *summary) override { edited = summary; }
    TLMAccountSummary *accountSummary() const { return edited; }
    void setDelegate(TLMAccountSummaryOptionsDelegate *delegate) override { optionsDelegate = delegate; }
    TLMAccountSummaryOptionsDelegate *delegate() const { return optionsDelegate; }
    // Fills the sheet and begins it on the window (none: fills it only). Returns at once.
    void runModalForWindow(QWidget *window) override;

    void populate();
    void save();
    // Checks the options; when they pass, saves them, closes the sheet and tells the delegate.
    void OK();
    void cancel();
    void close();
    void layoutDatePickers();

    // The selected date range's dates go into the pickers, which are enabled for a custom range.
    void dateRange_Button_();
    // A click enabled a disabled picker: the range becomes custom.
    void datePickerDidEnableOnMouseDown();

    ZARNWindow *options_Window() const { return window; }
    ZARNTextDatePicker *dateRange_Start_DatePicker() const { return startPicker; }
    ZARNTextDatePicker *dateRange_End_DatePicker() const { return endPicker; }

private:
    void setUpControls();
    void applyGroupingRule();
    void applySubcategoriesRule();
    void applyFilterRule();
    // Shows the alert over the sheet with the focus on the control; answers false for OK's sake.
    void refuse(QWidget *control, const QString &statement, const QString &message);

    std::unique_ptr<Ui::AccountSummaryOptions> form;
    // Owned; a sheet is its parent window's child while it shows, and goes with that window.
    QPointer<ZARNWindow> window;
    ZARNTextDatePicker *startPicker = nullptr;
    ZARNTextDatePicker *endPicker = nullptr;
    QButtonGroup *showStyleCells = nullptr;
    QButtonGroup *showResolvedCells = nullptr;
    QButtonGroup *showTaxDeductibleCells = nullptr;
    QButtonGroup *showChecksCells = nullptr;
    TLMAccountSummary *edited = nullptr;
    TLMAccountSummaryOptionsDelegate *optionsDelegate = nullptr;
    bool shownAsSheet = false;
};

// The sheet as the document window asks for it.
std::unique_ptr<TLMAccountSummaryOptionsServices> TLMMakeAccountSummaryOptionsController();
