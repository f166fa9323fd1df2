/*
 * Builds the launch window in code and turns clicks, Return and double-clicks into calls of the
 * actions given at construction. A button's action waits for the next turn of the event loop
 * through runAfterClick, and a double-click on a row is put off in the same way, while Return acts
 * at once. Both ways into the list meet in launchWindow_RecentDocuments_DoubleAction, which hides
 * the window, opens the document and shows the window again if nothing opened. The documentIsOpen
 * action steers showing and hiding, and a missing one counts as no document open.
 */
#include "app/TLMLaunchWindow.h"

#include "app/TLMLaunchWindowView.h"
#include "app/TLMRecentDocumentCellDelegate.h"
#include "foundation/diagnostics/QVFormat.h"
#include "widgets/tables/ZARNTableView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int windowWidth = 780;
// The view draws the logo 232 above the bottom edge and 117 tall, so with this height it covers y
// 111 to 228. The left column's spacing of 460 - 226 = 234 puts the version text 6 below it. Both
// are measured from the bottom, so the gap survives a change of height, but not a move of the
// logo.
constexpr int windowHeight = 460;

QPushButton *addButton(QBoxLayout *layout, const QString &name, const QString &title, bool enabled)
{
    QPushButton *button = new QPushButton(title);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setEnabled(enabled);
    button->setMinimumWidth(96);
    layout->addWidget(button);
    return button;
}

} // namespace

TLMLaunchWindow::TLMLaunchWindow(Actions launchActions, QWidget *parent)
    : ZARNWindow(parent, Qt::Window), actions(std::move(launchActions))
{
    setObjectName(QStringLiteral("launchWindow"));
    setWindowTitle(QStringLiteral("Tallomir"));
    setFixedSize(windowWidth, windowHeight);

    QVBoxLayout *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    view = new TLMLaunchWindowView;
    frame->addWidget(view);

    QHBoxLayout *columns = new QHBoxLayout(view);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    QVBoxLayout *left = new QVBoxLayout;
    left->setContentsMargins(28, 0, 24, 24);
    // Below the logo, which the view draws.
    left->addSpacing(windowHeight - 226);
    launchWindow_Version_Field = new QLabel(versionText());
    launchWindow_Version_Field->setObjectName(QStringLiteral("launchWindow_Version_Field"));
    launchWindow_Version_Field->setAccessibleName(tr("Version"));
    launchWindow_Version_Field->setContentsMargins(4, 0, 0, 0);
    left->addWidget(launchWindow_Version_Field);
    left->addStretch(1);
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    newAccountsFileButton = addButton(buttons, QStringLiteral("launchWindow_NewAccountsFile_Button"),
                                      tr("New…"), bool(actions.newAccountsFile));
    openAccountsFileButton = addButton(buttons, QStringLiteral("launchWindow_OpenAccountsFile_Button"),
                                       tr("Open…"), bool(actions.openAccountsFile));
    getHelpButton = addButton(buttons, QStringLiteral("launchWindow_GetHelp_Button"), tr("Help"),
                              bool(actions.getHelp));
    quitApplicationButton =
        addButton(buttons, QStringLiteral("launchWindow_Quit_Button"), tr("Quit"), bool(actions.quit));
    buttons->addStretch(1);
    left->addLayout(buttons);
    // The label and buttons have had no parent until now. Adding their column to a layout already
    // set on the view makes them its children, which also settles who deletes them.
    columns->addLayout(left, 1);

    launchWindow_RecentDocuments_Table = new ZARNTableView;
    ZARNTableView *table = launchWindow_RecentDocuments_Table;
    table->setObjectName(QStringLiteral("launchWindow_RecentDocuments_Table"));
    table->setAccessibleName(tr("Recent Documents"));
    // Must equal the strip the view paints behind the table; the base colour set below is the same
    // 0.85 grey, so the two blend.
    table->setFixedWidth(TLMLaunchWindowView::recentDocumentsStripWidth);
    table->setFrameShape(QFrame::NoFrame);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(TLMRecentDocumentCellDelegate::rowHeight);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHighlightStyle(recentDocumentsHighlightStyle);
    table->setEmptyString(tr("No Recent Documents"));
    table->setItemDelegate(new TLMRecentDocumentCellDelegate(*table, table));
    QPalette strip = table->palette();
    strip.setColor(QPalette::Base, QColor::fromRgbF(0.85, 0.85, 0.85));
    table->setPalette(strip);
    table->setDelegate(this);
    // Qt delivers a scroll area's mouse events to its viewport, so a filter on the table itself
    // would not see the double-clicks.
    table->viewport()->installEventFilter(this);
    columns->addWidget(table);

    connect(newAccountsFileButton, &QPushButton::clicked, this,
            &TLMLaunchWindow::launchWindow_NewAccountsFile_Button);
    connect(openAccountsFileButton, &QPushButton::clicked, this,
            &TLMLaunchWindow::launchWindow_OpenAccountsFile_Button);
    connect(quitApplicationButton, &QPushButton::clicked, this, &TLMLaunchWindow::launchWindow_Quit_Button);
    connect(getHelpButton, &QPushButton::clicked, this, &TLMLaunchWindow::launchWindow_GetHelp_Button);
}

TLMLaunchWindow::~TLMLaunchWindow()
{
    // The table is a child widget, destroyed by the base class after this object's own part is
    // gone. Clearing the delegate keeps the table from calling into a half-destroyed window.
    launchWindow_RecentDocuments_Table->setDelegate(nullptr);
}

