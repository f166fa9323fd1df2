/*
 * Lists the peers found on the network in a modal window and returns the one the user picks, or
 * word that another machine is connecting. A found service waits in a queue until its addresses
 * are resolved, then joins the list, which is sorted and shown anew. Choosing a peer, closing the
 * window or an incoming connection records a response, and ending the browsing turns it into the
 * result. The database must be read before the run, since it decides which peers can sync and
 * which need a passcode. A generation number shared with the discovery callbacks shuts out answers
 * from earlier runs.
 */
#include "syncwindow/TLMSyncServerBrowser.h"

#include "syncwindow/TLMSyncComputerName.h"
#include "syncwindow/TLMSyncDeviceIconService.h"
#include "syncwindow/TLMSyncPasscodeSheet.h"
#include "ui_SyncServerBrowser.h"

#include "widgets/windows/QVAlert.h"

#include "sync/QVNSNetServiceAdditions.h"
#include "sync/TLMSyncPairSecrets.h"
#include "sync/TLMSyncServer.h"

#include "sqlite/TLMSQLiteStatement.h"

#include "foundation/diagnostics/QVLog.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <sqlite3.h>

#include <algorithm>

namespace {

enum Column { statusColumn, iconColumn, deviceColumn };

QImage statusImage(const QColor &colour, bool possible)
{
    // The named picture is 14 × 14; the strip is 2 points taller with it at the lower left.
    QImage image(14, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    // With its outline one unit wide, the disc spans 0 to 14 across and 2 to 16 down, which leaves
    // the top two rows clear.
    painter.drawEllipse(QRectF(0.5, 2.5, 13, 13));
    painter.setPen(QPen(Qt::white, 2));
    if (possible) {
        painter.drawPolyline(QPolygonF{{3.5, 9}, {6, 11.5}, {10.5, 6.5}});
    } else {
        painter.drawLine(QPointF(3.5, 9), QPointF(10.5, 9));
    }
    return image;
}

// Tells the browser of Return in the table.
class ReturnKeyFilter : public QObject
{
public:
    ReturnKeyFilter(QObject *parent, std::function<bool()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The key is swallowed when the action reports that it acted; otherwise it goes on to the
        // table's usual handling.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_action())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_action;
};

} // namespace

TLMSyncServerBrowser::TLMSyncServerBrowser(TLMSyncServer &syncServer, QObject *parent)
    : QObject(parent), m_syncServer(syncServer), m_publishedName(syncServer.publishedName())
{
    // The dialog gets no parent, so the destructor has to delete it; the table and the sheet go
    // with it.
    auto *window = new QDialog;
    Ui::SyncServerBrowser ui;
    ui.setupUi(window);
    m_window = window;
    m_tableView = ui.tableView;
    m_syncButton = ui.syncButton;
    m_passcodeField = ui.passcodeField;
    m_tableView->horizontalHeader()->setSectionResizeMode(statusColumn, QHeaderView::Fixed);
    m_tableView->horizontalHeader()->setSectionResizeMode(iconColumn, QHeaderView::Fixed);
    m_tableView->setColumnWidth(statusColumn, 24);
    m_tableView->setColumnWidth(iconColumn, 40);
    m_tableView->verticalHeader()->setDefaultSectionSize(40);
    m_tableView->setWordWrap(false);
    m_tableView->setTextElideMode(Qt::ElideRight);
    // The filter belongs to the table and is deleted with it. Returning false for a peer that
    // cannot sync leaves the key to the table.
    m_tableView->installEventFilter(new ReturnKeyFilter(m_tableView, [this] {
        if (!syncPossibleForService(selectedService()))
            return false;
        chooseSelectedPeer();
        return true;
    }));
    m_sheet = new TLMSyncPasscodeSheet(window);
    connect(m_syncButton, &QPushButton::clicked, this, [this] { chooseSelectedPeer(); });
    connect(m_tableView, &QTableWidget::cellDoubleClicked, this, [this] {
        if (syncPossibleForService(selectedService()))
            chooseSelectedPeer();
    });
    connect(m_tableView, &QTableWidget::itemSelectionChanged, this, [this] { syncInterface(); });
    // Escape finishes the dialog without a choice. Once browsing has ended, stopRun ignores the
    // signal.
    connect(window, &QDialog::finished, this, [this] { stopRun(k_TLMSyncServerBrowser_NoResponse); });
    m_icons = std::make_unique<TLMSyncDeviceIconService>([this] { iconsChanged(); });
    m_alertPresenter = [this](const QString &statement, const QString &message) {
        QVAlert *alert = QVAlert::alertWithTitle(QString(), statement, message, QPixmap(), {tr("OK")}, this);
        if (!alert)
            return;
        alert->runModal();
        alert->deleteLater();
    };
}

TLMSyncServerBrowser::~TLMSyncServerBrowser()
{
    // Destroyed in the middle of a run, the browser must first stop the search and remove its
    // observer, since their callbacks hold this object. This also needs the window, so it comes
    // before the delete.
    if (m_isBrowsing)
        endBrowsing();
    delete m_window.data();
}

void TLMSyncServerBrowser::setPasscode(const QString &passcode)
{
    m_passcodeField->setText(passcode);
}

// Reads the synced documents and this machine's data version. No database counts as success with
// an empty list and leaves the data version as it was; a statement that cannot be prepared or read
// to its end gives false.
bool TLMSyncServerBrowser::setDatabase(sqlite3 *database)
{
    m_syncedDocuments.clear();
    if (!database)
        return true;
    TLMSQLiteStatement documents;
    if (!documents.prepare(database, "SELECT documentID,syncedDate FROM synceddocuments"))
        return false;
    int result = SQLITE_ROW;
    while ((result = documents.step()) == SQLITE_ROW) {
        TLMSyncedDocument document;
        if (const unsigned char *text = sqlite3_column_text(documents, 0))
            document.documentID = QString::fromUtf8(reinterpret_cast<const char *>(text));
        // SQLite reads NULL as 0 in an integer column, which would pass for a real date, so the
        // field is left untouched instead.
        if (sqlite3_column_type(documents, 1) != SQLITE_NULL)
            document.syncedDate = sqlite3_column_int64(documents, 1);
        m_syncedDocuments.append(document);
    }
    // The loop ends on any result that is not a row; SQLITE_DONE alone means that the whole table
    // was read, and anything else is an error.
    if (result != SQLITE_DONE)
        return false;
    // The pair secrets decide which peers skip the passcode; read them while the database is open.
    for (TLMSyncedDocument &document : m_syncedDocuments)
        document.hasPairSecret =
            !TLMSyncPairSecretForDocument(database, document.documentID.toUtf8()).isEmpty();
    TLMSQLiteStatement general;
    if (!general.prepare(database, "SELECT dataVersion FROM general"))
        return false;
    result = general.step();
    // A table without a row is no failure: the step gives SQLITE_DONE and the data version keeps
    // its former value.
    if (result == SQLITE_ROW)
        m_dataVersion = sqlite3_column_int(general, 0);
    else if (result != SQLITE_DONE)
        return false;
    return true;
}

// ---- The run -----------------------------------------------------------------------------------

std::optional<TLMSyncBrowseResult> TLMSyncServerBrowser::browse()
{
    beginBrowsing();
    QEventLoop loop;
    m_loop = &loop;
    // The run may already have ended while the window was shown or the search started. stopRun
    // would then have found no loop to quit, and entering one now would wait for an end that has
    // passed.
    if (m_isBrowsing && m_windowResponse == k_TLMSyncServerBrowser_NoResponse && m_window->isVisible())
        loop.exec();
    // The loop lives on this stack frame, so the pointer is cleared before stopRun could reach a
    // loop that is gone.
    m_loop = nullptr;
    return endBrowsing();
}

void TLMSyncServerBrowser::beginBrowsing()
{
    m_isBrowsing = true;
    // Callbacks keep the number that was current when they were made. If a run raises it to 5, its
    // end makes it 6 and the next run 7, so a late answer made under 5 is dropped in both cases.
    ++m_generation;
    // The server may have had no name yet when the browser was constructed. The name is needed to
    // keep this machine out of its own list.
    if (m_publishedName.isEmpty())
        m_publishedName = m_syncServer.publishedName();
    m_icons->start(m_publishedName.isEmpty() ? TLMSyncComputerName() : m_publishedName);
    m_receivingObserver = QVNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(TLMSyncServerReceivingConnectionNotification), &m_syncServer,
        [this](const QVNotification &) { syncServerReceivingConnection(); });
    m_services.clear();
    m_servicesToResolve.clear();
    m_syncService.reset();
    m_typedPasscode.clear();
    reloadRows();
    syncInterface();
    m_windowResponse = k_TLMSyncServerBrowser_NoResponse;
    // Centring happens on the first run alone; later runs leave the window where it was last
    // placed.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    const quint64 generation = m_generation;
    m_browser = QVServiceDiscovery::shared().browse(
        QString::fromLatin1(TLMSyncServiceType),
        [this, generation](const QVDiscoveredService &service, bool appeared) {
            if (generation == m_generation)
                serviceChanged(service, appeared);
        });
}

// Takes down what beginBrowsing set up and builds the result from the recorded response. Nothing
// is returned when the window was closed without a choice, or when the chosen peer is no longer
// listed.
std::optional<TLMSyncBrowseResult> TLMSyncServerBrowser::endBrowsing()
{
    QVLog(QStringLiteral("serviceBrowser stop"));
    ++m_generation;
    if (m_browser != 0)
        QVServiceDiscovery::shared().stopBrowsing(m_browser);
    m_browser = 0;
    m_icons->stop();
    m_window->hide();
    std::optional<TLMSyncBrowseResult> result;
    if (m_windowResponse == k_TLMSyncServerBrowser_ReceivingConnectionRequest) {
        QVLog(QStringLiteral("k_TLMSyncServerBrowser_ReceivingConnectionRequest"));
        result = TLMSyncBrowseResult{k_TLMSyncServerBrowser_ReceivingConnectionRequest, {}, {}, {}, {}, {}};
    } else if (m_windowResponse == k_TLMSyncServerBrowser_SendingConnectionRequest && m_syncService) {
        QVLog(QStringLiteral("k_TLMSyncServerBrowser_SendingConnectionRequest"));
        // The peer is looked up again by name because the list may have changed since the choice.
        // The result takes its addresses from the current entry, and a peer that has gone brings
        // up the alert instead.
        const qsizetype index = indexOfService(m_services, m_syncService->service.name);
        if (index < 0) {
            selectedServiceNoLongerAvailable(m_syncService->service.name);
        } else if (!m_services[index].addresses.isEmpty()) {
            const TLMSyncPeer &peer = m_services[index];
            result = TLMSyncBrowseResult{
                k_TLMSyncServerBrowser_SendingConnectionRequest,
                peer.addresses,
                QVNSNetServiceAdditions::addressStringAtIndex(peer.addresses, 0),
                peer.service.name,
                TLMSyncTXTText(peer.service.txtRecord, QStringLiteral("documentID")).value_or(QString()),
                m_typedPasscode};
        }
    }
    QVNotificationCenter::defaultCenter().removeObserver(m_receivingObserver);
    m_receivingObserver = {};
    m_isBrowsing = false;
    return result;
}

// Records the response and announces the end, but takes nothing down: browse does that when its
// loop returns, and a caller that used beginBrowsing alone learns of the end from the signal.
// Outside a run the call does nothing.
void TLMSyncServerBrowser::stopRun(int response)
{
    if (!m_isBrowsing)
        return;
    m_windowResponse = response;
    if (m_loop)
        m_loop->quit();
    Q_EMIT runEnded();
}

void TLMSyncServerBrowser::cancel()
{
    if (m_isBrowsing)
        stopRun(k_TLMSyncServerBrowser_NoResponse);
}

void TLMSyncServerBrowser::syncServerReceivingConnection()
{
    // The passcode sheet turns an event loop of its own inside this run, so it has to be released
    // as well. By the time chooseSelectedPeer resumes, the response below is set, which tells it
    // that the whole run is over and not just the sheet.
    if (m_sheet->isWaiting())
        m_sheet->finish(TLMSyncPasscodeSheet::cancelResponse);
    stopRun(k_TLMSyncServerBrowser_ReceivingConnectionRequest);
}

// ---- Discovery ---------------------------------------------------------------------------------

qsizetype TLMSyncServerBrowser::indexOfService(const QList<TLMSyncPeer> &list, const QString &name) const
{
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (list[index].service.name == name)
            return index;
    }
    return -1;
}

