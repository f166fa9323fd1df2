/*
 * Lays out a split view with a narrow list pane on the left, holding the summaries table, five
 * buttons and a form of quick figures, and a scroll area on the right for the summary. The
 * constructor only builds and names the widgets; rows, figures and button actions come from the
 * pane's user. An event filter on the list pane then refits the form and the buttons whenever its
 * width or contents change. Refitting itself causes new layout events, so it must change nothing
 * once the arrangement fits.
 */
#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"

#include "widgets/tables/ZARNTableView.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The buttons go two or three to a row (fitQuickSummary), so that all five show whole.
QPushButton *addButton(QGridLayout *grid, const QString &name, const QString &title,
                       const QString &accessibleName)
{
    // Buttons fill the grid in the order they are added, two to a row: the count so far gives the
    // place, so the fifth (at = 4) lands in row 2, column 0.
    auto *button = new QPushButton(title);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    button->setMinimumWidth(0);
    // With the width ignored, long titles don't force the list pane wider. fitQuickSummary still
    // reads the size hint to see whether the titles fit.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const int at = grid->count();
    grid->addWidget(button, at / 2, at % 2);
    return button;
}

} // namespace

TLMAllAccountsSummaryPane::TLMAllAccountsSummaryPane(QWidget *parent)
    : TLMAllAccountsSummaryPane(QLatin1String(allAccountsPrefix), QStringLiteral("Options_Button"), parent)
{
}

TLMAllAccountsSummaryPane::TLMAllAccountsSummaryPane(const QString &prefix, const QString &optionsButtonName,
                                                     QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    // Puts the prefix before each object name, so that panes built with different prefixes have
    // widgets that can be told apart and found by name.
    const auto outlet = [&prefix](const char *name) { return prefix + QLatin1String(name); };
    setObjectName(outlet("SplitView"));
    setChildrenCollapsible(false);

    listPane = new QWidget;
    listPane->setObjectName(outlet("Summaries_View"));
    // The platform's split view asks its delegate for the divider's limits; here the list pane
    // itself holds them.
    listPane->setMinimumWidth(minimumListWidth);
    listPane->setMaximumWidth(maximumListWidth);
    auto *list = new QVBoxLayout(listPane);
    list->setContentsMargins(0, 0, 0, 0);
    table = new ZARNTableView;
    table->setObjectName(outlet("Summaries_Table"));
    table->setAccessibleName(tr("Account Summaries"));
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    list->addWidget(table, 1);

    buttons = new QGridLayout;
    buttons->setSpacing(4);
    newSummary = addButton(buttons, outlet("New_Button"), tr("New"), tr("New Summary"));
    duplicate = addButton(buttons, outlet("Duplicate_Button"), tr("Duplicate"), tr("Duplicate Summary"));
    remove = addButton(buttons, outlet("Remove_Button"), tr("Remove"), tr("Remove Summary"));
    print = addButton(buttons, outlet("Print_Button"), tr("Print"), tr("Print Summary"));
    options = addButton(buttons, prefix + optionsButtonName, tr("Options"), tr("Summary Options"));
    list->addLayout(buttons);

    figures = new QFormLayout;
    figures->setVerticalSpacing(2);
    // The order here fixes each label's index in quickSummary, so a row can't be moved without
    // regard to the fields that callers ask for by index.
    const std::pair<const char *, QString> fields[quickSummaryFieldCount] = {
        {"QuickSummary_Balance_Field", tr("Balance:")},
        {"QuickSummary_UnresolvedBalance_Field", tr("Unresolved Balance:")},
        {"QuickSummary_ResolvedBalance_Field", tr("Resolved Balance:")},
        {"QuickSummary_EntryCount_Field", tr("Entry Count:")},
        {"QuickSummary_DebitsTotal_Field", tr("Debits Total:")},
        {"QuickSummary_DepositsTotal_Field", tr("Deposits Total:")},
        {"QuickSummary_StartingBalance_Field", tr("Starting Balance:")},
    };
    for (int field = 0; field < quickSummaryFieldCount; ++field) {
        auto *label = new QLabel;
        label->setObjectName(outlet(fields[field].first));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Drops the colon, so "Balance:" is announced as "Balance".
        label->setAccessibleName(fields[field].second.chopped(1));
        quickSummary[field] = label;
        figures->addRow(fields[field].second, label);
    }
    list->addLayout(figures);
    // A new figure or a new width asks the list's layout again.
    listPane->installEventFilter(this);

    summaryPane = new QWidget;
    summaryPane->setObjectName(outlet("ScrollView_View"));
    auto *right = new QVBoxLayout(summaryPane);
    right->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea;
    scroll->setObjectName(outlet("ScrollView"));
    scroll->setWidgetResizable(true);
    right->addWidget(scroll);

    addWidget(listPane);
    addWidget(summaryPane);
    // A change of the page's width goes to the summary alone.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({initialListWidth, 1});
}

