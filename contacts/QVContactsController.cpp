/*
 * Keeps all rows in entries and the shown ones in filtered, the list handed to the table model.
 * Typing, showing and rebuilding all go through searchFieldUpdated, which fills filtered, the
 * count and the table and brings the selection back. The window and its view are made on the first
 * showing and kept; the view can move to another window and back. A change of the cards starts a
 * timer or sets a flag, and either way handleABDatabaseChanged builds entries anew and repeats the
 * search in the field.
 */
#include "contacts/QVContactsController.h"

#include "contacts/QVContactsCellDelegate.h"
#include "contacts/QVContactsList.h"
#include "contacts/QVContactsTableModel.h"
#include "contacts/QVContactsTableView.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVAddressBook.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "widgets/application/ZARNApplicationActivation.h"
#include "widgets/drawing/ZARNAttributedStringHeight.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_ContactsView.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>

#include <map>
#include <vector>

QVContactsController &QVContactsController::sharedContactsController()
{
    // The QPointer turns null when the controller is destroyed, so a later call makes a new one
    // instead of answering a dangling reference.
    static QPointer<QVContactsController> shared;
    if (!shared) {
        shared = new QVContactsController;
        // Deleted while the application object still exists, because the destructor deletes
        // widgets; a plain static object would live until after main returns.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

QVContactsController::QVContactsController()
{
    // Every start() while the timer runs begins the wait again, so a burst of changes ends in one
    // rebuild, counted from the last of them.
    rebuildTimer.setSingleShot(true);
    rebuildTimer.setInterval(rebuildDelayMilliseconds);
    connect(&rebuildTimer, &QTimer::timeout, this, &QVContactsController::handleABDatabaseChanged);
    connect(ZARNApplicationActivation::shared(), &ZARNApplicationActivation::didBecomeActive, this,
            &QVContactsController::applicationDidBecomeActive);
}

QVContactsController::~QVContactsController()
{
    // The view is a child of the window it sits in and is deleted with it. A window that is
    // already gone reads as null here, and deleting null does nothing.
    delete runWindow.data();
    delete ownWindow.data();
}

QString QVContactsController::vCardFolder()
{
    // Read anew at each call, which is how buildContactsList notices that the default names
    // another folder.
    const QString chosen = QVUserDefaults::objectForKey(vCardFolderKey).toString();
    if (!chosen.isEmpty())
        return chosen;
    return QDir(TLMApplicationSupportFolder()).filePath(QStringLiteral("Contacts"));
}

void QVContactsController::loadWindow()
{
    // The controls are made once; later showings reuse them with their connections.
    if (ownWindow)
        return;
    ownWindow = new ZARNWindow;
    ownWindow->setObjectName(QStringLiteral("contactsWindow"));
    ownWindow->setWindowTitle(tr("Contacts"));
    ownWindow->setAccessibleName(tr("Contacts"));
    view = new QWidget;
    Ui::ContactsView form;
    form.setupUi(view);
    table = form.contactsTable;
    search = form.searchField;
    countLabel = form.contactCount;
    updatingIndicator = form.updatingIndicator;
    modalContactsTableBorder = form.modalContactsTableBorder;
    updatingIndicator->hide();
    // The size the form gives the view, read before the window's layout starts to resize it.
    const QSize viewSize = view->size();
    moveViewInto(ownWindow);
    ownWindow->resize(viewSize);

    // The model must be set before the columns and the selection are touched: without it the
    // header has no sections to size, and setModel is what creates the selection model connected
    // below.
    model = new QVContactsTableModel(filtered, this);
    table->setModel(model);
    auto *cells = new QVContactsCellDelegate(*table, table);
    table->setItemDelegateForColumn(QVContactsTableModel::nameColumn, cells);
    table->setItemDelegateForColumn(QVContactsTableModel::pictureColumn, cells);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setColumnWidth(QVContactsTableModel::nameColumn, 150);
    table->setColumnWidth(QVContactsTableModel::pictureColumn, 52);
    table->horizontalHeader()->setSectionResizeMode(QVContactsTableModel::addressColumn,
                                                    QHeaderView::Stretch);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVContactsController::tableViewSelectionDidChange);
    connect(search, &QLineEdit::textChanged, this,
            [this](const QString &text) { searchFieldUpdated(&text); });
    updateTableRowHeight();

    priorSearch.clear();
    searchFieldUpdated(nullptr);
    // Without a saved geometry the window keeps the size of the view set above.
    const QByteArray saved = QVUserDefaults::objectForKey(windowFrameName).toByteArray();
    if (!saved.isEmpty())
        ownWindow->restoreGeometry(saved);
    ownWindow->installEventFilter(this);
}

void QVContactsController::moveViewInto(QWidget *window)
{
    // A widget takes a new layout only when it has none, so the old one goes first. Deleting a
    // layout leaves its widgets alive.
    delete window->layout();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This also makes the window the view's parent, which takes the view out of the window it was
    // in.
    layout->addWidget(view);
}

bool QVContactsController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window hides it too, so both ways store the geometry. The event itself is passed
    // on, not swallowed.
    if (watched == ownWindow && event->type() == QEvent::Hide)
        QVUserDefaults::setObject(windowFrameName, ownWindow->saveGeometry());
    return QObject::eventFilter(watched, event);
}