void TLMSyncServerBrowser::serviceChanged(const QVDiscoveredService &service, bool appeared)
{
    const auto resolving = [&] {
        return std::find_if(m_servicesToResolve.begin(), m_servicesToResolve.end(),
                            [&](const QVDiscoveredService &each) { return each.name == service.name; });
    };
    if (appeared) {
        QVLog(QStringLiteral("Found:  %@, %@"), service.name, service.type);
        // The same name can be reported more than once; one that is listed or still being resolved
        // is not queued again.
        if (indexOfService(m_services, service.name) >= 0 || resolving() != m_servicesToResolve.end())
            return;
        m_servicesToResolve.append(service);
        const quint64 generation = m_generation;
        QVServiceDiscovery::shared().resolve(service,
                                             [this, generation, service](const QList<QByteArray> &addresses) {
                                                 if (generation == m_generation)
                                                     resolved(service, addresses);
                                             });
        return;
    }
    QVLog(QStringLiteral("Removing:  %@, %@"), service.name, service.type);
    // Taking a vanished service off the queue is what makes resolved ignore the addresses if they
    // still arrive.
    if (const auto pending = resolving(); pending != m_servicesToResolve.end())
        m_servicesToResolve.erase(pending);
    const qsizetype index = indexOfService(m_services, service.name);
    if (index < 0)
        return;
    m_services.removeAt(index);
    reloadKeepingSelection();
    // The peer went away while its passcode was being asked for. The sheet is told to end, but its
    // run returns only after this call does, so the alert comes up first; the Sync window then
    // stays open for another choice.
    if (m_sheet->isWaiting() && m_syncService && m_syncService->service.name == service.name) {
        m_sheet->finish(TLMSyncPasscodeSheet::peerGoneResponse);
        selectedServiceNoLongerAvailable(service.name);
    }
    syncInterface();
}

