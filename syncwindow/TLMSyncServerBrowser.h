// The Sync window: lists the other machines on the network that offer a sync of a document, with
// their picture, whether a sync with them is possible and when this document last synced with
// them, and shows this machine's passcode. The user picks one (asked for its passcode on a first
// sync); the window then closes with the chosen peer, or closes by itself when another machine
// connects first. The discovery browsers and the icon service live only while the window runs.
#pragma once

#include "syncwindow/TLMSyncPeerStatus.h"

#include "platform/QVNotificationCenter.h"
#include "platform/QVServiceDiscovery.h"

#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TLMSyncDeviceIconService;
class TLMSyncPasscodeSheet;
class TLMSyncServer;
struct sqlite3;

constexpr const char *TLMSyncServiceType = "_Tallomir._tcp.";

enum TLMSyncServerBrowserResponse : int {
    k_TLMSyncServerBrowser_NoResponse = 0,
    k_TLMSyncServerBrowser_SendingConnectionRequest = 1,
    k_TLMSyncServerBrowser_ReceivingConnectionRequest = 2,
};

// How a run ended when it did not end with nothing.
struct TLMSyncBrowseResult
{
    int result = k_TLMSyncServerBrowser_NoResponse;
    // The chosen peer (result 1).
    QList<QByteArray> addresses;
    QString hostName;
    QString name;
    QString documentID;
    // The passcode typed on a first sync; empty when the pair's secret serves.
    QString typedPasscode;
};

// A resolved sync service of another machine: one row.
struct TLMSyncPeer
{
    QVDiscoveredService service;
    QList<QByteArray> addresses;
};

class TLMSyncServerBrowser : public QObject
{
    Q_OBJECT
public:
    using AlertPresenter = std::function<void(const QString &statement, const QString &message)>;

    explicit TLMSyncServerBrowser(TLMSyncServer &syncServer, QObject *parent = nullptr);
    ~TLMSyncServerBrowser() override;

    [[nodiscard]] QDialog *window() const { return m_window; }
    // The name this machine publishes under (its own service is never listed).
    void setPublishedName(const QString &name) { m_publishedName = name; }
    // Shows this sync's passcode; empty until it is drawn.
    void setPasscode(const QString &passcode);
    // Reads the documents this one has synced with and its data version; false after reporting a
    // failure (the window still runs with what was read). A null database empties the list.
    bool setDatabase(sqlite3 *database);
    [[nodiscard]] int dataVersion() const { return m_dataVersion; }
    [[nodiscard]] int syncVersion() const { return m_syncVersion; }
    void setSyncVersion(int version) { m_syncVersion = version; }
    [[nodiscard]] const QList<TLMSyncedDocument> &syncedDocuments() const { return m_syncedDocuments; }

    // Runs the window modally until a peer is chosen, one connects or the window closes.
    std::optional<TLMSyncBrowseResult> browse();
    // The two halves of browse around its run, for callers that turn the event loop themselves.
    void beginBrowsing();
    std::optional<TLMSyncBrowseResult> endBrowsing();
    [[nodiscard]] bool isBrowsing() const { return m_isBrowsing; }
    void cancel();

    // The rows, in the order shown.
    [[nodiscard]] const QList<TLMSyncPeer> &services() const { return m_services; }
    [[nodiscard]] bool syncPossibleForService(const TLMSyncPeer *peer) const;
    [[nodiscard]] QString statusLineForService(const TLMSyncPeer &peer) const;
    [[nodiscard]] const TLMSyncPeer *selectedService() const;
    [[nodiscard]] TLMSyncPasscodeSheet *passcodeSheet() const { return m_sheet; }

    // The status pictures, made once: "go" and "stop" over a strip 2 points taller.
    static QImage syncPossibleStatusImage();
    static QImage syncNotPossibleStatusImage();

    // The alert of a chosen peer that went away; the kit's alert unless replaced.
    void setAlertPresenter(AlertPresenter presenter) { m_alertPresenter = std::move(presenter); }
    // The Sync button's action, also Return and a double click on a syncable row.
    void chooseSelectedPeer();

Q_SIGNALS:
    // A run ended: a peer was chosen, one connected, or the window closed.
    void runEnded();

private:
    void serviceChanged(const QVDiscoveredService &service, bool appeared);
    void resolved(const QVDiscoveredService &service, const QList<QByteArray> &addresses);
    void reloadKeepingSelection();
    void reloadRows();
    void syncInterface();
    void stopRun(int response);
    void selectedServiceNoLongerAvailable(const QString &name);
    void syncServerReceivingConnection();
    void iconsChanged();
    qsizetype indexOfService(const QList<TLMSyncPeer> &list, const QString &name) const;

    TLMSyncServer &m_syncServer;
    QPointer<QDialog> m_window;
    QTableWidget *m_tableView = nullptr;
    QPushButton *m_syncButton = nullptr;
    QLineEdit *m_passcodeField = nullptr;
    TLMSyncPasscodeSheet *m_sheet = nullptr;
    std::unique_ptr<TLMSyncDeviceIconService> m_icons;
    AlertPresenter m_alertPresenter;

    QString m_publishedName;
    QList<TLMSyncPeer> m_services;
    QList<QVDiscoveredService> m_servicesToResolve;
    std::optional<TLMSyncPeer> m_syncService;
    QList<TLMSyncedDocument> m_syncedDocuments;
    int m_dataVersion = 0;
    int m_syncVersion = 2;
    bool m_isBrowsing = false;
    bool m_centred = false;
    int m_windowResponse = k_TLMSyncServerBrowser_NoResponse;
    QString m_typedPasscode;
    QVServiceDiscovery::Handle m_browser = 0;
    quint64 m_generation = 0;
    QVNotificationCenter::Token m_receivingObserver{};
    QEventLoop *m_loop = nullptr;
};