bool TLMAllAccountsSummaryPane::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks at the event and passes it on, so the list pane still handles its own resizing
    // and layout.
    if (watched == listPane && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fitQuickSummary();
    return QSplitter::eventFilter(watched, event);
}

void TLMAllAccountsSummaryPane::fitQuickSummary()
{
    // The widest title and the widest value are found separately, because the form lines them up
    // in two columns.
    int titles = 0;
    int values = 0;
    for (int row = 0; row < figures->rowCount(); ++row) {
        if (QLayoutItem *title = figures->itemAt(row, QFormLayout::LabelRole))
            titles = std::max(titles, title->sizeHint().width());
        if (QLayoutItem *value = figures->itemAt(row, QFormLayout::FieldRole))
            values = std::max(values, value->widget() ? value->widget()->sizeHint().width() : 0);
    }
    const QMargins margins = listPane->layout()->contentsMargins();
    // The spacing can be negative when the style gives no single value, so it counts as at least
    // 0. With titles of 120, spacing 6, values of 80 and no margins, 206 is needed; a list 200
    // wide puts every value below its title.
    const int needed =
        titles + std::max(0, figures->horizontalSpacing()) + values + margins.left() + margins.right();
    const QFormLayout::RowWrapPolicy policy =
        needed > listPane->width() ? QFormLayout::WrapAllRows : QFormLayout::DontWrapRows;
    // Set only when it differs, since a new policy asks for another layout, which leads back here
    // through the event filter.
    if (figures->rowWrapPolicy() != policy)
        figures->setRowWrapPolicy(policy);

    // Three buttons to a row when three fit, else two.
    const QList<QAbstractButton *> row = {newSummary, duplicate, remove, print, options};
    int widest = 0;
    for (const QAbstractButton *button : row)
        widest = std::max(widest, button->sizeHint().width());
    // With a widest button of 70 and the spacing of 4, three to a row need 218: a list 220 wide
    // gets three columns, one 210 wide gets two.
    const int columns =
        3 * widest + 2 * buttons->horizontalSpacing() + margins.left() + margins.right() <= listPane->width()
            ? 3
            : 2;
    // Remove, the third button, ends the first row exactly when there are three to a row.
    int at = 0, column = 0, rowSpan = 0, columnSpan = 0;
    buttons->getItemPosition(buttons->indexOf(remove), &at, &column, &rowSpan, &columnSpan);
    // The grid already has the wanted number of columns. Leaving here also ends the round of
    // layout events that moving the buttons sets off.
    if ((columns == 3) == (column == 2))
        return;
    // All five are taken out before any is put back, so that none shares a cell with another.
    // removeWidget doesn't delete a button, and it stays a child of the list pane.
    for (QAbstractButton *button : row)
        buttons->removeWidget(button);
    // Print, at index 3, goes to row 1, column 0 with three columns and to row 1, column 1 with
    // two.
    for (int index = 0; index < int(row.size()); ++index)
        buttons->addWidget(row[index], index / columns, index % columns);
}