void TLMSyncServerBrowser::resolved(const QVDiscoveredService &service, const QList<QByteArray> &addresses)
{
    const auto pending =
        std::find_if(m_servicesToResolve.begin(), m_servicesToResolve.end(),
                     [&](const QVDiscoveredService &each) { return each.name == service.name; });
    if (pending == m_servicesToResolve.end())
        return; // removed while it resolved
    m_servicesToResolve.erase(pending);
    // A service without addresses is never listed. As it has also left the queue, a later report
    // of the same name can try again.
    if (addresses.isEmpty()) {
        QVLog(QStringLiteral("netService:didNotResolve:  %@"), service.name);
        return;
    }
    for (qsizetype index = 0; index < addresses.size(); ++index)
        QVLog(QStringLiteral("netServiceDidResolveAddress:  %@ (%@) (%@)"), service.name,
              QVNSNetServiceAdditions::addressStringAtIndex(addresses, index), service.type);
    // The search can report this machine's own service too, and it is told apart by its published
    // name.
    if (service.name == m_publishedName || indexOfService(m_services, service.name) >= 0)
        return;
    m_services.append(TLMSyncPeer{service, addresses});
    reloadKeepingSelection();
    syncInterface();
}

// ---- The list ----------------------------------------------------------------------------------

void TLMSyncServerBrowser::reloadKeepingSelection()
{
    // The selection is remembered by name, because sorting moves the rows and the pointer refers
    // into the list being sorted. The name is therefore copied before the sort.
    const TLMSyncPeer *selected = selectedService();
    const QString selectedName = selected ? selected->service.name : QString();
    std::stable_sort(m_services.begin(), m_services.end(), [](const TLMSyncPeer &a, const TLMSyncPeer &b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a.service.name, b.service.name) < 0;
    });
    // Rebuilding would otherwise report selection changes in the middle of the work. As those
    // signals are held back, serviceChanged and resolved update the Sync button themselves
    // afterwards.
    const QSignalBlocker blocker(m_tableView);
    reloadRows();
    const qsizetype row = selectedName.isNull() ? -1 : indexOfService(m_services, selectedName);
    if (row >= 0)
        m_tableView->selectRow(int(row));
}