void TLMLaunchWindow::setRecentDocumentsModel(QAbstractItemModel *model)
{
    launchWindow_RecentDocuments_Table->setModel(model);
}

QString TLMLaunchWindow::versionText() const
{
    return QVFormat(tr("Version %@ (%@)"), QStringLiteral(TALLOMIR_VERSION),
                    QStringLiteral(TALLOMIR_BUNDLE_VERSION));
}

void TLMLaunchWindow::launchWindow_Open()
{
    if (actions.documentIsOpen && actions.documentIsOpen())
        return;
    ZARNTableView *table = launchWindow_RecentDocuments_Table;
    // The old selection is dropped before the reload, so it cannot carry over to a row that now
    // holds another document.
    table->clearSelection();
    table->reloadData();
    const bool hasRows = table->model() && table->model()->rowCount(table->rootIndex()) > 0;
    if (hasRows) {
        table->selectRow(0);
        // Selecting a row is not enough for the keyboard: the current index is where the arrow
        // keys start from.
        table->setCurrentIndex(table->model()->index(0, 0, table->rootIndex()));
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    }
    show();
    raise();
    activateWindow();
    if (hasRows)
        table->setFocus();
    else
        newAccountsFileButton->setFocus();
    if (actions.updateDockTile)
        actions.updateDockTile();
}

void TLMLaunchWindow::launchWindow_Close()
{
    hide();
}

void TLMLaunchWindow::runAfterClick(const std::function<void()> &action, bool closesWhenOpened)
{
    if (!action)
        return;
    // After the click, so that what the action shows (panels, alerts) does not run inside it.
    const QPointer<TLMLaunchWindow> self(this);
    // The action is captured by value, since the caller's function may be gone when the timer
    // fires. With this window as context, the call is dropped if the window dies first; the action
    // may also delete the window, hence the check of self afterwards. If the user cancels New,
    // documentIsOpen stays false and the window remains.
    QTimer::singleShot(0, this, [self, action, closesWhenOpened] {
        action();
        if (self && closesWhenOpened && self->actions.documentIsOpen && self->actions.documentIsOpen())
            self->launchWindow_Close();
    });
}

void TLMLaunchWindow::launchWindow_NewAccountsFile_Button()
{
    runAfterClick(actions.newAccountsFile, true);
}

void TLMLaunchWindow::launchWindow_OpenAccountsFile_Button()
{
    runAfterClick(actions.openAccountsFile, true);
}

void TLMLaunchWindow::launchWindow_Quit_Button()
{
    const QPointer<TLMLaunchWindow> self(this);
    runAfterClick(
        [self, quit = actions.quit] {
            // The window hides before quitting starts, which is why runAfterClick is told not to
            // close it afterwards.
            if (self)
                self->launchWindow_Close();
            quit();
        },
        false);
}

void TLMLaunchWindow::launchWindow_GetHelp_Button()
{
    // Releases the button's pressed look before the help appears.
    getHelpButton->setDown(false);
    runAfterClick(actions.getHelp, false);
}

void TLMLaunchWindow::launchWindow_RecentDocuments_DoubleAction(Qt::KeyboardModifiers modifiers)
{
    ZARNTableView *table = launchWindow_RecentDocuments_Table;
    const QModelIndexList selected =
        table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty() || !table->model())
        return;
    // The order of selected rows is not guaranteed, so the smallest is taken: rows 4 and 2 give 2.
    int row = selected.first().row();
    for (const QModelIndex &index : selected)
        row = std::min(row, index.row());
    // A selection past the end of the list is ignored; with 3 rows, row 2 is the last one
    // accepted.
    if (row >= table->model()->rowCount(table->rootIndex()))
        return;
    // Showing the folder leaves the launch window up, as no document is being opened.
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if (actions.revealRecentDocument)
            actions.revealRecentDocument(row);
        return;
    }
    if (!actions.openRecentDocument)
        return;
    launchWindow_Close();
    // Gives Qt up to a millisecond to handle pending events, so the hiding can take effect before
    // the opening, which may block for a while.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    actions.openRecentDocument(row);
    if (!actions.documentIsOpen || !actions.documentIsOpen())
        launchWindow_Open();
}

std::optional<bool> TLMLaunchWindow::tableViewReturnKey(ZARNTableView *table)
{
    if (table != launchWindow_RecentDocuments_Table || !table->selectionModel() ||
        !table->selectionModel()->hasSelection())
        return false;
    // No modifiers are passed, so Return opens the row even with Ctrl held.
    launchWindow_RecentDocuments_DoubleAction();
    return true;
}

bool TLMLaunchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Qt selects the row on the press; the double-click opens it once the table has seen it.
    if (watched == launchWindow_RecentDocuments_Table->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<QMouseEvent *>(event);
        // Double-clicks with another button, or on the empty area below the rows, do nothing here.
        if (click->button() == Qt::LeftButton &&
            launchWindow_RecentDocuments_Table->indexAt(click->position().toPoint()).isValid()) {
            // Copied now, because the event no longer exists when the timer fires.
            const Qt::KeyboardModifiers modifiers = click->modifiers();
            const QPointer<TLMLaunchWindow> self(this);
            QTimer::singleShot(0, this, [self, modifiers] {
                if (self)
                    self->launchWindow_RecentDocuments_DoubleAction(modifiers);
            });
        }
    }
    // The double-click is passed on and not swallowed, so the table still handles it in its usual
    // way.
    return ZARNWindow::eventFilter(watched, event);
}