bool QVContactsController::isShown() const
{
    // Asks the view and not ownWindow, so the picker also counts as shown during a modal run.
    return view && view->isVisible();
}

void QVContactsController::showBorder(bool shown)
{
    // The border is the frame round the table: only its line comes and goes.
    modalContactsTableBorder->setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
}

void QVContactsController::preShowPrep()
{
    loadWindow();
    // The rows are kept between showings. Only an empty list is built here, so a folder that could
    // not be read is tried again at the next showing.
    if (entries.isEmpty())
        buildContactsList();
    searchFieldUpdated(nullptr);
}

void QVContactsController::showWindow()
{
    preShowPrep();
    showBorder(false);
    ownWindow->show();
    ownWindow->raise();
    ownWindow->activateWindow();
}

void QVContactsController::buildContactsList()
{
    const QString folder = vCardFolder();
    // The address book is made on first use and again when the folder has changed; otherwise the
    // same object reloads and keeps its change handler.
    if (!addressBook || addressBook->folder() != folder) {
        addressBook = std::make_unique<QVAddressBook>(
            folder, [](const QString &line) { QVLog(QStringLiteral("%@"), line); });
        addressBook->setChangeHandler([this] { ABDatabaseChanged(); });
    } else {
        addressBook->reload();
    }
    if (!addressBook->isAvailable()) {
        QVLog(QStringLiteral("Unable to connect to the Address Book"));
        const QString name = QCoreApplication::applicationName();
        QVPrompt prompt;
        prompt.statement = tr("%1 would like to access your contacts.").arg(name);
        prompt.message =
            tr("Export your contacts from your address book program as a vCard file (.vcf) and put "
               "the file in the folder \"%1\". %2 reads every vCard file in that folder.")
                .arg(QDir::toNativeSeparators(folder), name);
        prompt.iconName = QStringLiteral("alert_icon");
        QVPromptUser(prompt);
        // Entries still holds the rows of the last build that succeeded.
        return;
    }
    entries = QVContactsList::buildContactsList(addressBook->people(), QVAddressBook::defaultNameOrdering());
}

void QVContactsController::searchFieldUpdated(const QString *text)
{
    // The selection is remembered by person, since row numbers lose their meaning once filtered is
    // replaced. Heading rows have no UID and so are not remembered.
    QString rememberedUID;
    if (table && table->selectionModel()) {
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        if (!selected.isEmpty() && selected.first().row() < filtered.size())
            rememberedUID = filtered.at(selected.first().row()).UID();
    }
    const QString searchText = text ? *text : QString();
    qint64 count = 0;
    if (searchText.isEmpty()) {
        priorSearch.clear();
        filtered = entries;
        count = QVContactsList::countOfPeopleRows(entries);
    } else {
        // After "an", typing "ann" can only drop rows, so the shown rows are enough to search.
        // Going back to "a", or typing something else, must start from all entries again.
        const bool narrowing = QVContactsList::narrows(searchText, priorSearch);
        QVContactsList::SearchResult result =
            QVContactsList::search(narrowing ? filtered : entries, searchText);
        priorSearch = searchText;
        filtered = std::move(result.rows);
        count = result.count;
    }
    formatFilteredCount(count);
    // Before loadWindow there is no table, but filtered and priorSearch are up to date all the
    // same.
    if (!table)
        return;
    model->reload();
    applyRowHeights();
    // This announces nothing, because tableViewSelectionDidChange returns when no row is selected.
    table->clearSelection();
    if (rememberedUID.isEmpty())
        return;
    QList<int> rows;
    for (int row = 0; row < filtered.size(); ++row)
        if (!filtered.at(row).isGroupHeader() && filtered.at(row).UID() == rememberedUID)
            rows.append(row);
    if (rows.isEmpty())
        return;
    QVNSTableViewAdditions::centerRowInVisibleArea(*table, rows.first());
    // A person with two addresses has two rows with the same UID, and which one was selected is no
    // longer known. The first is then scrolled into view but none is selected.
    if (rows.size() == 1) {
        // The user has not picked anything new, so restoring the selection must not post the
        // notification again.
        ignoreTableViewSelectionDidChange = true;
        table->selectRow(rows.first());
        ignoreTableViewSelectionDidChange = false;
    }
}