// Builds one table row for each peer in list order. selectedService depends on this match, since
// it uses the row number as an index into the list.
void TLMSyncServerBrowser::reloadRows()
{
    m_tableView->clearSelection();
    m_tableView->setRowCount(int(m_services.size()));
    for (qsizetype row = 0; row < m_services.size(); ++row) {
        const TLMSyncPeer &peer = m_services[row];
        const bool possible = syncPossibleForService(&peer);
        auto *status = new QTableWidgetItem;
        status->setData(Qt::DecorationRole,
                        possible ? syncPossibleStatusImage() : syncNotPossibleStatusImage());
        status->setData(Qt::AccessibleTextRole, possible ? tr("Sync possible") : tr("Sync not possible"));
        m_tableView->setItem(int(row), statusColumn, status);
        auto *icon = new QTableWidgetItem;
        // The picture is looked up by the peer's first address. It may still be missing here;
        // iconsChanged builds the rows again while browsing goes on.
        const QImage picture =
            m_icons->iconForAddress(QVNSNetServiceAdditions::addressStringAtIndex(peer.addresses, 0));
        if (!picture.isNull())
            icon->setData(Qt::DecorationRole, picture);
        icon->setData(Qt::AccessibleTextRole, picture.isNull() ? QString() : tr("Picture"));
        m_tableView->setItem(int(row), iconColumn, icon);
        const QString statusLine = statusLineForService(peer);
        auto *device = new QTableWidgetItem(peer.service.name + QLatin1Char('\n') + statusLine);
        device->setData(Qt::AccessibleTextRole, peer.service.name + QLatin1Char(' ') + statusLine);
        device->setData(Qt::ForegroundRole, QColor(Qt::black));
        m_tableView->setItem(int(row), deviceColumn, device);
    }
}

