// A summary page, of an account or of All Accounts: a split view with the summaries list on the
// left (the table, the New, Duplicate, Remove, Print and Options buttons, and the quick summary's
// figures) and the scroll view of the summary view on the right. The divider stays between 165 and
// 320 points, and a wider or narrower page changes the right pane only. The controls carry their
// outlet names, each the page's prefix followed by the control's own name.
#pragma once

#include <QSplitter>

class QAbstractButton;
class QFormLayout;
class QGridLayout;
class QLabel;
class QScrollArea;
class ZARNTableView;

class TLMAllAccountsSummaryPane : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int minimumListWidth = 165;
    static constexpr int maximumListWidth = 320;
    // Wide enough for three buttons to a row and the figures beside their titles.
    static constexpr int initialListWidth = 260;

    // The outlet prefixes of the two pages, and their Options buttons' names after the prefix.
    static constexpr const char *allAccountsPrefix = "allAccounts_AccountSummary_";
    static constexpr const char *accountPrefix = "accountSummary_";

    explicit TLMAllAccountsSummaryPane(QWidget *parent = nullptr);
    TLMAllAccountsSummaryPane(const QString &outletPrefix, const QString &optionsButtonName,
                              QWidget *parent = nullptr);

    ZARNTableView *summariesTable() const { return table; }
    QWidget *summariesView() const { return listPane; }
    QWidget *scrollViewView() const { return summaryPane; }
    QScrollArea *scrollView() const { return scroll; }
    QAbstractButton *newButton() const { return newSummary; }
    QAbstractButton *duplicateButton() const { return duplicate; }
    QAbstractButton *removeButton() const { return remove; }
    QAbstractButton *printButton() const { return print; }
    QAbstractButton *optionsButton() const { return options; }
    // The quick summary's fields, in the order of the figures they show.
    enum QuickSummaryField {
        balanceField,
        unresolvedBalanceField,
        resolvedBalanceField,
        entryCountField,
        debitsTotalField,
        depositsTotalField,
        startingBalanceField,
        quickSummaryFieldCount
    };
    QLabel *quickSummaryField(QuickSummaryField field) const { return quickSummary[field]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every figure goes under its title once the widest title and figure no longer fit side by
    // side, and beside it again when they do, so that no figure is cut at a narrow list.
    void fitQuickSummary();

    QFormLayout *figures = nullptr;
    QGridLayout *buttons = nullptr;
    ZARNTableView *table = nullptr;
    QWidget *listPane = nullptr;
    QWidget *summaryPane = nullptr;
    QScrollArea *scroll = nullptr;
    QAbstractButton *newSummary = nullptr;
    QAbstractButton *duplicate = nullptr;
    QAbstractButton *remove = nullptr;
    QAbstractButton *print = nullptr;
    QAbstractButton *options = nullptr;
    QLabel *quickSummary[quickSummaryFieldCount] = {};
};
