#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"

#include "widgets/tables/ZARNTableView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton *addButton(QHBoxLayout *row, const char *name, const QString &title,
                       const QString &accessibleName)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

TLMAllAccountsSummaryPane::TLMAllAccountsSummaryPane(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("allAccounts_AccountSummary_SplitView"));
    setChildrenCollapsible(false);

    listPane = new QWidget;
    listPane->setObjectName(QStringLiteral("allAccounts_AccountSummary_Summaries_View"));
    // The platform's split view asks its delegate for the divider's limits; here the list pane
    // itself holds them.
    listPane->setMinimumWidth(minimumListWidth);
    listPane->setMaximumWidth(maximumListWidth);
    auto *list = new QVBoxLayout(listPane);
    list->setContentsMargins(0, 0, 0, 0);
    table = new ZARNTableView;
    table->setObjectName(QStringLiteral("allAccounts_AccountSummary_Summaries_Table"));
    table->setAccessibleName(tr("Account Summaries"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTextElideMode(Qt::ElideRight);
    list->addWidget(table, 1);

    auto *buttons = new QHBoxLayout;
    newSummary = addButton(buttons, "allAccounts_AccountSummary_New_Button", tr("New"), tr("New Summary"));
    duplicate = addButton(buttons, "allAccounts_AccountSummary_Duplicate_Button", tr("Duplicate"),
                          tr("Duplicate Summary"));
    remove =
        addButton(buttons, "allAccounts_AccountSummary_Remove_Button", tr("Remove"), tr("Remove Summary"));
    print = addButton(buttons, "allAccounts_AccountSummary_Print_Button", tr("Print"), tr("Print Summary"));
    options =
        addButton(buttons, "allAccounts_AccountSummary_Options_Button", tr("Options"), tr("Summary Options"));
    list->addLayout(buttons);

    auto *figures = new QFormLayout;
    const std::pair<const char *, QString> fields[quickSummaryFieldCount] = {
        {"allAccounts_AccountSummary_QuickSummary_Balance_Field", tr("Balance:")},
        {"allAccounts_AccountSummary_QuickSummary_UnresolvedBalance_Field", tr("Unresolved Balance:")},
        {"allAccounts_AccountSummary_QuickSummary_ResolvedBalance_Field", tr("Resolved Balance:")},
        {"allAccounts_AccountSummary_QuickSummary_EntryCount_Field", tr("Entry Count:")},
        {"allAccounts_AccountSummary_QuickSummary_DebitsTotal_Field", tr("Debits Total:")},
        {"allAccounts_AccountSummary_QuickSummary_DepositsTotal_Field", tr("Deposits Total:")},
        {"allAccounts_AccountSummary_QuickSummary_StartingBalance_Field", tr("Starting Balance:")},
    };
    for (int field = 0; field < quickSummaryFieldCount; ++field) {
        auto *label = new QLabel;
        label->setObjectName(QLatin1String(fields[field].first));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAccessibleName(fields[field].second.chopped(1));
        quickSummary[field] = label;
        figures->addRow(fields[field].second, label);
    }
    list->addLayout(figures);

    summaryPane = new QWidget;
    summaryPane->setObjectName(QStringLiteral("allAccounts_AccountSummary_ScrollView_View"));
    auto *right = new QVBoxLayout(summaryPane);
    right->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("allAccounts_AccountSummary_ScrollView"));
    scroll->setWidgetResizable(true);
    right->addWidget(scroll);

    addWidget(listPane);
    addWidget(summaryPane);
    // A change of the page's width goes to the summary alone.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({minimumListWidth, 1});
}