void TLMSyncServerBrowser::iconsChanged()
{
    if (m_isBrowsing)
        reloadKeepingSelection();
}

// The pointer refers into the peer list and holds only until that list changes; whoever needs the
// peer for longer must copy it, as chooseSelectedPeer does.
const TLMSyncPeer *TLMSyncServerBrowser::selectedService() const
{
    const QList<QTableWidgetItem *> items = m_tableView->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = items.constFirst()->row();
    if (row < 0 || row >= m_services.size())
        return nullptr;
    return &m_services[row];
}

bool TLMSyncServerBrowser::syncPossibleForService(const TLMSyncPeer *peer) const
{
    // No peer counts as not possible, so callers can pass the selection without checking it first.
    return peer && TLMSyncPossibleForTXTRecord(peer->service.txtRecord, m_dataVersion, m_syncVersion);
}

QString TLMSyncServerBrowser::statusLineForService(const TLMSyncPeer &peer) const
{
    return TLMSyncPeerStatusLine(peer.service.name, peer.service.txtRecord, m_syncedDocuments, m_dataVersion,
                                 m_syncVersion);
}

void TLMSyncServerBrowser::syncInterface()
{
    m_syncButton->setEnabled(syncPossibleForService(selectedService()));
}

QImage TLMSyncServerBrowser::syncPossibleStatusImage()
{
    // Drawn on first use and kept, so that reloading the rows does not paint it again.
    static const QImage image = statusImage(QColor(52, 168, 83), true);
    return image;
}

QImage TLMSyncServerBrowser::syncNotPossibleStatusImage()
{
    static const QImage image = statusImage(QColor(214, 64, 52), false);
    return image;
}

// ---- Choosing a peer ---------------------------------------------------------------------------

void TLMSyncServerBrowser::chooseSelectedPeer()
{
    const TLMSyncPeer *selected = selectedService();
    if (!m_isBrowsing || !syncPossibleForService(selected))
        return;
    // A copy is kept because the sheet below turns the event loop, during which discovery may sort
    // the list or remove this peer.
    m_syncService = *selected;
    QVLog(QStringLiteral("setSyncService:  %@, %@"), selected->service.name, selected->service.type);
    // Listening stops before the passcode is asked for, as this machine is now the one to connect;
    // if the sheet ends without a passcode and the run goes on, the server is started again below.
    m_syncServer.stopListeningForConnections();
    const QString documentID =
        TLMSyncTXTText(m_syncService->service.txtRecord, QStringLiteral("documentID")).value_or(QString());
    const std::optional<TLMSyncedDocument> synced = TLMSyncedDocumentWithID(m_syncedDocuments, documentID);
    m_typedPasscode.clear();
    // A document never synced with and one whose secret is missing both need the passcode. With a
    // secret at hand the sheet is skipped and the typed passcode stays empty.
    if (!synced || !synced->hasPairSecret) {
        const std::optional<QString> passcode = m_sheet->run(m_syncService->service.name);
        if (!passcode) {
            // Without a response only the sheet has ended, by Cancel or because the peer left, and
            // the window stays open. If an incoming connection ended the run instead, the server
            // is busy with it and must not be started again.
            if (m_isBrowsing && m_windowResponse == k_TLMSyncServerBrowser_NoResponse) {
                // Published again, with a passcode of its own for whoever picks this machine.
                m_syncServer.run();
                setPasscode(m_syncServer.passcode());
            }
            return;
        }
        m_typedPasscode = *passcode;
    }
    stopRun(k_TLMSyncServerBrowser_SendingConnectionRequest);
}

void TLMSyncServerBrowser::selectedServiceNoLongerAvailable(const QString &name)
{
    // With no presenter set, the peer's absence goes unannounced.
    if (m_alertPresenter)
        m_alertPresenter(tr("%1 is no longer available to sync.").arg(name),
                         tr("Make sure %1 is still on your network and ready to sync.").arg(name));
}