void QVContactsController::applyRowHeights()
{
    // Spans belong to row numbers, so those of the previous rows would otherwise join the columns
    // of ordinary rows.
    table->clearSpans();
    std::vector<int> heights(size_t(filtered.size()));
    std::map<int, qsizetype> rowsOfHeight;
    for (int row = 0; row < filtered.size(); ++row) {
        if (filtered.at(row).isGroupHeader())
            table->setSpan(row, 0, 1, 3);
        heights[size_t(row)] = heightOfRow(row);
        ++rowsOfHeight[heights[size_t(row)]];
    }
    // Each row resized alone makes the header place every row again: the height most rows have
    // becomes the default, and only the others are resized.
    QHeaderView *rows = table->verticalHeader();
    int common = rowHeight;
    qsizetype most = 0;
    // The map runs from the lowest height up and only a greater count wins, so a tie goes to the
    // lower height. With no rows the one-line height stays.
    for (const auto &[height, count] : rowsOfHeight)
        if (count > most) {
            common = height;
            most = count;
        }
    rows->setDefaultSectionSize(common);
    for (int row = 0; row < filtered.size(); ++row)
        if (heights[size_t(row)] != rows->sectionSize(row))
            rows->resizeSection(row, heights[size_t(row)]);
}

void QVContactsController::formatFilteredCount(qint64 count)
{
    if (!countLabel)
        return;
    countLabel->setText(count == 1 ? tr("1 name/address") : tr("%1 names/addresses").arg(count));
}

void QVContactsController::updateTableRowHeight()
{
    // The height of a line of the address column's text.
    const float height = ZARNAttributedStringHeight(QStringLiteral("Xy"), 1000) + 1;
    // Rounded up so that the text is not cut: a line of 16.2 gives 17.2 and a row of 18.
    rowHeight = int(std::ceil(height));
    // The header raises a default size that is below its minimum, so the minimum is lowered first.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
}

int QVContactsController::heightOfRow(int row) const
{
    const QVContactEntry &entry = filtered.at(row);
    int height = rowHeight;
    // An address with two line breaks has three lines: at a row height of 17 that is 51, which
    // also holds a picture 48 high. With a one-line address the same picture sets the height to
    // 48.
    if (!entry.displayAddress().isEmpty())
        height *= int(entry.displayAddress().count(u'\n') + 1);
    return std::max(height, entry.personPicture().isNull() ? 0 : entry.personPicture().height());
}

void QVContactsController::tableViewSelectionDidChange()
{
    if (ignoreTableViewSelectionDidChange)
        return;
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (selected.isEmpty() || selected.first().row() >= filtered.size())
        return;
    // The object points into filtered and holds only until that list next changes; a receiver that
    // needs the entry longer must copy it.
    QVNotificationCenter::defaultCenter().postNotification(contactSelectedNotification,
                                                           &filtered.at(selected.first().row()));
}

void QVContactsController::ABDatabaseChanged()
{
    if (ZARNApplicationActivation::isActive() && isShown())
        rebuildTimer.start();
    else
        databaseChanged = true;
}

void QVContactsController::handleABDatabaseChanged()
{
    // Activation can call this while the timer still runs; without the stop the same change would
    // be built twice.
    rebuildTimer.stop();
    if (updatingIndicator)
        updatingIndicator->show();
    buildContactsList();
    // Filtered still holds rows of the old cards. With the prior search kept, the repeated search
    // would count as narrowing and look through those instead of the new entries.
    priorSearch.clear();
    const QString text = search ? search->text() : QString();
    searchFieldUpdated(&text);
    if (updatingIndicator)
        updatingIndicator->hide();
}

void QVContactsController::applicationDidBecomeActive()
{
    // While the picker is hidden the flag stays set, so the change waits for a later activation.
    if (databaseChanged && isShown()) {
        handleABDatabaseChanged();
        databaseChanged = false;
    }
}
